// The probe that forwards every engine call to a MockEngine, and the mock's defaults:
// creating functions hand out distinct handles.
#include "MockEngine.h"

namespace {

// Connects the engine's free functions to a test's mock. A call such as XelFilesCreate() reaches
// the installed EngineProbe, which is this adapter, and the adapter passes the same arguments to
// the MockEngine method of the same name and hands back its result. The adapter keeps no state
// besides a reference to the mock, so answers come from the actions set on that mock. MockEngine
// creates the adapter, sets default actions for the creating functions and then installs it; its
// destructor uninstalls the adapter before deleting it. An engine call therefore reaches a mock
// only while that mock's adapter is the installed probe.
class MockAdapter : public EngineProbe {
 public:
  // Only binds the reference. This runs from MockEngine's initializer list, while the mock is
  // still being built, so nothing may be called on the mock here.
  explicit MockAdapter(MockEngine& mock) : m_mock(mock) {}

  // The override keyword matters on these forwarders. EngineProbe can be instantiated by itself,
  // so a forwarder that is absent here, or whose signature drifted, would let the call fall
  // through to the base class's answer and never reach the mock. With override, a mismatched
  // signature stops the build. A function added to EngineProbe needs a matching forwarder here.
  int XelCfgConfigFilesHandle(const char* cfgFile, XEL_FILES files, const char* dataDir) override { return m_mock.XelCfgConfigFilesHandle(cfgFile, files, dataDir); }
  int XelCfgConfigRoamHandle(const char* cfgFile, XEL_ROAM roam, const char* arg) override { return m_mock.XelCfgConfigRoamHandle(cfgFile, roam, arg); }
  int XelCfgConfigGeoHandle(const char* cfgFile, XEL_GEOCODE geo) override { return m_mock.XelCfgConfigGeoHandle(cfgFile, geo); }
  int XelCfgConfigImageHandle(const char* cfgFile, XEL_IMAGE image, const char* arg) override { return m_mock.XelCfgConfigImageHandle(cfgFile, image, arg); }
  // No counting happens at this level. The free function XelFilesCreate records whatever handle
  // comes back, so a test that makes the mock return null simulates a failed creation and leaves
  // the live count unchanged.
  XEL_FILES XelFilesCreate() override { return m_mock.XelFilesCreate(); }
  // By the time this runs, the free function has already taken the handle off the live set. The
  // mock has no default action for it, so unless a test adds one, the call does nothing beyond
  // being seen by the mock.
  void XelFilesDestroy(XEL_FILES files) override { m_mock.XelFilesDestroy(files); }
  // The mock's constructor sets no default for this call, so Google Mock answers with its built-in
  // value for int, which is 0. A test that needs another result must set an action.
  int XelFilesOpen(XEL_FILES files, const char* path, int option) override { return m_mock.XelFilesOpen(files, path, option); }
  void XelFilesCloseFile(XEL_FILES files, int file) override { m_mock.XelFilesCloseFile(files, file); }
  void XelFilesCloseAll(XEL_FILES files) override { m_mock.XelFilesCloseAll(files); }
  // The corners are passed on as references, so an action on the mock writes straight into the
  // caller's variables. Without such an action they keep the values they had before the call.
  int XelFilesGetBound(XEL_FILES files, tagLonLat& first, tagLonLat& second) override { return m_mock.XelFilesGetBound(files, first, second); }
  // The engine has two XelFilesGetBound overloads that differ only in the corner type. The probe
  // and the mock give the _Bin_LonLat one its own name, so a test can set an expectation on it
  // without having to select an overload.
  int XelFilesGetBoundBin(XEL_FILES files, _Bin_LonLat& first, _Bin_LonLat& second) override { return m_mock.XelFilesGetBoundBin(files, first, second); }
  void XelFilesSetBufferSize(XEL_FILES files, int first, int second) override { m_mock.XelFilesSetBufferSize(files, first, second); }
  // The parent handle is forwarded so that a test can check which files object the reader was
  // built on; the default action ignores it.
  XEL_READER XelReaderCreate(XEL_FILES files) override { return m_mock.XelReaderCreate(files); }
  void XelReaderDestroy(XEL_READER reader) override { m_mock.XelReaderDestroy(reader); }
  int XelReaderRect(XEL_READER reader, tagLonLat& first, tagLonLat& second) override { return m_mock.XelReaderRect(reader, first, second); }
  void XelReaderRectLimit(XEL_READER reader, const tagLonLat& first, const tagLonLat& second) override { m_mock.XelReaderRectLimit(reader, first, second); }
  void XelReaderPriLimit(XEL_READER reader, char low, char high) override { m_mock.XelReaderPriLimit(reader, low, high); }
  void XelReaderCatLimit(XEL_READER reader, char kind, const char* text) override { m_mock.XelReaderCatLimit(reader, kind, text); }
  void XelReaderReset(XEL_READER reader, const char* text, int option) override { m_mock.XelReaderReset(reader, text, option); }
  // The three text pointers come without sizes, so an action that fills them has to know how large
  // the caller's buffers are. The points argument is a reference to a pointer: the action can aim
  // the caller's pointer at its own array, which must stay alive as long as the caller reads it,
  // since the adapter neither copies nor frees it.
  int XelReaderNextFeature(XEL_READER reader, char* const text1, char* const text2, char* const text3, _XEL_FEATURE_ID& id, tagLonLat*& points, double& value) override { return m_mock.XelReaderNextFeature(reader, text1, text2, text3, id, points, value); }
  // Same feature step without the double output. It is a separate mock method, so an expectation
  // on XelReaderNextFeature doesn't cover callers of the shorter overload.
  int XelReaderNextFeatureShort(XEL_READER reader, char* const text1, char* const text2, char* const text3, _XEL_FEATURE_ID& id, tagLonLat*& points) override { return m_mock.XelReaderNextFeatureShort(reader, text1, text2, text3, id, points); }
  int XelReaderNextAttr(XEL_READER reader, char* const first, char* const name, char* const value) override { return m_mock.XelReaderNextAttr(reader, first, name, value); }
  // The ids pointer is a bare array and count is the only number that travels with it, so an
  // action must keep its writes within the caller's storage.
  int XelFeatureNearest(XEL_READER reader, const tagLonLat& position, double distance, _XEL_FEATURE_ID* ids, int count) override { return m_mock.XelFeatureNearest(reader, position, distance, ids, count); }
  int XelFeaturePoints(XEL_READER reader, const _XEL_FEATURE_ID& id, tagLonLat*& points) override { return m_mock.XelFeaturePoints(reader, id, points); }
  int XelFeatureOneAttr(XEL_READER reader, const _XEL_FEATURE_ID& id, int index, char* const first, char* const name, char* const value) override { return m_mock.XelFeatureOneAttr(reader, id, index, first, name, value); }
  void XelReaderScanAllIDs(XEL_READER reader) override { m_mock.XelReaderScanAllIDs(reader); }
  // The adapter holds no cursor and doesn't link this call to XelReaderScanAllIDs. A test that
  // wants a run of IDs scripts it on the mock, for example with successive WillOnce actions, and
  // needs a sequence if the order of the two calls matters.
  int XelReaderNextID(XEL_READER reader, _XEL_FEATURE_ID& id) override { return m_mock.XelReaderNextID(reader, id); }
  // The id is a non-const reference here, so an action can change the caller's copy, while the two
  // query functions below take it as const.
  void XelReaderReverseFeature(XEL_READER reader, _XEL_FEATURE_ID& id) override { m_mock.XelReaderReverseFeature(reader, id); }
  int XelReaderIsReverseFeature(XEL_READER reader, const _XEL_FEATURE_ID& id) override { return m_mock.XelReaderIsReverseFeature(reader, id); }
  int XelReaderIsSameFeature(XEL_READER reader, const _XEL_FEATURE_ID& a, const _XEL_FEATURE_ID& b) override { return m_mock.XelReaderIsSameFeature(reader, a, b); }
  XEL_ROAM XelRoamCreate(XEL_FILES files) override { return m_mock.XelRoamCreate(files); }
  void XelRoamDestroy(XEL_ROAM roam) override { m_mock.XelRoamDestroy(roam); }
  unsigned long XelRoamRootAda(XEL_ROAM roam) override { return m_mock.XelRoamRootAda(roam); }
  unsigned long XelRoamParentAda(XEL_ROAM roam, unsigned long area) override { return m_mock.XelRoamParentAda(roam, area); }
  unsigned long XelRoamChildAda(XEL_ROAM roam, unsigned long area, const tagLonLat& position) override { return m_mock.XelRoamChildAda(roam, area, position); }
  // The number of codes comes back through count, apart from the int result. If no action sets
  // count it keeps the caller's earlier value, so code under test that reads it needs either an
  // action or an initialised variable.
  int XelRoamChildrenAda(XEL_ROAM roam, unsigned long area, unsigned long* codes, unsigned short capacity, unsigned short& count) override { return m_mock.XelRoamChildrenAda(roam, area, codes, capacity, count); }
  unsigned long XelRoamRightAda(XEL_ROAM roam, const tagLonLat& first, const tagLonLat& second) override { return m_mock.XelRoamRightAda(roam, first, second); }
  int XelRoamGetAdaID(XEL_ROAM roam, const char* text, unsigned long* const codes, unsigned short capacity, int option) override { return m_mock.XelRoamGetAdaID(roam, text, codes, capacity, option); }
  int XelRoamAdaBound(XEL_ROAM roam, unsigned long area, tagLonLat& first, tagLonLat& second) override { return m_mock.XelRoamAdaBound(roam, area, first, second); }
  int XelRoamBound(XEL_ROAM roam, tagLonLat& first, tagLonLat& second) override { return m_mock.XelRoamBound(roam, first, second); }
  int XelRoamGetAdaAttr(XEL_ROAM roam, unsigned long area, unsigned long& number, tagLonLat& position, char* const text) override { return m_mock.XelRoamGetAdaAttr(roam, area, number, position, text); }
  int XelRoamRetrieveAdaRgn(XEL_ROAM roam, unsigned long area) override { return m_mock.XelRoamRetrieveAdaRgn(roam, area); }
  // The points-only form of the region step. Like the other stepping calls, it isn't tied to
  // XelRoamRetrieveAdaRgn here; the test supplies both answers.
  int XelRoamNextRgnPoints(XEL_ROAM roam, tagLonLat*& points) override { return m_mock.XelRoamNextRgnPoints(roam, points); }
  int XelRoamNextRgn(XEL_ROAM roam, unsigned long& number, tagLonLat& position, char* const text, tagLonLat*& points) override { return m_mock.XelRoamNextRgn(roam, number, position, text, points); }
  int XelRoamOpenCfg(XEL_ROAM roam, const char* path, int option) override { return m_mock.XelRoamOpenCfg(roam, path, option); }
  int XelRoamSetAdaColor(XEL_ROAM roam, unsigned long area, unsigned long color) override { return m_mock.XelRoamSetAdaColor(roam, area, color); }
  XEL_GEOCODE XelGeoCreate(XEL_READER reader, XEL_ROAM roam) override { return m_mock.XelGeoCreate(reader, roam); }
  void XelGeoDestroy(XEL_GEOCODE geo) override { m_mock.XelGeoDestroy(geo); }
  void XelGeoSetReader(XEL_GEOCODE geo, XEL_READER reader) override { m_mock.XelGeoSetReader(geo, reader); }
  void XelGeoSetRoam(XEL_GEOCODE geo, XEL_ROAM roam) override { m_mock.XelGeoSetRoam(geo, roam); }
  void XelGeoStopDoing(XEL_GEOCODE geo) override { m_mock.XelGeoStopDoing(geo); }
  void XelGeoClear(XEL_GEOCODE geo) override { m_mock.XelGeoClear(geo); }
  int XelGeoSetType(XEL_GEOCODE geo, const char* a, const char* b, const char* c, char d, const char* e) override { return m_mock.XelGeoSetType(geo, a, b, c, d, e); }
  int XelGeoGetTypeName(XEL_GEOCODE geo, char kind) override { return m_mock.XelGeoGetTypeName(geo, kind); }
  // The buffer and its size are forwarded together, so an action can respect the limit, terminator
  // included, when it writes a name.
  int XelGeoNextTypeName(XEL_GEOCODE geo, char* buffer, int size) override { return m_mock.XelGeoNextTypeName(geo, buffer, size); }
  // This and the next two forwarders carry one overloaded engine function. The suffix tells how
  // the search region is given: Ada takes an area code, Rect two corner positions, and Poly an
  // array of polygons with a count for each. The same suffixes are used for the other search
  // families below.
  int XelGeoStartListObjectAda(XEL_GEOCODE geo, char lead, const char* text, unsigned long area, const char* filter) override { return m_mock.XelGeoStartListObjectAda(geo, lead, text, area, filter); }
  int XelGeoStartListObjectRect(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first, const tagLonLat& second, const char* filter) override { return m_mock.XelGeoStartListObjectRect(geo, lead, text, first, second, filter); }
  // In this type the outer pointer and the pointers it leads to are const, but the tagLonLat
  // values and the counts are not. An action could therefore alter the caller's points, though it
  // can't replace an array. The const after the last star isn't part of the function's type, so it
  // plays no role in matching the base declaration.
  int XelGeoStartListObjectPoly(XEL_GEOCODE geo, char lead, const char* text, tagLonLat* const* const polygons, int* const counts, int polygonCount) override { return m_mock.XelGeoStartListObjectPoly(geo, lead, text, polygons, counts, polygonCount); }
  int XelGeoNextListObject(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id) override { return m_mock.XelGeoNextListObject(geo, buffer, size, position, id); }
  int XelGeoStartFuzzySearchAda(XEL_GEOCODE geo, char lead, const char* text, unsigned long area, const char* a, const char* b) override { return m_mock.XelGeoStartFuzzySearchAda(geo, lead, text, area, a, b); }
  int XelGeoStartFuzzySearchRect(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b) override { return m_mock.XelGeoStartFuzzySearchRect(geo, lead, text, first, second, a, b); }
  int XelGeoStartFuzzySearchPoly(XEL_GEOCODE geo, char lead, const char* text, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a) override { return m_mock.XelGeoStartFuzzySearchPoly(geo, lead, text, polygons, counts, polygonCount, a); }
  int XelGeoNextFuzzyName(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id) override { return m_mock.XelGeoNextFuzzyName(geo, buffer, size, position, id); }
  int XelGeoStartPrefixMatchAda(XEL_GEOCODE geo, char lead, const char* text, unsigned long area, const char* a, const char* b) override { return m_mock.XelGeoStartPrefixMatchAda(geo, lead, text, area, a, b); }
  int XelGeoStartPrefixMatchRect(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b) override { return m_mock.XelGeoStartPrefixMatchRect(geo, lead, text, first, second, a, b); }
  int XelGeoStartPrefixMatchPoly(XEL_GEOCODE geo, char lead, const char* text, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a) override { return m_mock.XelGeoStartPrefixMatchPoly(geo, lead, text, polygons, counts, polygonCount, a); }
  int XelGeoNextPrefixName(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position, _XEL_FEATURE_ID& id) override { return m_mock.XelGeoNextPrefixName(geo, buffer, size, position, id); }
  // Looks up by feature ID alone, so it has no region suffix; its overloads with Ada, Rect and
  // Poly take text and a region and also return an ID.
  int XelGeoObjectPositionId(XEL_GEOCODE geo, const _XEL_FEATURE_ID& id, tagLonLat& position) override { return m_mock.XelGeoObjectPositionId(geo, id, position); }
  int XelGeoObjectPositionAda(XEL_GEOCODE geo, char lead, const char* text, unsigned long area, const char* a, tagLonLat& position, _XEL_FEATURE_ID& id, const char* b) override { return m_mock.XelGeoObjectPositionAda(geo, lead, text, area, a, position, id, b); }
  int XelGeoObjectPositionRect(XEL_GEOCODE geo, char lead, const char* text, const tagLonLat& first, const tagLonLat& second, const char* a, tagLonLat& position, _XEL_FEATURE_ID& id, const char* b) override { return m_mock.XelGeoObjectPositionRect(geo, lead, text, first, second, a, position, id, b); }
  int XelGeoObjectPositionPoly(XEL_GEOCODE geo, char lead, const char* text, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a, tagLonLat& position, _XEL_FEATURE_ID& id) override { return m_mock.XelGeoObjectPositionPoly(geo, lead, text, polygons, counts, polygonCount, a, position, id); }
  int XelGeoListCrossAda(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a, const char* b) override { return m_mock.XelGeoListCrossAda(geo, street, area, a, b); }
  int XelGeoListCrossRect(XEL_GEOCODE geo, const char* street, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b) override { return m_mock.XelGeoListCrossRect(geo, street, first, second, a, b); }
  int XelGeoListCrossPoly(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a) override { return m_mock.XelGeoListCrossPoly(geo, street, polygons, counts, polygonCount, a); }
  int XelGeoNextCross(XEL_GEOCODE geo, char* buffer, int size, tagLonLat& position) override { return m_mock.XelGeoNextCross(geo, buffer, size, position); }
  int XelGeoCrossPositionAda(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a, const char* b, tagLonLat& position, const char* c) override { return m_mock.XelGeoCrossPositionAda(geo, street, area, a, b, position, c); }
  int XelGeoCrossPositionRect(XEL_GEOCODE geo, const char* street, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b, tagLonLat& position, const char* c) override { return m_mock.XelGeoCrossPositionRect(geo, street, first, second, a, b, position, c); }
  int XelGeoCrossPositionPoly(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a, const char* b, tagLonLat& position) override { return m_mock.XelGeoCrossPositionPoly(geo, street, polygons, counts, polygonCount, a, b, position); }
  int XelGeoStreetNumPositionAda(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a, int number, tagLonLat& position, const char* b) override { return m_mock.XelGeoStreetNumPositionAda(geo, street, area, a, number, position, b); }
  int XelGeoStreetNumPositionRect(XEL_GEOCODE geo, const char* street, const tagLonLat& first, const tagLonLat& second, const char* a, int number, tagLonLat& position, const char* b) override { return m_mock.XelGeoStreetNumPositionRect(geo, street, first, second, a, number, position, b); }
  int XelGeoStreetNumPositionPoly(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a, int number, tagLonLat& position) override { return m_mock.XelGeoStreetNumPositionPoly(geo, street, polygons, counts, polygonCount, a, number, position); }
  int XelGeoListStreetNumRangeAda(XEL_GEOCODE geo, const char* street, unsigned long area, const char* a, const char* b) override { return m_mock.XelGeoListStreetNumRangeAda(geo, street, area, a, b); }
  int XelGeoListStreetNumRangeRect(XEL_GEOCODE geo, const char* street, const tagLonLat& first, const tagLonLat& second, const char* a, const char* b) override { return m_mock.XelGeoListStreetNumRangeRect(geo, street, first, second, a, b); }
  int XelGeoListStreetNumRangePoly(XEL_GEOCODE geo, const char* street, tagLonLat* const* const polygons, int* const counts, int polygonCount, const char* a) override { return m_mock.XelGeoListStreetNumRangePoly(geo, street, polygons, counts, polygonCount, a); }
  // All four results are references, so an action has to write each one it wants the caller to see
  // changed.
  int XelGeoNextStreetNumRange(XEL_GEOCODE geo, unsigned long& a, unsigned long& b, unsigned long& c, unsigned long& d) override { return m_mock.XelGeoNextStreetNumRange(geo, a, b, c, d); }
  XEL_IMAGE XelImageCreate(XEL_READER reader, unsigned short bitsPerPixel, int option) override { return m_mock.XelImageCreate(reader, bitsPerPixel, option); }
  void XelImageDestroy(XEL_IMAGE image) override { m_mock.XelImageDestroy(image); }
  // The pointer is handed on as it is, without being inspected or kept, so a test can pass any
  // value the mock's action accepts.
  int XelImageInit(XEL_IMAGE image, void* dc) override { return m_mock.XelImageInit(image, dc); }
  void XelImageSetRoam(XEL_IMAGE image, XEL_ROAM roam) override { m_mock.XelImageSetRoam(image, roam); }
  // Not linked to XelImageSetRoam. After XelImageSetRoam(image, roam) this still gives Google
  // Mock's default for the handle type, a null pointer, until a test sets an action that returns
  // roam.
  XEL_ROAM XelImageRoam(XEL_IMAGE image) override { return m_mock.XelImageRoam(image); }
  int XelImageGetDrawSwitch(XEL_IMAGE image, tagDrawSwicth*& table) override { return m_mock.XelImageGetDrawSwitch(image, table); }
  void XelImageDrawMap(XEL_IMAGE image, unsigned short option) override { m_mock.XelImageDrawMap(image, option); }
  // Both outputs are pointers that an action sets to storage of its own. That storage must outlive
  // the caller's use of it, because nothing on this path copies the header or the pixels.
  int XelImageGetMap(XEL_IMAGE image, const BITMAPINFO*& info, void*& bits) override { return m_mock.XelImageGetMap(image, info, bits); }
  int XelImageLL2XY(XEL_IMAGE image, const tagLonLat& ll, POINT& pt) override { return m_mock.XelImageLL2XY(image, ll, pt); }
  int XelImageXY2LL(XEL_IMAGE image, const POINT& pt, tagLonLat& ll) override { return m_mock.XelImageXY2LL(image, pt, ll); }
  int XelImageSetSize(XEL_IMAGE image, unsigned short width, unsigned short height) override { return m_mock.XelImageSetSize(image, width, height); }
  int XelImageAdjustSize(XEL_IMAGE image, unsigned short width, unsigned short height) override { return m_mock.XelImageAdjustSize(image, width, height); }
  int XelImageSetPosition(XEL_IMAGE image, const POINT& pt, const tagLonLat& ll) override { return m_mock.XelImageSetPosition(image, pt, ll); }
  int XelImageSetCenter(XEL_IMAGE image, double lon, double lat) override { return m_mock.XelImageSetCenter(image, lon, lat); }
  int XelImageGetCenter(XEL_IMAGE image, double& lon, double& lat) override { return m_mock.XelImageGetCenter(image, lon, lat); }
  void XelImageSetScale(XEL_IMAGE image, double scale) override { m_mock.XelImageSetScale(image, scale); }
  // Setters and getters are independent on the mock. After XelImageSetScale(image, 2.0) this
  // returns 0.0 by default, not 2.0, so code under test that divides by the scale needs an action
  // here. The same holds for rotation, while centre, eye position and perspective leave their
  // reference outputs untouched.
  double XelImageGetScale(XEL_IMAGE image) override { return m_mock.XelImageGetScale(image); }
  void XelImageSetRotation(XEL_IMAGE image, double angle) override { m_mock.XelImageSetRotation(image, angle); }
  double XelImageGetRotation(XEL_IMAGE image) override { return m_mock.XelImageGetRotation(image); }
  int XelImageAdjustCenter(XEL_IMAGE image, int dx, int dy) override { return m_mock.XelImageAdjustCenter(image, dx, dy); }
  void XelImageAdjustScale(XEL_IMAGE image, double factor) override { m_mock.XelImageAdjustScale(image, factor); }
  void XelImageAdjustRotation(XEL_IMAGE image, double angle) override { m_mock.XelImageAdjustRotation(image, angle); }
  void XelImageCenterMap(XEL_IMAGE image) override { m_mock.XelImageCenterMap(image); }
  // One engine name with three parameter lists becomes three mock methods, ending in Id, Box and
  // Ada, so each way of fitting can be expected separately.
  int XelImageRescaleAndTranslateToFitId(XEL_IMAGE image, _XEL_FEATURE_ID* id, int a, double b, int c) override { return m_mock.XelImageRescaleAndTranslateToFitId(image, id, a, b, c); }
  int XelImageRescaleAndTranslateToFitBox(XEL_IMAGE image, double a, double b, double c, double d, double e, int f) override { return m_mock.XelImageRescaleAndTranslateToFitBox(image, a, b, c, d, e, f); }
  int XelImageRescaleAndTranslateToFitAda(XEL_IMAGE image, unsigned long a, int b, int c) override { return m_mock.XelImageRescaleAndTranslateToFitAda(image, a, b, c); }
  void XelImageSetMaxSize(XEL_IMAGE image, unsigned short a, unsigned short b) override { m_mock.XelImageSetMaxSize(image, a, b); }
  unsigned short XelImageSetMaxLabelNum(XEL_IMAGE image, unsigned short n) override { return m_mock.XelImageSetMaxLabelNum(image, n); }
  int XelImageSetDrawPoint(XEL_IMAGE image, int on) override { return m_mock.XelImageSetDrawPoint(image, on); }
  int XelImageSetDrawLine(XEL_IMAGE image, int on) override { return m_mock.XelImageSetDrawLine(image, on); }
  int XelImageSetDrawArea(XEL_IMAGE image, int on) override { return m_mock.XelImageSetDrawArea(image, on); }
  int XelImageSetDrawLight(XEL_IMAGE image, int on) override { return m_mock.XelImageSetDrawLight(image, on); }
  int XelImageSetDrawAda(XEL_IMAGE image, int on) override { return m_mock.XelImageSetDrawAda(image, on); }
  void XelImageSetPageCode(XEL_IMAGE image, unsigned long code) override { m_mock.XelImageSetPageCode(image, code); }
  void XelImageSetEyePosition(XEL_IMAGE image, long x, long y, long z) override { m_mock.XelImageSetEyePosition(image, x, y, z); }
  int XelImageGetEyePosition(XEL_IMAGE image, long& x, long& y, long& z) override { return m_mock.XelImageGetEyePosition(image, x, y, z); }
  void XelImageSetPerspective(XEL_IMAGE image, double a, long b, long c) override { m_mock.XelImageSetPerspective(image, a, b, c); }
  int XelImageGetPerspective(XEL_IMAGE image, double& a, long& b, long& c) override { return m_mock.XelImageGetPerspective(image, a, b, c); }
  int XelImagePolyline(XEL_IMAGE image, tagLonLat* points, int a, int b, unsigned long c, int d) override { return m_mock.XelImagePolyline(image, points, a, b, c, d); }
  int XelImagePolygon(XEL_IMAGE image, tagLonLat* points, int a, int b, unsigned long c, unsigned long d) override { return m_mock.XelImagePolygon(image, points, a, b, c, d); }
  int XelImageNearest(XEL_IMAGE image, const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids, unsigned short b) override { return m_mock.XelImageNearest(image, pt, a, ids, b); }
  // The callback is only passed on and is never run here. To exercise drawing code, a test has to
  // save the callback and param from the mock call and invoke them itself.
  void XelImageSetExternalDrawOverlay(XEL_IMAGE image, XEL_OVERLAY_CALLBACK callback, void* param) override { m_mock.XelImageSetExternalDrawOverlay(image, callback, param); }

 private:
  // Not owned. The mock owns the adapter and deletes it in its own destructor, so the reference
  // stays valid for the adapter's whole life.
  MockEngine& m_mock;
};

}  // namespace

// Builds the adapter first, since it needs only the address of this mock, then sets the defaults
// and installs it last. Creating a second mock replaces the first as the installed probe; installs
// don't stack.
MockEngine::MockEngine() : m_adapter(new MockAdapter(*this)) {
  using ::testing::_;
  using ::testing::Invoke;
  // ON_CALL only says what to answer and sets no expectation, so a test is free not to create
  // anything. An ON_CALL set later by a test takes precedence over this one, and an EXPECT_CALL
  // without an action of its own falls back to it. Without this default the call would return
  // null, which callers could take for a failed creation.
  ON_CALL(*this, XelFilesCreate()).WillByDefault(Invoke([] { return NewHandle<XEL_FILES>(); }));
  // The underscore matches any files handle, null included, so a reader can be created on a mock
  // without first creating a files object.
  ON_CALL(*this, XelReaderCreate(_)).WillByDefault(Invoke([](XEL_FILES) {
    return NewHandle<XEL_READER>();
  }));
  ON_CALL(*this, XelRoamCreate(_)).WillByDefault(Invoke([](XEL_FILES) {
    return NewHandle<XEL_ROAM>();
  }));
  // Both parents are ignored, so each call gives a new geocode handle even when it is repeated
  // with the same reader and roam.
  ON_CALL(*this, XelGeoCreate(_, _)).WillByDefault(Invoke([](XEL_READER, XEL_ROAM) {
    return NewHandle<XEL_GEOCODE>();
  }));
  // The requested bit depth and option don't influence the result; a test that cares about them
  // has to match them in its own expectation.
  ON_CALL(*this, XelImageCreate(_, _, _)).WillByDefault(Invoke([](XEL_READER, unsigned short, int) {
    return NewHandle<XEL_IMAGE>();
  }));
  // Installing comes after the defaults, so no engine call can reach this mock before its creating
  // functions are able to answer.
  ProbeInstall(m_adapter);
}

// Objects that release engine handles in their destructors should be gone before the mock is.
// Calls made later, with no other probe installed, go to the fallback probe and aren't seen by any
// mock.
MockEngine::~MockEngine() {
  // Uninstalls only its own adapter. If mock A was created and then mock B, destroying A leaves B
  // installed; destroying B then leaves no probe at all and doesn't bring A back.
  if (ProbeInstalled() == m_adapter) ProbeInstall(nullptr);
  // Deleting comes after the uninstall, so the installed pointer never refers to a deleted
  // adapter.
  delete m_adapter;
}
