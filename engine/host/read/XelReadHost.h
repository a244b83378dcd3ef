// Functions of the host engine's XEL_Read beyond those of the device's engine, for tools
// that show or export one feature found by identifier.
#ifndef QX_HOST_XEL_READ_HOST_H
#define QX_HOST_XEL_READ_HOST_H

#include "MapData/XEL_Read.h"

// The three texts that the walk gives a feature, by identifier: `name`, `category` (its
// category name) and `ref` (its reference, or the house number of an address point),
// into buffers of 256 bytes each, any of which may be null. 1; 0 for a null reader or
// identifier, or one that names no feature of an open file (buffers unchanged).
int XelHostFeatureTexts(XEL_READER reader, const _XEL_FEATURE_ID* id, char* name,
                        char* category, char* ref);

// The whole geometry of a feature by identifier, for tools that export it: `kind` 1 a
// point, 2 a line, 3 an area; `points` every point of every ring, first to last (areas:
// each outer ring counter-clockwise, followed by its holes, clockwise); `ringSizes` the
// points of each ring and `rings` their number. Points and sizes are the reader's own
// storage, valid until the next call on the reader. The number of points; 0 for a null
// reader or identifier, or one that names no feature of an open file (outputs unchanged).
int XelHostFeatureGeometry(XEL_READER reader, const _XEL_FEATURE_ID* id, int& kind,
                           tagLonLat*& points, const int*& ringSizes, int& rings);

#endif  // QX_HOST_XEL_READ_HOST_H
