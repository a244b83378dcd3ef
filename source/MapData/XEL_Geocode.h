// The engine library XEL_Geocode: name search, crossings, street numbers and positions.
// Every search family has three scope forms: an area code, a rectangle of two corners,
// or a set of polygons (point arrays, their point counts and the number of polygons).
#ifndef QX_MAPDATA_XEL_GEOCODE_H
#define QX_MAPDATA_XEL_GEOCODE_H

#include "MapData/XEL_Types.h"

// A new geocoder on a feature reader and an administrative-area object; null on failure.
XEL_GEOCODE XelGeoCreate(XEL_READER reader, XEL_ROAM roam);
// The handle is passed by value, so the caller's variable keeps its old value after the call; set
// it to null so that the geocoder is not used or destroyed again.
void XelGeoDestroy(XEL_GEOCODE geo);

// Gives an existing geocoder its feature reader, as the next function does with the area object;
// XelGeoCreate takes both at once. Neither setter returns a result.
void XelGeoSetReader(XEL_GEOCODE geo, XEL_READER reader);
void XelGeoSetRoam(XEL_GEOCODE geo, XEL_ROAM roam);
void XelGeoStopDoing(XEL_GEOCODE geo);
void XelGeoClear(XEL_GEOCODE geo);
int XelGeoSetType(XEL_GEOCODE geo, const char* a, const char* b, const char* c, char d,
                  const char* e);
// Only an int comes back from here; the names are read with XelGeoNextTypeName, which takes the
// caller's buffer and its size.
int XelGeoGetTypeName(XEL_GEOCODE geo, char kind);
int XelGeoNextTypeName(XEL_GEOCODE geo, char* buffer, int size);

// The scope follows the text. The area form has five arguments; the rectangle and polygon forms
// both have six and are told apart by the type of the fourth, a position or an array of point
// arrays. `lead` is a single char, so a string there does not compile.
int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text, unsigned long area,
                          const char* filter);
int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text,
                          const tagLonLat& first, const tagLonLat& second,
                          const char* filter);
// A polygon of 4 points and one of 3 need two pointers in `polygons`, the counts {4, 3} and a
// polygonCount of 2. Points and counts are not const here, so constant arrays need a cast. This
// form has no `filter`.
int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text,
                          tagLonLat* const* const polygons, int* const counts, int polygonCount);
// Reads on in the listing that XelGeoStartListObject began. The call names only the geocoder, so
// nothing in it tells two readers on one geocoder apart. XelFeatureIdIsNone shows whether `id`
// names a feature.
int XelGeoNextListObject(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position,
                         _XEL_FEATURE_ID& id);

int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text, unsigned long area,
                           const char* a, const char* b);
int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text,
                           const tagLonLat& first, const tagLonLat& second, const char* a,
                           const char* b);
// Takes one text at the end where the area and rectangle forms take two, so a change of scope also
// changes the argument list.
int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text,
                           tagLonLat* const* const polygons, int* const counts,
                           int polygonCount, const char* a);
int XelGeoNextFuzzyName(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position,
                        _XEL_FEATURE_ID& id);

// The argument lists equal those of XelGeoStartFuzzySearch in each scope form, so swapping the two
// still compiles when the reading call is left behind; pair this one with XelGeoNextPrefixName.
int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text, unsigned long area,
                           const char* a, const char* b);
int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text,
                           const tagLonLat& first, const tagLonLat& second, const char* a,
                           const char* b);
int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text,
                           tagLonLat* const* const polygons, int* const counts,
                           int polygonCount, const char* a);
int XelGeoNextPrefixName(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position,
                         _XEL_FEATURE_ID& id);

// Starts from a known identifier and needs no text or scope; the three forms below start from a
// text and have the identifier as an output beside the position.
int XelGeoObjectPosition(XEL_GEOCODE geo, const _XEL_FEATURE_ID& id, tagLonLat& position);
int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text, unsigned long area,
                         const char* a, tagLonLat& position, _XEL_FEATURE_ID& id,
                         const char* b);
int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text,
                         const tagLonLat& first, const tagLonLat& second, const char* a,
                         tagLonLat& position, _XEL_FEATURE_ID& id, const char* b);
int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text,
                         tagLonLat* const* const polygons, int* const counts, int polygonCount,
                         const char* a, tagLonLat& position, _XEL_FEATURE_ID& id);

// The crossing searches take no `lead`, and their results carry no identifier: XelGeoNextCross has
// only a text and a position as outputs.
int XelGeoListCross(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a,
                    const char* b);
int XelGeoListCross(XEL_GEOCODE geo, const char* street, const tagLonLat& first,
                    const tagLonLat& second, const char* a, const char* b);
int XelGeoListCross(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons,
                    int* const counts, int polygonCount, const char* a);
int XelGeoNextCross(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position);

// The position is an output of this same call, so no Next function follows. It stands before the
// last text here and in the rectangle form, but is the last argument of the polygon form.
int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, unsigned long area,
                        const char* a, const char* b, tagLonLat& position, const char* c);
int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, const tagLonLat& first,
                        const tagLonLat& second, const char* a, const char* b,
                        tagLonLat& position, const char* c);
int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons,
                        int* const counts, int polygonCount, const char* a, const char* b,
                        tagLonLat& position);

// `number` is an int while XelGeoNextStreetNumRange writes unsigned long values; one taken from
// there fits only up to 2147483647.
int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street, unsigned long area,
                            const char* a, int number, tagLonLat& position, const char* b);
int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street, const tagLonLat& first,
                            const tagLonLat& second, const char* a, int number,
                            tagLonLat& position, const char* b);
int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street,
                            tagLonLat* const* const polygons, int* const counts,
                            int polygonCount, const char* a, int number, tagLonLat& position);

int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street, unsigned long area,
                             const char* a, const char* b);
int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street, const tagLonLat& first,
                             const tagLonLat& second, const char* a, const char* b);
int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street,
                             tagLonLat* const* const polygons, int* const counts,
                             int polygonCount, const char* a);
// The outputs must be variables of exactly type unsigned long, since these references do not bind
// to an int or unsigned int.
int XelGeoNextStreetNumRange(XEL_GEOCODE geo, unsigned long& a, unsigned long& b,
                             unsigned long& c, unsigned long& d);

#endif  // QX_MAPDATA_XEL_GEOCODE_H
