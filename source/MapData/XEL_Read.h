// The engine library XEL_Read: reading features, their attributes and points.
#ifndef QX_MAPDATA_XEL_READ_H
#define QX_MAPDATA_XEL_READ_H

#include "MapData/XEL_Types.h"

// A new feature reader on a file set; null on failure.
XEL_READER XelReaderCreate(XEL_FILES files);
void XelReaderDestroy(XEL_READER reader);
int XelReaderRect(XEL_READER reader, tagLonLat& first, tagLonLat& second);
void XelReaderRectLimit(XEL_READER reader, const tagLonLat& first, const tagLonLat& second);
void XelReaderPriLimit(XEL_READER reader, char low, char high);
void XelReaderCatLimit(XEL_READER reader, char kind, const char* text);
void XelReaderReset(XEL_READER reader, const char* text, int option);
int XelReaderNextFeature(XEL_READER reader, char* const text1, char* const text2,
                         char* const text3, _XEL_FEATURE_ID& id, tagLonLat*& points,
                         double& value);
int XelReaderNextFeature(XEL_READER reader, char* const text1, char* const text2,
                         char* const text3, _XEL_FEATURE_ID& id, tagLonLat*& points);
int XelReaderNextAttr(XEL_READER reader, char* const first, char* const name,
                      char* const value);
int XelFeatureNearest(XEL_READER reader, const tagLonLat& position, double distance,
                      _XEL_FEATURE_ID* ids, int count);
int XelFeaturePoints(XEL_READER reader, const _XEL_FEATURE_ID& id, tagLonLat*& points);
// Writes the three texts of the attribute `index` of a feature; 0 when there is none.
int XelFeatureOneAttr(XEL_READER reader, const _XEL_FEATURE_ID& id, int index,
                      char* const first, char* const name, char* const value);
void XelReaderScanAllIDs(XEL_READER reader);
int XelReaderNextID(XEL_READER reader, _XEL_FEATURE_ID& id);
void XelReaderReverseFeature(XEL_READER reader, _XEL_FEATURE_ID& id);
int XelReaderIsReverseFeature(XEL_READER reader, const _XEL_FEATURE_ID& id);
int XelReaderIsSameFeature(XEL_READER reader, const _XEL_FEATURE_ID& a,
                           const _XEL_FEATURE_ID& b);

#endif  // QX_MAPDATA_XEL_READ_H
