// The engine library XEL_Geocode: the functions of MapData/XEL_Geocode.h and the
// geocoder's configuration. No exception leaves a function: each returns its failure
// result instead (docs/host-engine.md, "XEL_Geocode").
#include <new>
#include <string>

#include "ConfigFile.h"
#include "GeocodeHandle.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Geocode.h"

using QxHost::Geocoder;
using QxHost::ScopeArgs;

namespace {

// `area` is passed on unchecked, and the pointer members keep their null defaults.
ScopeArgs AreaScope(unsigned long area) {
  ScopeArgs s;
  s.form = ScopeArgs::Form::kArea;
  s.area = area;
  return s;
}

// Stores the addresses of the caller's corners, not copies, so the result must not outlive the two
// references. The callers below build it inside the geocoder call itself, which keeps it within
// their lifetime.
ScopeArgs RectScope(const tagLonLat& first, const tagLonLat& second) {
  ScopeArgs s;
  s.form = ScopeArgs::Form::kRect;
  s.first = &first;
  s.second = &second;
  return s;
}

// Borrows the arrays without checking them. The geocoder keeps a SearchScope rather than these
// arguments, and that one copies the points, so the caller's arrays need to last only for the
// call.
ScopeArgs PolygonScope(tagLonLat* const* polygons, const int* counts, int polygonCount) {
  ScopeArgs s;
  s.form = ScopeArgs::Form::kPolygons;
  s.polygons = polygons;
  s.counts = counts;
  s.polygonCount = polygonCount;
  return s;
}

// Runs `call` on the handle's geocoder; `failure` for a null handle or an exception.
template <typename Call>
int Guard(XEL_GEOCODE geo, int failure, Call call) {
  // Tested before the lambda runs, because forming `geo->geocoder` already needs a real handle.
  if (geo == nullptr) return failure;
  try {
    // The call's own result passes through unchanged, so a caller cannot tell a bad argument
    // reported as -1 from an exception turned into -1.
    return call(geo->geocoder);
  } catch (...) {
    // Only the result is replaced here: whatever the call changed before it threw stays changed.
    return failure;
  }
}

// The counterpart of Guard for functions without a result: a null handle or an exception ends the
// call silently, and the caller gets no sign of it.
template <typename Call>
void GuardVoid(XEL_GEOCODE geo, Call call) {
  if (geo == nullptr) return;
  try {
    call(geo->geocoder);
  } catch (...) {
  }
}

}  // namespace

XEL_GEOCODE XelGeoCreate(XEL_READER reader, XEL_ROAM roam) {
  // A handle cannot be created without a reader, though XelGeoSetReader may take the reader away
  // later. `roam` may be null here, as it is not tested.
  if (reader == nullptr) return nullptr;
  try {
    // The nothrow form covers only the allocation, which then yields null. The constructor can
    // still throw, which is why the try block is needed; the language frees the memory in that
    // case.
    return new (std::nothrow) XEL_GEOCODE_tag(reader, roam);
  } catch (...) {
    return nullptr;
  }
}

// Deleting a null handle does nothing, so no guard is needed. Any other handle must not be used
// again afterwards.
void XelGeoDestroy(XEL_GEOCODE geo) { delete geo; }

void XelGeoSetReader(XEL_GEOCODE geo, XEL_READER reader) {
  // The lambda captures `geo` as well, because the handle's own reader field has to change
  // together with the geocoder's file set.
  GuardVoid(geo, [&](Geocoder& g) {
    geo->reader = reader;
    // The geocoder receives the address of the set inside the reader's files, not a copy, so that
    // set must stay alive while the geocoder uses it. A null reader, or one without files, gives a
    // null set, with which every search finds nothing.
    g.SetFiles(reader != nullptr && reader->files != nullptr ? &reader->files->set : nullptr);
  });
}

void XelGeoSetRoam(XEL_GEOCODE geo, XEL_ROAM roam) {
  // Areas are read from the map files themselves; the object is kept for its owner.
  GuardVoid(geo, [&](Geocoder& g) {
    geo->roam = roam;
    // The sequence is ended even when the same object is set again, so a caller in the middle of a
    // Next loop has to start its search anew.
    g.Stop();
  });
}

void XelGeoStopDoing(XEL_GEOCODE geo) {
  GuardVoid(geo, [](Geocoder& g) { g.Stop(); });
}

void XelGeoClear(XEL_GEOCODE geo) {
  // Unlike XelGeoStopDoing, this also loses the limits made with XelGeoSetType, which must be set
  // again before the next search if they are still wanted.
  GuardVoid(geo, [](Geocoder& g) { g.Clear(); });
}

int XelGeoSetType(XEL_GEOCODE geo, const char* a, const char* b, const char* /*c*/, char d,
                  const char* /*e*/) {
  // `a` is the include list, `b` the exclude list and `d` the leading character they apply to. The
  // limits count for searches started later, so this call belongs before a Start function.
  return Guard(geo, -1, [&](Geocoder& g) { return g.SetType(a, b, d); });
}

int XelGeoGetTypeName(XEL_GEOCODE geo, char kind) {
  // Besides returning the number of names, this starts the list that XelGeoNextTypeName reads. It
  // takes over the one running sequence, so it must not be called between a search and its Next
  // calls.
  return Guard(geo, -1, [&](Geocoder& g) { return g.GetTypeName(kind); });
}

int XelGeoNextTypeName(XEL_GEOCODE geo, char* buffer, int size) {
  return Guard(geo, -1, [&](Geocoder& g) { return g.NextTypeName(buffer, size); });
}

int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text, unsigned long area,
                          const char* /*filter*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    // A list search has no name to match: null goes in as the text, and the caller's `text` is
    // passed as the category limit instead. The last parameter is ignored.
    return g.StartObjects(Geocoder::Search::kList, lead, nullptr, AreaScope(area), text);
  });
}

int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first,
                          const tagLonLat& second, const char* /*filter*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.StartObjects(Geocoder::Search::kList, lead, nullptr, RectScope(first, second), text);
  });
}

int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text,
                          tagLonLat* const* const polygons, int* const counts, int polygonCount) {
  return Guard(geo, -1, [&](Geocoder& g) {
    // As in the other two list forms, `text` travels in the category position. This overload has
    // no trailing filter parameter.
    return g.StartObjects(Geocoder::Search::kList, lead, nullptr,
                          PolygonScope(polygons, counts, polygonCount), text);
  });
}

int XelGeoNextListObject(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position,
                         _XEL_FEATURE_ID& id) {
  return Guard(geo, -1, [&](Geocoder& g) {
    // The search kind goes along with the call because the three object searches share one running
    // sequence; it states which of them the caller means to read.
    return g.NextObject(Geocoder::Search::kList, buffer, size, position, id);
  });
}

int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text, unsigned long area,
                           const char* a, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    // Here `text` is the name to look for and `a` limits the categories, in contrast to the list
    // search, where `text` is the category limit.
    return g.StartObjects(Geocoder::Search::kFuzzy, lead, text, AreaScope(area), a);
  });
}

int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first,
                           const tagLonLat& second, const char* a, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.StartObjects(Geocoder::Search::kFuzzy, lead, text, RectScope(first, second), a);
  });
}

int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text,
                           tagLonLat* const* const polygons, int* const counts, int polygonCount,
                           const char* a) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.StartObjects(Geocoder::Search::kFuzzy, lead, text,
                          PolygonScope(polygons, counts, polygonCount), a);
  });
}

int XelGeoNextFuzzyName(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position,
                        _XEL_FEATURE_ID& id) {
  return Guard(geo, -1, [&](Geocoder& g) {
    // Must follow XelGeoStartFuzzySearch with no other sequence started in between. A return of 1
    // delivers one result, so callers loop until the value is no longer 1.
    return g.NextObject(Geocoder::Search::kFuzzy, buffer, size, position, id);
  });
}

int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text, unsigned long area,
                           const char* a, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    // Takes its arguments like the fuzzy search and differs only in the kind passed; the results
    // are read with XelGeoNextPrefixName.
    return g.StartObjects(Geocoder::Search::kPrefix, lead, text, AreaScope(area), a);
  });
}

int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first,
                           const tagLonLat& second, const char* a, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.StartObjects(Geocoder::Search::kPrefix, lead, text, RectScope(first, second), a);
  });
}

int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text,
                           tagLonLat* const* const polygons, int* const counts, int polygonCount,
                           const char* a) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.StartObjects(Geocoder::Search::kPrefix, lead, text,
                          PolygonScope(polygons, counts, polygonCount), a);
  });
}

int XelGeoNextPrefixName(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position,
                         _XEL_FEATURE_ID& id) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.NextObject(Geocoder::Search::kPrefix, buffer, size, position, id);
  });
}

int XelGeoObjectPosition(XEL_GEOCODE geo, const _XEL_FEATURE_ID& id, tagLonLat& position) {
  // The id alone names the object, so neither a scope nor a leading character is needed.
  return Guard(geo, -1, [&](Geocoder& g) { return g.ObjectPosition(id, position); });
}

int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text, unsigned long area,
                         const char* a, tagLonLat& position, _XEL_FEATURE_ID& id,
                         const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    // A lookup by name also fills `id`, which can then be given to the overload above to find the
    // same object without a scope.
    return g.ObjectPosition(lead, text, AreaScope(area), a, position, id);
  });
}

int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first,
                         const tagLonLat& second, const char* a, tagLonLat& position,
                         _XEL_FEATURE_ID& id, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.ObjectPosition(lead, text, RectScope(first, second), a, position, id);
  });
}

int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text,
                         tagLonLat* const* const polygons, int* const counts, int polygonCount,
                         const char* a, tagLonLat& position, _XEL_FEATURE_ID& id) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.ObjectPosition(lead, text, PolygonScope(polygons, counts, polygonCount), a,
                            position, id);
  });
}

int XelGeoListCross(XEL_GEOCODE geo, const char* street, unsigned long area, const char* /*a*/,
                    const char* /*b*/) {
  // The result is a count, so 0 means that no crossing street was listed and -1 that the call
  // failed. The streets themselves are then read with XelGeoNextCross.
  return Guard(geo, -1, [&](Geocoder& g) { return g.ListCross(street, AreaScope(area)); });
}

int XelGeoListCross(XEL_GEOCODE geo, const char* street, const tagLonLat& first,
                    const tagLonLat& second, const char* /*a*/, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) { return g.ListCross(street, RectScope(first, second)); });
}

int XelGeoListCross(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons,
                    int* const counts, int polygonCount, const char* /*a*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.ListCross(street, PolygonScope(polygons, counts, polygonCount));
  });
}

int XelGeoNextCross(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position) {
  return Guard(geo, -1, [&](Geocoder& g) { return g.NextCross(buffer, size, position); });
}

int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a,
                        const char* /*b*/, tagLonLat& position, const char* /*c*/) {
  return Guard(geo, -1,
               [&](Geocoder& g) { return g.CrossPosition(street, a, AreaScope(area), position); });
}

int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, const tagLonLat& first,
                        const tagLonLat& second, const char* a, const char* /*b*/,
                        tagLonLat& position, const char* /*c*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.CrossPosition(street, a, RectScope(first, second), position);
  });
}

int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons,
                        int* const counts, int polygonCount, const char* a, const char* /*b*/,
                        tagLonLat& position) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.CrossPosition(street, a, PolygonScope(polygons, counts, polygonCount), position);
  });
}

int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street, unsigned long area,
                            const char* a, int number, tagLonLat& position, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    // `a` is the label and `number` the house number. Success has two values, 1 for an address
    // point and 2 for an interpolated place, so callers should test for a result above 0 rather
    // than for 1.
    return g.StreetNumPosition(street, AreaScope(area), a, number, position);
  });
}

int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street, const tagLonLat& first,
                            const tagLonLat& second, const char* a, int number,
                            tagLonLat& position, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.StreetNumPosition(street, RectScope(first, second), a, number, position);
  });
}

int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street,
                            tagLonLat* const* const polygons, int* const counts,
                            int polygonCount, const char* a, int number, tagLonLat& position) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.StreetNumPosition(street, PolygonScope(polygons, counts, polygonCount), a, number,
                               position);
  });
}

int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street, unsigned long area,
                             const char* /*a*/, const char* /*b*/) {
  return Guard(geo, -1,
               [&](Geocoder& g) { return g.ListStreetNumRange(street, AreaScope(area)); });
}

int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street, const tagLonLat& first,
                             const tagLonLat& second, const char* /*a*/, const char* /*b*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.ListStreetNumRange(street, RectScope(first, second));
  });
}

int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street,
                             tagLonLat* const* const polygons, int* const counts,
                             int polygonCount, const char* /*a*/) {
  return Guard(geo, -1, [&](Geocoder& g) {
    return g.ListStreetNumRange(street, PolygonScope(polygons, counts, polygonCount));
  });
}

int XelGeoNextStreetNumRange(XEL_GEOCODE geo, unsigned long& a, unsigned long& b,
                             unsigned long& c, unsigned long& d) {
  // The four outputs are, in order, the first number, the last number, the parity and the segment
  // of one range.
  return Guard(geo, -1, [&](Geocoder& g) { return g.NextStreetNumRange(a, b, c, d); });
}

int XelCfgConfigGeoHandle(const char* cfgFile, XEL_GEOCODE geo) {
  // Tested outside Guard, before the path is used. The failure value here is 0, not -1 as in the
  // functions above, because the result is a plain yes or no.
  if (cfgFile == nullptr) return 0;
  return Guard(geo, 0, [&](Geocoder& g) {
    QxHost::ConfigFile config;
    std::string error;
    // The text in `error` is dropped: an unreadable file and a bad value both reach the caller as
    // 0.
    if (!config.Load(cfgFile, error)) return 0;
    return g.Configure(config) ? 1 : 0;
  });
}
