// Exported wrapper over the engine's geocoder (XEL_GEOCODE): type names, object searches,
// crossings, street numbers and positions, each scoped by an area code, a rectangle or a
// set of polygons.
#ifndef QX_MAPDATA_CGEOCODER_H
#define QX_MAPDATA_CGEOCODER_H

#include "MapData/XEL_Types.h"
#include "QX_Export.h"

namespace Velmor {

// Holds one engine geocoder. With the attached flag 0 the wrapper created the geocoder
// and releases it; with 1 the handle was handed in and is never released here.
// Every query passes its arguments to the engine unchanged and returns the engine's
// result unchanged; sequences keep their position in the engine geocoder, so wrappers
// that share a handle share them. Every query needs a handle.
// Scope forms: an area code; two corners of a rectangle; or polygons (one point array
// per polygon, the point count of each, the number of polygons), which take one text
// fewer than the other two forms.
class QX_MAPDATA_API CGeocoder {
 public:
  // An empty wrapper: no handle, attached flag 0; no engine call.
  CGeocoder();
  // Holds the source's handle. A copy of an owning wrapper holds it attached, so that the
  // geocoder keeps its one owner; a copy of an empty or attached one takes its flag too.
  CGeocoder(const CGeocoder& other);
  // Takes the source's handle and flag as the copy constructor does and returns this
  // object; the geocoder held before is not released.
  CGeocoder& operator=(const CGeocoder& other);
  // Releases the geocoder if this wrapper owns it.
  virtual ~CGeocoder();

  // Creates a geocoder on a reader and an area object; 1 on success, 0 when the engine
  // cannot create one.
  int Create(XEL_READER reader, XEL_ROAM roam);
  // Creates a geocoder and lets the engine configure it from a configuration file; 1 on
  // success, 0 when creation fails or the engine's configuration result is 0 (the new
  // geocoder is then released).
  int Create(XEL_READER reader, const char* cfgFile, XEL_ROAM roam);
  // Configures the held geocoder; the engine's result, 0 on failure.
  int Config(const char* cfgFile);
  // Releases the geocoder if this wrapper owns it and drops the handle; the attached flag
  // is kept.
  void Destroy();
  // Gives up what is held (as Destroy) and holds `geo` attached; always 1.
  int Attach(XEL_GEOCODE geo);
  // Gives the handle, and ownership of an owned geocoder, to the caller; the handle, null
  // when there is none. The wrapper is left empty with the attached flag 0.
  XEL_GEOCODE Detach();
  // The handle, null when there is none.
  operator XEL_GEOCODE();

  // Lets the engine geocoder work on another reader; no result.
  void SetReader(XEL_READER reader);
  // Lets the engine geocoder work on another area object; no result.
  void SetRoam(XEL_ROAM roam);
  // Asks the engine to stop the work in progress; no result.
  void StopDoing();
  // Asks the engine to clear its state; no result.
  void Clear();
  // Sets a search type; the engine's result.
  int SetType(const char* a, const char* b, const char* c, char d, const char* e);
  // Starts listing the type names for a kind; the engine's result.
  int GetTypeName(char kind);
  // Delivers the next type name into `buffer` of `size`; the engine's result.
  int NextTypeName(char* buffer, int size);

  // Start a listing of objects, read with NextListObject; the engine's result.
  int StartListObject(char lead, const char* text, unsigned long area, const char* filter);
  int StartListObject(char lead, const char* text, const tagLonLat& first,
                      const tagLonLat& second, const char* filter);
  int StartListObject(char lead, const char* text, tagLonLat* const* const polygons,
                      int* const counts, int polygonCount);
  // Delivers the next listed object: its name, position and identifier; the engine's
  // result.
  int NextListObject(char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id);

  // Start a fuzzy search, read with NextFuzzyName; the engine's result.
  int StartFuzzySearch(char lead, const char* text, unsigned long area, const char* a,
                       const char* b);
  int StartFuzzySearch(char lead, const char* text, const tagLonLat& first,
                       const tagLonLat& second, const char* a, const char* b);
  int StartFuzzySearch(char lead, const char* text, tagLonLat* const* const polygons,
                       int* const counts, int polygonCount, const char* a);
  // Delivers the next fuzzy match: its name, position and identifier; the engine's result.
  int NextFuzzyName(char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id);

  // Start a prefix match, read with NextPrefixName; the engine's result.
  int StartPrefixMatch(char lead, const char* text, unsigned long area, const char* a,
                       const char* b);
  int StartPrefixMatch(char lead, const char* text, const tagLonLat& first,
                       const tagLonLat& second, const char* a, const char* b);
  int StartPrefixMatch(char lead, const char* text, tagLonLat* const* const polygons,
                       int* const counts, int polygonCount, const char* a);
  // Delivers the next prefix match: its name, position and identifier; the engine's
  // result.
  int NextPrefixName(char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id);

  // Lets the engine write the position of a feature; the engine's result.
  int ObjectPosition(const _XEL_FEATURE_ID& id, tagLonLat& position);
  // Let the engine write the position and identifier of a named object; the engine's
  // result.
  int ObjectPosition(char lead, const char* text, unsigned long area, const char* a,
                     tagLonLat& position, _XEL_FEATURE_ID& id, const char* b);
  int ObjectPosition(char lead, const char* text, const tagLonLat& first,
                     const tagLonLat& second, const char* a, tagLonLat& position,
                     _XEL_FEATURE_ID& id, const char* b);
  int ObjectPosition(char lead, const char* text, tagLonLat* const* const polygons,
                     int* const counts, int polygonCount, const char* a, tagLonLat& position,
                     _XEL_FEATURE_ID& id);

  // Start a listing of the crossings of a street, read with NextCross; the engine's
  // result.
  int ListCross(const char* street, unsigned long area, const char* a, const char* b);
  int ListCross(const char* street, const tagLonLat& first, const tagLonLat& second,
                const char* a, const char* b);
  int ListCross(const char* street, tagLonLat* const* const polygons, int* const counts,
                int polygonCount, const char* a);
  // Delivers the next crossing: a text and its position; the engine's result.
  int NextCross(char* buffer, int size, tagLonLat& position);

  // Let the engine write the position of a crossing; the engine's result.
  int CrossPosition(const char* street, unsigned long area, const char* a, const char* b,
                    tagLonLat& position, const char* c);
  int CrossPosition(const char* street, const tagLonLat& first, const tagLonLat& second,
                    const char* a, const char* b, tagLonLat& position, const char* c);
  int CrossPosition(const char* street, tagLonLat* const* const polygons, int* const counts,
                    int polygonCount, const char* a, const char* b, tagLonLat& position);

  // Let the engine write the position of a street number; the engine's result.
  int StreetNumPosition(const char* street, unsigned long area, const char* a, int number,
                        tagLonLat& position, const char* b);
  int StreetNumPosition(const char* street, const tagLonLat& first, const tagLonLat& second,
                        const char* a, int number, tagLonLat& position, const char* b);
  int StreetNumPosition(const char* street, tagLonLat* const* const polygons,
                        int* const counts, int polygonCount, const char* a, int number,
                        tagLonLat& position);

  // Start a listing of street number ranges, read with NextStreetNumRange; the engine's
  // result.
  int ListStreetNumRange(const char* street, unsigned long area, const char* a,
                         const char* b);
  int ListStreetNumRange(const char* street, const tagLonLat& first, const tagLonLat& second,
                         const char* a, const char* b);
  int ListStreetNumRange(const char* street, tagLonLat* const* const polygons,
                         int* const counts, int polygonCount, const char* a);
  // Delivers the four values of the next street number range; the engine's result.
  int NextStreetNumRange(unsigned long& a, unsigned long& b, unsigned long& c,
                         unsigned long& d);

 private:
  XEL_GEOCODE m_handle;
  int m_attached;
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CGEOCODER_H
