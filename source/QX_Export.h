// Export marker of QX_MapData: the classes and functions that applications link to carry
// it; everything else stays inside the library.
#ifndef QX_MAPDATA_QX_EXPORT_H
#define QX_MAPDATA_QX_EXPORT_H

#if defined(_WIN32)
#if defined(QX_MAPDATA_BUILD)
#define QX_MAPDATA_API __declspec(dllexport)
#else
#define QX_MAPDATA_API __declspec(dllimport)
#endif
#else
#define QX_MAPDATA_API __attribute__((visibility("default")))
#endif

#endif  // QX_MAPDATA_QX_EXPORT_H
