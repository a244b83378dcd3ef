// The engine library XEL_Files: the set of open map data files.
#ifndef QX_MAPDATA_XEL_FILES_H
#define QX_MAPDATA_XEL_FILES_H

#include "MapData/XEL_Types.h"

// A new, empty file set; null on failure.
XEL_FILES XelFilesCreate();
void XelFilesDestroy(XEL_FILES files);
// Opens one map data file into the set; the result is the engine's.
int XelFilesOpen(XEL_FILES files, const char* path, int option);
void XelFilesCloseFile(XEL_FILES files, int file);
void XelFilesCloseAll(XEL_FILES files);
// Writes the bounds of the open data; the result is the engine's.
int XelFilesGetBound(XEL_FILES files, tagLonLat& first, tagLonLat& second);
int XelFilesGetBound(XEL_FILES files, _Bin_LonLat& first, _Bin_LonLat& second);
void XelFilesSetBufferSize(XEL_FILES files, int first, int second);

#endif  // QX_MAPDATA_XEL_FILES_H
