// Handles and value types of the map engine, shared by its five libraries and by the
// library's wrappers.
#ifndef QX_MAPDATA_XEL_TYPES_H
#define QX_MAPDATA_XEL_TYPES_H

#include "QX_Integers.h"

#include <windows.h>

// Opaque handles: pointers to engine structures that only the engine defines.
typedef struct XEL_FILES_tag* XEL_FILES;
typedef struct XEL_READER_tag* XEL_READER;
typedef struct XEL_ROAM_tag* XEL_ROAM;
typedef struct XEL_GEOCODE_tag* XEL_GEOCODE;
typedef struct XEL_IMAGE_tag* XEL_IMAGE;
typedef struct SGSUR_tag* SGSUR;

// A geographic position in the engine's units: longitude first, then latitude.
struct tagLonLat {
  double lon;
  double lat;
};

// A feature identifier: four 32-bit words, copied whole. A first word of 0 or
// 0xFFFFFFFF names no feature.
struct _XEL_FEATURE_ID {
  QxUInt32 words[4];
};

// The engine's integer coordinate form; the library only passes it on.
struct _Bin_LonLat {
  QxInt32 lon;
  QxInt32 lat;
};

// One draw level of the engine's draw-switch table: the level's scale, then settings
// that the library copies without reading them.
struct tagDrawSwicth {
  double scale;
  QxUInt8 settings[32];
};

// Called by the engine whenever it draws the overlay of an image: its drawing surface
// and the parameter registered with the callback.
typedef void (*XEL_OVERLAY_CALLBACK)(SGSUR surface, void* param);

// The engine's binary layouts: a build whose sizes differ stops here, as the array size
// turns negative.
typedef char XelLonLatSizeCheck[sizeof(tagLonLat) == 16 ? 1 : -1];
typedef char XelFeatureIdSizeCheck[sizeof(_XEL_FEATURE_ID) == 16 ? 1 : -1];
typedef char XelDrawSwitchSizeCheck[sizeof(tagDrawSwicth) == 40 ? 1 : -1];

// True when the identifier names no feature (first word 0 or 0xFFFFFFFF).
inline bool XelFeatureIdIsNone(const _XEL_FEATURE_ID& id) {
  return id.words[0] == 0u || id.words[0] == 0xFFFFFFFFu;
}

#endif  // QX_MAPDATA_XEL_TYPES_H
