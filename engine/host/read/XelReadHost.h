// Functions of the host engine's XEL_Read beyond those of the device's engine, for tools
// that show one feature found by identifier.
#ifndef QX_HOST_XEL_READ_HOST_H
#define QX_HOST_XEL_READ_HOST_H

#include "MapData/XEL_Read.h"

// The three texts that the walk gives a feature, by identifier: `name`, `category` (its
// category name) and `ref` (its reference, or the house number of an address point),
// into buffers of 256 bytes each, any of which may be null. 1; 0 for a null reader or
// identifier, or one that names no feature of an open file (buffers unchanged).
int XelHostFeatureTexts(XEL_READER reader, const _XEL_FEATURE_ID* id, char* name,
                        char* category, char* ref);

#endif  // QX_HOST_XEL_READ_HOST_H
