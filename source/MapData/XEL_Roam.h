// The engine library XEL_Roam: the hierarchy of administrative areas.
#ifndef QX_MAPDATA_XEL_ROAM_H
#define QX_MAPDATA_XEL_ROAM_H

#include "MapData/XEL_Types.h"

// A new administrative-area object on a file set; null on failure.
XEL_ROAM XelRoamCreate(XEL_FILES files);
void XelRoamDestroy(XEL_ROAM roam);
unsigned long XelRoamRootAda(XEL_ROAM roam);
unsigned long XelRoamParentAda(XEL_ROAM roam, unsigned long area);
// Starting with XelRoamRootAda and passing each result back as `area` with the same position goes
// down the hierarchy one level per call.
unsigned long XelRoamChildAda(XEL_ROAM roam, unsigned long area, const tagLonLat& position);
// `codes` needs room for `capacity` entries. The capacity is 16 bits wide, so 70000 would arrive
// as 4464.
int XelRoamChildrenAda(XEL_ROAM roam, unsigned long area, unsigned long* codes,
                       unsigned short capacity, unsigned short& count);
unsigned long XelRoamRightAda(XEL_ROAM roam, const tagLonLat& first, const tagLonLat& second);
int XelRoamGetAdaID(XEL_ROAM roam, const char* text, unsigned long* const codes,
                    unsigned short capacity, int option);
int XelRoamAdaBound(XEL_ROAM roam, unsigned long area, tagLonLat& first, tagLonLat& second);
int XelRoamBound(XEL_ROAM roam, tagLonLat& first, tagLonLat& second);
// No size goes with `text`, so the caller must provide room for the longest text the engine
// writes.
int XelRoamGetAdaAttr(XEL_ROAM roam, unsigned long area, unsigned long& number,
                      tagLonLat& position, char* const text);
int XelRoamRetrieveAdaRgn(XEL_ROAM roam, unsigned long area);
// Call XelRoamRetrieveAdaRgn first; the reading position is kept in the area object. `points` is
// redirected, not filled, so the caller allocates no array for it.
int XelRoamNextRgn(XEL_ROAM roam, tagLonLat*& points);
int XelRoamNextRgn(XEL_ROAM roam, unsigned long& number, tagLonLat& position,
                   char* const text, tagLonLat*& points);
int XelRoamOpenCfg(XEL_ROAM roam, const char* path, int option);
int XelRoamSetAdaColor(XEL_ROAM roam, unsigned long area, unsigned long color);

#endif  // QX_MAPDATA_XEL_ROAM_H
