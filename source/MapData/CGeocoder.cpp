// The geocoder wrapper: ownership of the engine geocoder and the queries, each forwarded
// to the engine function of the same name and form.
#include "MapData/CGeocoder.h"

#include <cstddef>

#include "MapData/XEL_Config.h"
#include "MapData/XEL_Geocode.h"

namespace Velmor {

namespace {

// The attached flag of a copy: a copy never becomes a second owner, so an owned geocoder
// is held attached; an empty or attached source passes on its own flag.
int CopiedAttachedFlag(XEL_GEOCODE handle, int attached) {
  // A null handle passes the source's flag on, and that flag can be 1: Destroy on an attached
  // wrapper drops the handle but keeps the flag. So handle set with flag 0 gives 1, handle set
  // with 1 gives 1, null with 0 gives 0 and null with 1 gives 1.
  return handle != NULL && attached == 0 ? 1 : attached;
}

}  // namespace

CGeocoder::CGeocoder() : m_handle(NULL), m_attached(0) {}

// The source stays the owner, so the copied handle is valid only until the source releases its
// geocoder; nothing tells the copy when that happens.
CGeocoder::CGeocoder(const CGeocoder& other)
    : m_handle(other.m_handle),
      m_attached(CopiedAttachedFlag(other.m_handle, other.m_attached)) {}

CGeocoder& CGeocoder::operator=(const CGeocoder& other) {
  // Assigning an owner to itself must leave it the owner, or its geocoder would never be
  // released.
  if (this == &other) return *this;
  m_handle = other.m_handle;
  // Handle and flag change together: a foreign handle left with flag 0 would be released by the
  // next Destroy.
  m_attached = CopiedAttachedFlag(other.m_handle, other.m_attached);
  return *this;
}

// Destroy does nothing on a null handle, so an earlier Destroy or Detach does not lead to a second
// release here.
CGeocoder::~CGeocoder() { Destroy(); }

int CGeocoder::Create(XEL_READER reader, XEL_ROAM roam) {
  // Must run while m_attached still describes the old handle. With the flag already reset to 0, a
  // geocoder that was only attached would be released here.
  Destroy();
  m_handle = XelGeoCreate(reader, roam);
  // On failure the wrapper is empty and the geocoder held before is already gone. The flag keeps
  // its old value, which has no effect while the handle is null.
  if (m_handle == NULL) return 0;
  m_attached = 0;  // this wrapper created the geocoder and owns it
  return 1;
}

// Builds on the two-argument Create, so a geocoder held before is released even when the
// configuration then fails. CDORVCenter::Create uses this form as its last step.
int CGeocoder::Create(XEL_READER reader, const char* cfgFile, XEL_ROAM roam) {
  if (Create(reader, roam) == 0) return 0;
  // The geocoder's configuration fails only on 0; negative results are success.
  if (XelCfgConfigGeoHandle(cfgFile, m_handle) != 0) return 1;
  // The Create above has set the flag to 0, so this releases the new geocoder and leaves the
  // wrapper empty.
  Destroy();
  return 0;
}

// Unlike Create, this hands out the engine's raw result and keeps the geocoder on failure. Callers
// compare with 0: a result of -1 is a success here, where Create would return 1 for it.
int CGeocoder::Config(const char* cfgFile) { return XelCfgConfigGeoHandle(cfgFile, m_handle); }

void CGeocoder::Destroy() {
  if (m_handle != NULL && m_attached == 0) XelGeoDestroy(m_handle);  // the owner releases
  // Clearing the handle makes repeated calls harmless. The flag may stay as it is because Create,
  // Attach, Detach and the assignment each set it again along with the handle.
  m_handle = NULL;
}

int CGeocoder::Attach(XEL_GEOCODE geo) {
  // Has to come before the flag becomes 1, or an owned geocoder would be taken for an attached one
  // and not released. For the same reason geo must not be the geocoder that this wrapper owns: it
  // would be released before it is stored.
  Destroy();
  m_attached = 1;
  m_handle = geo;
  return 1;
}

// The returned handle does not show whether it was owned. A caller detaching from an attached
// wrapper gets a geocoder that still belongs to someone else and must not release it.
XEL_GEOCODE CGeocoder::Detach() {
  XEL_GEOCODE geo = m_handle;
  m_handle = NULL;
  m_attached = 0;
  return geo;
}

// Lends the handle to engine calls without changing ownership; the result must not be released
// while this wrapper owns it.
CGeocoder::operator XEL_GEOCODE() { return m_handle; }

// The wrapper keeps no record of the reader, here or in Create, so its lifetime is the caller's
// concern. CDORVCenter releases the geocoder ahead of the reader and the area object.
void CGeocoder::SetReader(XEL_READER reader) { XelGeoSetReader(m_handle, reader); }

void CGeocoder::SetRoam(XEL_ROAM roam) { XelGeoSetRoam(m_handle, roam); }

void CGeocoder::StopDoing() { XelGeoStopDoing(m_handle); }

// Handle and flag stay as they are, so the wrapper still holds the same geocoder afterwards,
// unlike after Destroy.
void CGeocoder::Clear() { XelGeoClear(m_handle); }

int CGeocoder::SetType(const char* a, const char* b, const char* c, char d, const char* e) {
  return XelGeoSetType(m_handle, a, b, c, d, e);
}

int CGeocoder::GetTypeName(char kind) { return XelGeoGetTypeName(m_handle, kind); }

int CGeocoder::NextTypeName(char* buffer, int size) {
  // The size is not checked against the buffer here, so it must be the buffer's real capacity.
  return XelGeoNextTypeName(m_handle, buffer, size);
}

int CGeocoder::StartListObject(char lead, const char* text, unsigned long area,
                               const char* filter) {
  // The argument types choose among the engine's overloads of this name, so a changed parameter
  // type in one of these forms can select another overload or none.
  return XelGeoStartListObject(m_handle, lead, text, area, filter);
}

int CGeocoder::StartListObject(char lead, const char* text, const tagLonLat& first,
                               const tagLonLat& second, const char* filter) {
  // The corners go on in the order given; they are neither sorted nor checked here.
  return XelGeoStartListObject(m_handle, lead, text, first, second, filter);
}

int CGeocoder::StartListObject(char lead, const char* text, tagLonLat* const* const polygons,
                               int* const counts, int polygonCount) {
  // With polygonCount 2 and counts {4, 3}, polygons[0] holds 4 points and polygons[1] holds 3. The
  // const covers the table of pointers only: the points and the counts remain writable through
  // these parameters.
  return XelGeoStartListObject(m_handle, lead, text, polygons, counts, polygonCount);
}

int CGeocoder::NextListObject(char* buffer, int size, tagLonLat& position,
                              _XEL_FEATURE_ID& id) {
  // Neither position nor id is preset here, so the result has to be looked at before they are
  // used.
  return XelGeoNextListObject(m_handle, buffer, size, position, id);
}

int CGeocoder::StartFuzzySearch(char lead, const char* text, unsigned long area,
                                const char* a, const char* b) {
  return XelGeoStartFuzzySearch(m_handle, lead, text, area, a, b);
}

int CGeocoder::StartFuzzySearch(char lead, const char* text, const tagLonLat& first,
                                const tagLonLat& second, const char* a, const char* b) {
  return XelGeoStartFuzzySearch(m_handle, lead, text, first, second, a, b);
}

int CGeocoder::StartFuzzySearch(char lead, const char* text, tagLonLat* const* const polygons,
                                int* const counts, int polygonCount, const char* a) {
  return XelGeoStartFuzzySearch(m_handle, lead, text, polygons, counts, polygonCount, a);
}

int CGeocoder::NextFuzzyName(char* buffer, int size, tagLonLat& position,
                             _XEL_FEATURE_ID& id) {
  return XelGeoNextFuzzyName(m_handle, buffer, size, position, id);
}

int CGeocoder::StartPrefixMatch(char lead, const char* text, unsigned long area,
                                const char* a, const char* b) {
  return XelGeoStartPrefixMatch(m_handle, lead, text, area, a, b);
}

int CGeocoder::StartPrefixMatch(char lead, const char* text, const tagLonLat& first,
                                const tagLonLat& second, const char* a, const char* b) {
  return XelGeoStartPrefixMatch(m_handle, lead, text, first, second, a, b);
}

int CGeocoder::StartPrefixMatch(char lead, const char* text, tagLonLat* const* const polygons,
                                int* const counts, int polygonCount, const char* a) {
  return XelGeoStartPrefixMatch(m_handle, lead, text, polygons, counts, polygonCount, a);
}

int CGeocoder::NextPrefixName(char* buffer, int size, tagLonLat& position,
                              _XEL_FEATURE_ID& id) {
  return XelGeoNextPrefixName(m_handle, buffer, size, position, id);
}

int CGeocoder::ObjectPosition(const _XEL_FEATURE_ID& id, tagLonLat& position) {
  // Takes no scope, as the identifier alone names the feature. NextListObject, NextFuzzyName and
  // NextPrefixName deliver identifiers of this type.
  return XelGeoObjectPosition(m_handle, id, position);
}

int CGeocoder::ObjectPosition(char lead, const char* text, unsigned long area, const char* a,
                              tagLonLat& position, _XEL_FEATURE_ID& id, const char* b) {
  // The outputs stand between the texts a and b. Both texts have the same type, so the compiler
  // would not notice them being swapped.
  return XelGeoObjectPosition(m_handle, lead, text, area, a, position, id, b);
}

int CGeocoder::ObjectPosition(char lead, const char* text, const tagLonLat& first,
                              const tagLonLat& second, const char* a, tagLonLat& position,
                              _XEL_FEATURE_ID& id, const char* b) {
  return XelGeoObjectPosition(m_handle, lead, text, first, second, a, position, id, b);
}

int CGeocoder::ObjectPosition(char lead, const char* text, tagLonLat* const* const polygons,
                              int* const counts, int polygonCount, const char* a,
                              tagLonLat& position, _XEL_FEATURE_ID& id) {
  // The text that this form lacks is b, the one behind the outputs; a keeps its place ahead of
  // them.
  return XelGeoObjectPosition(m_handle, lead, text, polygons, counts, polygonCount, a,
                              position, id);
}

int CGeocoder::ListCross(const char* street, unsigned long area, const char* a,
                         const char* b) {
  return XelGeoListCross(m_handle, street, area, a, b);
}

int CGeocoder::ListCross(const char* street, const tagLonLat& first, const tagLonLat& second,
                         const char* a, const char* b) {
  return XelGeoListCross(m_handle, street, first, second, a, b);
}

int CGeocoder::ListCross(const char* street, tagLonLat* const* const polygons,
                         int* const counts, int polygonCount, const char* a) {
  return XelGeoListCross(m_handle, street, polygons, counts, polygonCount, a);
}

int CGeocoder::NextCross(char* buffer, int size, tagLonLat& position) {
  return XelGeoNextCross(m_handle, buffer, size, position);
}

int CGeocoder::CrossPosition(const char* street, unsigned long area, const char* a,
                             const char* b, tagLonLat& position, const char* c) {
  // Two texts precede the position and one follows it. The polygon form drops the last, c, and
  // keeps a and b.
  return XelGeoCrossPosition(m_handle, street, area, a, b, position, c);
}

int CGeocoder::CrossPosition(const char* street, const tagLonLat& first,
                             const tagLonLat& second, const char* a, const char* b,
                             tagLonLat& position, const char* c) {
  return XelGeoCrossPosition(m_handle, street, first, second, a, b, position, c);
}

int CGeocoder::CrossPosition(const char* street, tagLonLat* const* const polygons,
                             int* const counts, int polygonCount, const char* a,
                             const char* b, tagLonLat& position) {
  return XelGeoCrossPosition(m_handle, street, polygons, counts, polygonCount, a, b,
                             position);
}

int CGeocoder::StreetNumPosition(const char* street, unsigned long area, const char* a,
                                 int number, tagLonLat& position, const char* b) {
  // The number is a signed int, while NextStreetNumRange delivers unsigned long values; one above
  // 2147483647 would not fit if passed on to this call.
  return XelGeoStreetNumPosition(m_handle, street, area, a, number, position, b);
}

int CGeocoder::StreetNumPosition(const char* street, const tagLonLat& first,
                                 const tagLonLat& second, const char* a, int number,
                                 tagLonLat& position, const char* b) {
  return XelGeoStreetNumPosition(m_handle, street, first, second, a, number, position, b);
}

int CGeocoder::StreetNumPosition(const char* street, tagLonLat* const* const polygons,
                                 int* const counts, int polygonCount, const char* a,
                                 int number, tagLonLat& position) {
  return XelGeoStreetNumPosition(m_handle, street, polygons, counts, polygonCount, a, number,
                                 position);
}

int CGeocoder::ListStreetNumRange(const char* street, unsigned long area, const char* a,
                                  const char* b) {
  return XelGeoListStreetNumRange(m_handle, street, area, a, b);
}

int CGeocoder::ListStreetNumRange(const char* street, const tagLonLat& first,
                                  const tagLonLat& second, const char* a, const char* b) {
  return XelGeoListStreetNumRange(m_handle, street, first, second, a, b);
}

int CGeocoder::ListStreetNumRange(const char* street, tagLonLat* const* const polygons,
                                  int* const counts, int polygonCount, const char* a) {
  return XelGeoListStreetNumRange(m_handle, street, polygons, counts, polygonCount, a);
}

int CGeocoder::NextStreetNumRange(unsigned long& a, unsigned long& b, unsigned long& c,
                                  unsigned long& d) {
  // The four values come back through references that are not preset here, so they mean something
  // only when the engine's result says that a range was delivered.
  return XelGeoNextStreetNumRange(m_handle, a, b, c, d);
}

}  // namespace Velmor
