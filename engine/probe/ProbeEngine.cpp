// The probe engine: defines every engine function and forwards it to the installed probe,
// counting the engine objects that creating and releasing functions hand out and take back.
#include "EngineProbe.h"

#include <cstdint>
#include <set>

namespace {

// The probe that receives engine calls, or null when none is installed. Each engine function below
// asks Probe() for the current target and forwards its arguments there, so a newly installed probe
// takes effect from the next call. The creating and destroying functions also update the shared
// set of live handles and the count of bad releases, and these totals carry on when the probe is
// replaced. The pointer isn't owned. None of this state is locked, so calls must not overlap
// between threads.
EngineProbe* g_probe = nullptr;
// A plain EngineProbe, used whenever g_probe is null, so the engine functions need no null check
// of their own. It isn't const because Probe() hands it out as an ordinary, non-const probe.
EngineProbe g_failing;  // answers every call with its failure value
// Last handle value given out. It starts above zero so that no handle made from it is null, which
// the tracking functions treat as no object.
std::uintptr_t g_nextHandle = 0x10000;
// Releases of a non-null handle that wasn't live at the time: a second release, a handle that was
// never created here, or one created before the last reset.
int g_badReleases = 0;

// Handles of all five kinds share this one set, stored as untyped addresses, so it can tell that
// an object is live but not what kind it is. Probes must therefore not use one address for two
// live objects, even of different kinds.
std::set<const void*>& LiveObjects() {
  // Built on first use, so the set exists even if an engine function is called while the globals
  // of another source file are still being initialised.
  static std::set<const void*> live;
  return live;
}

// Called anew for each engine call and never cached, so that installing or removing a probe can't
// leave a stale target behind.
EngineProbe& Probe() { return g_probe != nullptr ? *g_probe : g_failing; }

// Called after the probe has answered, since the handle isn't known earlier.
void ProbeTrackCreated(const void* handle) {
  // Null means the creation gave no object, so it must not count as live. Inserting a handle that
  // is already present changes nothing: if a probe returns 0x10010 twice, the live count is 1, and
  // the second release of it counts as bad.
  if (handle != nullptr) LiveObjects().insert(handle);
}

// Updates one of the two totals for a non-null handle: a live one leaves the set, while an unknown
// one leaves the set alone and raises the bad count. With a files object and a reader live,
// releasing the reader twice gives 1 live object and 1 bad release.
void ProbeTrackReleased(const void* handle) {
  // Releasing null counts as neither a release nor an error, in line with null never being
  // recorded as created.
  if (handle == nullptr) return;
  // For a set, erase returns the number of elements removed, 0 or 1, so a single lookup both
  // removes the handle and tells whether it was live.
  if (LiveObjects().erase(handle) == 0) ++g_badReleases;
}

}  // namespace

// Replaces the current probe without deleting or remembering it. The caller keeps ownership and
// must install another probe, or null, before destroying this one. Null switches back to the
// fallback.
void ProbeInstall(EngineProbe* probe) { g_probe = probe; }
// Returns the raw pointer, so null shows that the fallback is answering. An owner compares it with
// its own probe before uninstalling, to avoid removing one installed later.
EngineProbe* ProbeInstalled() { return g_probe; }

// Makes a value that serves only as an identity. There is no memory behind it, so it may be
// compared and passed around but never dereferenced.
void* ProbeNewHandle() {
  // Advances before returning, so the first handle is 0x10010 and the next 0x10020. The counter
  // never goes back, not even in ProbeResetCounts, so a handle left over from before a reset can't
  // match a newly made one.
  g_nextHandle += 0x10;
  return reinterpret_cast<void*>(g_nextHandle);
}

// Counts handles created and not yet released since the last reset. A value above zero at the end
// of a test points to an object that was never destroyed.
int ProbeLiveObjects() { return static_cast<int>(LiveObjects().size()); }
int ProbeBadReleases() { return g_badReleases; }
// Starts a fresh count but leaves the installed probe and the handle counter alone. Call it while
// no engine objects are alive: if 0x10010 is created, the counts are reset and 0x10010 is then
// destroyed, that release is counted as bad.
void ProbeResetCounts() {
  LiveObjects().clear();
  g_badReleases = 0;
}

// The typical shape of the functions below: arguments go through unchanged and unchecked, null
// handles included, and the probe's result is returned as it is. Configuring an object doesn't
// affect the live count.
int XelCfgConfigFilesHandle(const char* cfgFile, XEL_FILES files, const char* dataDir) {
  return Probe().XelCfgConfigFilesHandle(cfgFile, files, dataDir);
}

int XelCfgConfigRoamHandle(const char* cfgFile, XEL_ROAM roam, const char* arg) {
  return Probe().XelCfgConfigRoamHandle(cfgFile, roam, arg);
}

int XelCfgConfigGeoHandle(const char* cfgFile, XEL_GEOCODE geo) {
  return Probe().XelCfgConfigGeoHandle(cfgFile, geo);
}

int XelCfgConfigImageHandle(const char* cfgFile, XEL_IMAGE image, const char* arg) {
  return Probe().XelCfgConfigImageHandle(cfgFile, image, arg);
}

// The pattern for each creating function: ask the probe, record the handle, return it. If the
// probe throws, nothing is recorded.
XEL_FILES XelFilesCreate() {
  XEL_FILES handle = Probe().XelFilesCreate();
  ProbeTrackCreated(handle);
  return handle;
}

// Destroying functions forward even when the release is bad, so the probe sees each call and the
// error shows up only in the count.
void XelFilesDestroy(XEL_FILES files) {
  // Recorded before forwarding, so the handle is noted while it still stands for an existing
  // object, and a probe that reads the live count inside its destroy function sees this one
  // already gone.
  ProbeTrackReleased(files);
  Probe().XelFilesDestroy(files);
}

int XelFilesOpen(XEL_FILES files, const char* path, int option) {
  return Probe().XelFilesOpen(files, path, option);
}

void XelFilesCloseFile(XEL_FILES files, int file) {
  Probe().XelFilesCloseFile(files, file);
}

// Closes files within the object but doesn't end the object itself, so the handle stays live until
// XelFilesDestroy.
void XelFilesCloseAll(XEL_FILES files) {
  Probe().XelFilesCloseAll(files);
}

int XelFilesGetBound(XEL_FILES files, tagLonLat& first, tagLonLat& second) {
  return Probe().XelFilesGetBound(files, first, second);
}

// The compiler picks the overload by the corner type, and the probe method with the Bin suffix
// keeps that choice visible. Forwarding to XelFilesGetBound instead wouldn't match these argument
// types.
int XelFilesGetBound(XEL_FILES files, _Bin_LonLat& first, _Bin_LonLat& second) {
  return Probe().XelFilesGetBoundBin(files, first, second);
}

void XelFilesSetBufferSize(XEL_FILES files, int first, int second) {
  Probe().XelFilesSetBufferSize(files, first, second);
}

// The reader is counted separately from the files object it is built on. Nothing here ties their
// lifetimes together, so destroying the files object doesn't remove its readers from the live set.
XEL_READER XelReaderCreate(XEL_FILES files) {
  XEL_READER handle = Probe().XelReaderCreate(files);
  ProbeTrackCreated(handle);
  return handle;
}

void XelReaderDestroy(XEL_READER reader) {
  ProbeTrackReleased(reader);
  Probe().XelReaderDestroy(reader);
}

int XelReaderRect(XEL_READER reader, tagLonLat& first, tagLonLat& second) {
  return Probe().XelReaderRect(reader, first, second);
}

void XelReaderRectLimit(XEL_READER reader, const tagLonLat& first, const tagLonLat& second) {
  Probe().XelReaderRectLimit(reader, first, second);
}

void XelReaderPriLimit(XEL_READER reader, char low, char high) {
  Probe().XelReaderPriLimit(reader, low, high);
}

void XelReaderCatLimit(XEL_READER reader, char kind, const char* text) {
  Probe().XelReaderCatLimit(reader, kind, text);
}

void XelReaderReset(XEL_READER reader, const char* text, int option) {
  Probe().XelReaderReset(reader, text, option);
}

int XelReaderNextFeature(XEL_READER reader, char* const text1, char* const text2, char* const text3, _XEL_FEATURE_ID& id, tagLonLat*& points, double& value) {
  return Probe().XelReaderNextFeature(reader, text1, text2, text3, id, points, value);
}

// Chosen when the caller passes no double at the end. It goes to its own probe method rather than
// to the longer one with a dummy variable, so a probe can tell which overload was used.
int XelReaderNextFeature(XEL_READER reader, char* const text1, char* const text2, char* const text3, _XEL_FEATURE_ID& id, tagLonLat*& points) {
  return Probe().XelReaderNextFeatureShort(reader, text1, text2, text3, id, points);
}

int XelReaderNextAttr(XEL_READER reader, char* const first, char* const name, char* const value) {
  return Probe().XelReaderNextAttr(reader, first, name, value);
}

int XelFeatureNearest(XEL_READER reader, const tagLonLat& position, double distance, _XEL_FEATURE_ID* ids, int count) {
  return Probe().XelFeatureNearest(reader, position, distance, ids, count);
}

int XelFeaturePoints(XEL_READER reader, const _XEL_FEATURE_ID& id, tagLonLat*& points) {
  return Probe().XelFeaturePoints(reader, id, points);
}

int XelFeatureOneAttr(XEL_READER reader, const _XEL_FEATURE_ID& id, int index, char* const first, char* const name, char* const value) {
  return Probe().XelFeatureOneAttr(reader, id, index, first, name, value);
}

// Any scan position belongs to the probe; this layer remembers nothing between this call and
// XelReaderNextID.
void XelReaderScanAllIDs(XEL_READER reader) {
  Probe().XelReaderScanAllIDs(reader);
}

int XelReaderNextID(XEL_READER reader, _XEL_FEATURE_ID& id) {
  return Probe().XelReaderNextID(reader, id);
}

void XelReaderReverseFeature(XEL_READER reader, _XEL_FEATURE_ID& id) {
  Probe().XelReaderReverseFeature(reader, id);
}

int XelReaderIsReverseFeature(XEL_READER reader, const _XEL_FEATURE_ID& id) {
  return Probe().XelReaderIsReverseFeature(reader, id);
}

int XelReaderIsSameFeature(XEL_READER reader, const _XEL_FEATURE_ID& a, const _XEL_FEATURE_ID& b) {
  return Probe().XelReaderIsSameFeature(reader, a, b);
}

// A roam handle enters the same live set as files and readers, so one created next to one files
// object brings the count to 2.
XEL_ROAM XelRoamCreate(XEL_FILES files) {
  XEL_ROAM handle = Probe().XelRoamCreate(files);
  ProbeTrackCreated(handle);
  return handle;
}

void XelRoamDestroy(XEL_ROAM roam) {
  ProbeTrackReleased(roam);
  Probe().XelRoamDestroy(roam);
}

unsigned long XelRoamRootAda(XEL_ROAM roam) {
  return Probe().XelRoamRootAda(roam);
}

unsigned long XelRoamParentAda(XEL_ROAM roam, unsigned long area) {
  return Probe().XelRoamParentAda(roam, area);
}

unsigned long XelRoamChildAda(XEL_ROAM roam, unsigned long area, const tagLonLat& position) {
  return Probe().XelRoamChildAda(roam, area, position);
}

int XelRoamChildrenAda(XEL_ROAM roam, unsigned long area, unsigned long* codes, unsigned short capacity, unsigned short& count) {
  return Probe().XelRoamChildrenAda(roam, area, codes, capacity, count);
}

unsigned long XelRoamRightAda(XEL_ROAM roam, const tagLonLat& first, const tagLonLat& second) {
  return Probe().XelRoamRightAda(roam, first, second);
}

int XelRoamGetAdaID(XEL_ROAM roam, const char* text, unsigned long* const codes, unsigned short capacity, int option) {
  return Probe().XelRoamGetAdaID(roam, text, codes, capacity, option);
}

int XelRoamAdaBound(XEL_ROAM roam, unsigned long area, tagLonLat& first, tagLonLat& second) {
  return Probe().XelRoamAdaBound(roam, area, first, second);
}

int XelRoamBound(XEL_ROAM roam, tagLonLat& first, tagLonLat& second) {
  return Probe().XelRoamBound(roam, first, second);
}

int XelRoamGetAdaAttr(XEL_ROAM roam, unsigned long area, unsigned long& number, tagLonLat& position, char* const text) {
  return Probe().XelRoamGetAdaAttr(roam, area, number, position, text);
}

int XelRoamRetrieveAdaRgn(XEL_ROAM roam, unsigned long area) {
  return Probe().XelRoamRetrieveAdaRgn(roam, area);
}

// The two-parameter overload. It maps to the Points method of the probe, while the five-parameter
// one below keeps the plain name.
int XelRoamNextRgn(XEL_ROAM roam, tagLonLat*& points) {
  return Probe().XelRoamNextRgnPoints(roam, points);
}

int XelRoamNextRgn(XEL_ROAM roam, unsigned long& number, tagLonLat& position, char* const text, tagLonLat*& points) {
  return Probe().XelRoamNextRgn(roam, number, position, text, points);
}

int XelRoamOpenCfg(XEL_ROAM roam, const char* path, int option) {
  return Probe().XelRoamOpenCfg(roam, path, option);
}

int XelRoamSetAdaColor(XEL_ROAM roam, unsigned long area, unsigned long color) {
  return Probe().XelRoamSetAdaColor(roam, area, color);
}

// Only the new geocode handle is recorded. The reader and roam passed in were counted when they
// were created, and they still need their own destroy calls.
XEL_GEOCODE XelGeoCreate(XEL_READER reader, XEL_ROAM roam) {
  XEL_GEOCODE handle = Probe().XelGeoCreate(reader, roam);
  ProbeTrackCreated(handle);
  return handle;
}

void XelGeoDestroy(XEL_GEOCODE geo) {
  ProbeTrackReleased(geo);
  Probe().XelGeoDestroy(geo);
}

void XelGeoSetReader(XEL_GEOCODE geo, XEL_READER reader) {
  Probe().XelGeoSetReader(geo, reader);
}

void XelGeoSetRoam(XEL_GEOCODE geo, XEL_ROAM roam) {
  Probe().XelGeoSetRoam(geo, roam);
}

void XelGeoStopDoing(XEL_GEOCODE geo) {
  Probe().XelGeoStopDoing(geo);
}

// Clearing and stopping are ordinary forwards: the geocode handle stays live afterwards and still
// has to be destroyed.
void XelGeoClear(XEL_GEOCODE geo) {
  Probe().XelGeoClear(geo);
}

int XelGeoSetType(XEL_GEOCODE geo, const char* a, const char* b, const char* c, char d, const char* e) {
  return Probe().XelGeoSetType(geo, a, b, c, d, e);
}

int XelGeoGetTypeName(XEL_GEOCODE geo, char kind) {
  return Probe().XelGeoGetTypeName(geo, kind);
}

int XelGeoNextTypeName(XEL_GEOCODE geo, char* buffer, int size) {
  return Probe().XelGeoNextTypeName(geo, buffer, size);
}

// First of three overloads told apart by how the region is given. An area code goes to the Ada
// method, two corners to Rect and polygons to Poly, and the later search families split in the
// same way.
int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text, unsigned long area, const char* filter) {
  return Probe().XelGeoStartListObjectAda(geo, lead, text, area, filter);
}

int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first, const tagLonLat& second, const char* filter) {
  return Probe().XelGeoStartListObjectRect(geo, lead, text, first, second, filter);
}

// The polygon overload ends at the polygon count, without the trailing text parameter that the
// area and rectangle forms have. The polygon forms of the other families also have one text
// parameter fewer at the end.
int XelGeoStartListObject(XEL_GEOCODE geo, char lead, const char* text, tagLonLat* const* const polygons, int* const counts, int polygonCount) {
  return Probe().XelGeoStartListObjectPoly(geo, lead, text, polygons, counts, polygonCount);
}

int XelGeoNextListObject(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id) {
  return Probe().XelGeoNextListObject(geo, buffer, size, position, id);
}

int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text, unsigned long area, const char* a, const char* b) {
  return Probe().XelGeoStartFuzzySearchAda(geo, lead, text, area, a, b);
}

int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b) {
  return Probe().XelGeoStartFuzzySearchRect(geo, lead, text, first, second, a, b);
}

int XelGeoStartFuzzySearch(XEL_GEOCODE geo, char lead, const char* text, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a) {
  return Probe().XelGeoStartFuzzySearchPoly(geo, lead, text, polygons, counts, polygonCount, a);
}

int XelGeoNextFuzzyName(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id) {
  return Probe().XelGeoNextFuzzyName(geo, buffer, size, position, id);
}

int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text, unsigned long area, const char* a, const char* b) {
  return Probe().XelGeoStartPrefixMatchAda(geo, lead, text, area, a, b);
}

int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b) {
  return Probe().XelGeoStartPrefixMatchRect(geo, lead, text, first, second, a, b);
}

int XelGeoStartPrefixMatch(XEL_GEOCODE geo, char lead, const char* text, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a) {
  return Probe().XelGeoStartPrefixMatchPoly(geo, lead, text, polygons, counts, polygonCount, a);
}

int XelGeoNextPrefixName(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id) {
  return Probe().XelGeoNextPrefixName(geo, buffer, size, position, id);
}

// The shortest of four overloads: it starts from a known feature ID, which is an input here,
// whereas the other three return the ID through a non-const reference.
int XelGeoObjectPosition(XEL_GEOCODE geo, const _XEL_FEATURE_ID& id, tagLonLat& position) {
  return Probe().XelGeoObjectPositionId(geo, id, position);
}

int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text, unsigned long area, const char* a, tagLonLat& position, _XEL_FEATURE_ID& id, const char* b) {
  return Probe().XelGeoObjectPositionAda(geo, lead, text, area, a, position, id, b);
}

int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first, const tagLonLat& second, const char* a, tagLonLat& position, _XEL_FEATURE_ID& id, const char* b) {
  return Probe().XelGeoObjectPositionRect(geo, lead, text, first, second, a, position, id, b);
}

int XelGeoObjectPosition(XEL_GEOCODE geo, char lead, const char* text, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a, tagLonLat& position, _XEL_FEATURE_ID& id) {
  return Probe().XelGeoObjectPositionPoly(geo, lead, text, polygons, counts, polygonCount, a, position, id);
}

int XelGeoListCross(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a, const char* b) {
  return Probe().XelGeoListCrossAda(geo, street, area, a, b);
}

int XelGeoListCross(XEL_GEOCODE geo, const char* street, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b) {
  return Probe().XelGeoListCrossRect(geo, street, first, second, a, b);
}

int XelGeoListCross(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a) {
  return Probe().XelGeoListCrossPoly(geo, street, polygons, counts, polygonCount, a);
}

int XelGeoNextCross(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position) {
  return Probe().XelGeoNextCross(geo, buffer, size, position);
}

int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a, const char* b, tagLonLat& position, const char* c) {
  return Probe().XelGeoCrossPositionAda(geo, street, area, a, b, position, c);
}

int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b, tagLonLat& position, const char* c) {
  return Probe().XelGeoCrossPositionRect(geo, street, first, second, a, b, position, c);
}

// Has eight parameters, just like the rectangle overload above, so the types decide between them:
// pointer arrays select this one and tagLonLat values the other.
int XelGeoCrossPosition(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a, const char* b, tagLonLat& position) {
  return Probe().XelGeoCrossPositionPoly(geo, street, polygons, counts, polygonCount, a, b, position);
}

int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a, int number, tagLonLat& position, const char* b) {
  return Probe().XelGeoStreetNumPositionAda(geo, street, area, a, number, position, b);
}

int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street, const tagLonLat& first, const tagLonLat& second, const char* a, int number, tagLonLat& position, const char* b) {
  return Probe().XelGeoStreetNumPositionRect(geo, street, first, second, a, number, position, b);
}

int XelGeoStreetNumPosition(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a, int number, tagLonLat& position) {
  return Probe().XelGeoStreetNumPositionPoly(geo, street, polygons, counts, polygonCount, a, number, position);
}

int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a, const char* b) {
  return Probe().XelGeoListStreetNumRangeAda(geo, street, area, a, b);
}

int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b) {
  return Probe().XelGeoListStreetNumRangeRect(geo, street, first, second, a, b);
}

int XelGeoListStreetNumRange(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a) {
  return Probe().XelGeoListStreetNumRangePoly(geo, street, polygons, counts, polygonCount, a);
}

int XelGeoNextStreetNumRange(XEL_GEOCODE geo, unsigned long& a, unsigned long& b, unsigned long& c, unsigned long& d) {
  return Probe().XelGeoNextStreetNumRange(geo, a, b, c, d);
}

// Last of the five creating functions. Each of them must go with a destroying function that calls
// ProbeTrackReleased, or the live count would never return to zero.
XEL_IMAGE XelImageCreate(XEL_READER reader, unsigned short bitsPerPixel, int option) {
  XEL_IMAGE handle = Probe().XelImageCreate(reader, bitsPerPixel, option);
  ProbeTrackCreated(handle);
  return handle;
}

void XelImageDestroy(XEL_IMAGE image) {
  ProbeTrackReleased(image);
  Probe().XelImageDestroy(image);
}

int XelImageInit(XEL_IMAGE image, void* dc) {
  return Probe().XelImageInit(image, dc);
}

void XelImageSetRoam(XEL_IMAGE image, XEL_ROAM roam) {
  Probe().XelImageSetRoam(image, roam);
}

// Returns a handle but doesn't record it, because this is a query and not a creation. Counting it
// would change nothing for a live roam, but would wrongly add one that had already been released.
XEL_ROAM XelImageRoam(XEL_IMAGE image) {
  return Probe().XelImageRoam(image);
}

int XelImageGetDrawSwitch(XEL_IMAGE image, tagDrawSwicth*& table) {
  return Probe().XelImageGetDrawSwitch(image, table);
}

void XelImageDrawMap(XEL_IMAGE image, unsigned short option) {
  Probe().XelImageDrawMap(image, option);
}

// The probe sets both pointers. They are passed back without copying, so how long the data stays
// valid depends on the probe.
int XelImageGetMap(XEL_IMAGE image, const BITMAPINFO*& info, void*& bits) {
  return Probe().XelImageGetMap(image, info, bits);
}

int XelImageLL2XY(XEL_IMAGE image, const tagLonLat& ll, POINT& pt) {
  return Probe().XelImageLL2XY(image, ll, pt);
}

int XelImageXY2LL(XEL_IMAGE image, const POINT& pt, tagLonLat& ll) {
  return Probe().XelImageXY2LL(image, pt, ll);
}

int XelImageSetSize(XEL_IMAGE image, unsigned short width, unsigned short height) {
  return Probe().XelImageSetSize(image, width, height);
}

int XelImageAdjustSize(XEL_IMAGE image, unsigned short width, unsigned short height) {
  return Probe().XelImageAdjustSize(image, width, height);
}

int XelImageSetPosition(XEL_IMAGE image, const POINT& pt, const tagLonLat& ll) {
  return Probe().XelImageSetPosition(image, pt, ll);
}

int XelImageSetCenter(XEL_IMAGE image, double lon, double lat) {
  return Probe().XelImageSetCenter(image, lon, lat);
}

int XelImageGetCenter(XEL_IMAGE image, double& lon, double& lat) {
  return Probe().XelImageGetCenter(image, lon, lat);
}

void XelImageSetScale(XEL_IMAGE image, double scale) {
  Probe().XelImageSetScale(image, scale);
}

double XelImageGetScale(XEL_IMAGE image) {
  return Probe().XelImageGetScale(image);
}

void XelImageSetRotation(XEL_IMAGE image, double angle) {
  Probe().XelImageSetRotation(image, angle);
}

double XelImageGetRotation(XEL_IMAGE image) {
  return Probe().XelImageGetRotation(image);
}

int XelImageAdjustCenter(XEL_IMAGE image, int dx, int dy) {
  return Probe().XelImageAdjustCenter(image, dx, dy);
}

void XelImageAdjustScale(XEL_IMAGE image, double factor) {
  Probe().XelImageAdjustScale(image, factor);
}

void XelImageAdjustRotation(XEL_IMAGE image, double angle) {
  Probe().XelImageAdjustRotation(image, angle);
}

void XelImageCenterMap(XEL_IMAGE image) {
  Probe().XelImageCenterMap(image);
}

// The three overloads here have five, seven and four parameters in this order, and go to the Id,
// Box and Ada methods.
int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, _XEL_FEATURE_ID* id, int a, double b, int c) {
  return Probe().XelImageRescaleAndTranslateToFitId(image, id, a, b, c);
}

int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, double a, double b, double c, double d, double e, int f) {
  return Probe().XelImageRescaleAndTranslateToFitBox(image, a, b, c, d, e, f);
}

int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, unsigned long a, int b, int c) {
  return Probe().XelImageRescaleAndTranslateToFitAda(image, a, b, c);
}

void XelImageSetMaxSize(XEL_IMAGE image, unsigned short a, unsigned short b) {
  Probe().XelImageSetMaxSize(image, a, b);
}

unsigned short XelImageSetMaxLabelNum(XEL_IMAGE image, unsigned short n) {
  return Probe().XelImageSetMaxLabelNum(image, n);
}

int XelImageSetDrawPoint(XEL_IMAGE image, int on) {
  return Probe().XelImageSetDrawPoint(image, on);
}

int XelImageSetDrawLine(XEL_IMAGE image, int on) {
  return Probe().XelImageSetDrawLine(image, on);
}

int XelImageSetDrawArea(XEL_IMAGE image, int on) {
  return Probe().XelImageSetDrawArea(image, on);
}

int XelImageSetDrawLight(XEL_IMAGE image, int on) {
  return Probe().XelImageSetDrawLight(image, on);
}

int XelImageSetDrawAda(XEL_IMAGE image, int on) {
  return Probe().XelImageSetDrawAda(image, on);
}

void XelImageSetPageCode(XEL_IMAGE image, unsigned long code) {
  Probe().XelImageSetPageCode(image, code);
}

void XelImageSetEyePosition(XEL_IMAGE image, long x, long y, long z) {
  Probe().XelImageSetEyePosition(image, x, y, z);
}

int XelImageGetEyePosition(XEL_IMAGE image, long& x, long& y, long& z) {
  return Probe().XelImageGetEyePosition(image, x, y, z);
}

void XelImageSetPerspective(XEL_IMAGE image, double a, long b, long c) {
  Probe().XelImageSetPerspective(image, a, b, c);
}

int XelImageGetPerspective(XEL_IMAGE image, double& a, long& b, long& c) {
  return Probe().XelImageGetPerspective(image, a, b, c);
}

int XelImagePolyline(XEL_IMAGE image, tagLonLat* points, int a, int b, unsigned long c, int d) {
  return Probe().XelImagePolyline(image, points, a, b, c, d);
}

int XelImagePolygon(XEL_IMAGE image, tagLonLat* points, int a, int b, unsigned long c, unsigned long d) {
  return Probe().XelImagePolygon(image, points, a, b, c, d);
}

int XelImageNearest(XEL_IMAGE image, const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids, unsigned short b) {
  return Probe().XelImageNearest(image, pt, a, ids, b);
}

// Neither stores nor calls the callback. Whether it ever runs, and with which param, is up to the
// installed probe, and replacing the probe doesn't carry the registration over.
void XelImageSetExternalDrawOverlay(XEL_IMAGE image, XEL_OVERLAY_CALLBACK callback, void* param) {
  Probe().XelImageSetExternalDrawOverlay(image, callback, param);
}
