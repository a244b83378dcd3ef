// GoogleMock probe for tests: one mock method per engine function. Creating functions
// hand out distinct handles unless a test says otherwise.
#ifndef QX_PROBE_MOCK_ENGINE_H
#define QX_PROBE_MOCK_ENGINE_H

#include <gmock/gmock.h>

#include "EngineProbe.h"

// The mock methods are not virtual: an adapter compiled once (MockEngine.cpp) is the
// probe that the engine functions call, and it forwards to them. Test files then compile
// only the expectations they use, not all of the engine's functions.
class MockEngine {
 public:
  // Installs itself as the probe for its lifetime.
  MockEngine();
  // This ends the span in which the engine functions reach this mock, so the mock has to outlive
  // the engine objects whose release calls a test expects to see. GoogleMock checks the
  // expectations as the mock methods are destroyed, which happens after this body has run. The
  // destructor is not virtual, so a NiceMock or StrictMock wrapper must not be deleted through a
  // MockEngine pointer.
  ~MockEngine();
  // A copy would hold the same m_adapter, although that adapter forwards to one mock only.
  // Deleting the copy operations also leaves the class without move operations, so a mock stays at
  // the address where it was built.
  MockEngine(const MockEngine&) = delete;
  MockEngine& operator=(const MockEngine&) = delete;

  // A handle value of type H that no other call has handed out.
  template <typename H>
  static H NewHandle() {
    // The cast from void* compiles only if H is a pointer type. H cannot be deduced, so callers
    // name it, as in NewHandle<XEL_FILES>().
    return static_cast<H>(ProbeNewHandle());
  }

  // XEL_Config
  MOCK_METHOD(int, XelCfgConfigFilesHandle, (const char*, XEL_FILES, const char*));
  // None of these methods is marked override, because there is no virtual base method here. The
  // compiler therefore does not compare them with EngineProbe, and a signature changed there must
  // be changed here and in the adapter too. For the const char* arguments, a bare string in an
  // expectation compares addresses; StrEq compares the text.
  MOCK_METHOD(int, XelCfgConfigRoamHandle, (const char*, XEL_ROAM, const char*));
  MOCK_METHOD(int, XelCfgConfigGeoHandle, (const char*, XEL_GEOCODE));
  MOCK_METHOD(int, XelCfgConfigImageHandle, (const char*, XEL_IMAGE, const char*));

  // XEL_Files
  MOCK_METHOD(XEL_FILES, XelFilesCreate, ());
  MOCK_METHOD(void, XelFilesDestroy, (XEL_FILES));
  // Without an action, GoogleMock returns 0 for an int method, which is also the failure value in
  // EngineProbe. A test that needs success has to say so, unless a default has been set for the
  // method.
  MOCK_METHOD(int, XelFilesOpen, (XEL_FILES, const char*, int));
  MOCK_METHOD(void, XelFilesCloseFile, (XEL_FILES, int));
  MOCK_METHOD(void, XelFilesCloseAll, (XEL_FILES));
  // Results come back through the references, so an action sets them with SetArgReferee<1> and
  // SetArgReferee<2>; index 0 is the handle.
  MOCK_METHOD(int, XelFilesGetBound, (XEL_FILES, tagLonLat&, tagLonLat&));
  // The separate name keeps this form apart from the tagLonLat one, so an expectation with plain
  // wildcards is not ambiguous.
  MOCK_METHOD(int, XelFilesGetBoundBin, (XEL_FILES, _Bin_LonLat&, _Bin_LonLat&));
  MOCK_METHOD(void, XelFilesSetBufferSize, (XEL_FILES, int, int));

  // XEL_Read
  MOCK_METHOD(XEL_READER, XelReaderCreate, (XEL_FILES));
  MOCK_METHOD(void, XelReaderDestroy, (XEL_READER));
  MOCK_METHOD(int, XelReaderRect, (XEL_READER, tagLonLat&, tagLonLat&));
  // Both corners are const here, so they are input only, while XelReaderRect takes them by plain
  // reference and an action can write to them.
  MOCK_METHOD(void, XelReaderRectLimit, (XEL_READER, const tagLonLat&, const tagLonLat&));
  MOCK_METHOD(void, XelReaderPriLimit, (XEL_READER, char, char));
  MOCK_METHOD(void, XelReaderCatLimit, (XEL_READER, char, const char*));
  MOCK_METHOD(void, XelReaderReset, (XEL_READER, const char*, int));
  // The three char buffers come without a size, so an action must write no more than the caller
  // has room for. The points argument (index 5) is a reference to a pointer: the action hands out
  // an address, and the array behind it must stay alive while the caller reads it. The id is index
  // 4 and the double index 6.
  MOCK_METHOD(int, XelReaderNextFeature, (XEL_READER, char* const, char* const, char* const, _XEL_FEATURE_ID&, tagLonLat*&, double&));
  MOCK_METHOD(int, XelReaderNextFeatureShort, (XEL_READER, char* const, char* const, char* const, _XEL_FEATURE_ID&, tagLonLat*&));
  // A series of results is scripted with one WillOnce per call. WillOnce clauses alone also fix
  // the call count: with two of them, a third call fails the test. A closing
  // WillRepeatedly(Return(0)) allows further calls.
  MOCK_METHOD(int, XelReaderNextAttr, (XEL_READER, char* const, char* const, char* const));
  // The ids go into the caller's array, whose size is the last argument. With a count of 5,
  // SetArrayArgument<3> may copy at most five.
  MOCK_METHOD(int, XelFeatureNearest, (XEL_READER, const tagLonLat&, double, _XEL_FEATURE_ID*, int));
  MOCK_METHOD(int, XelFeaturePoints, (XEL_READER, const _XEL_FEATURE_ID&, tagLonLat*&));
  MOCK_METHOD(int, XelFeatureOneAttr, (XEL_READER, const _XEL_FEATURE_ID&, int, char* const, char* const, char* const));
  MOCK_METHOD(void, XelReaderScanAllIDs, (XEL_READER));
  MOCK_METHOD(int, XelReaderNextID, (XEL_READER, _XEL_FEATURE_ID&));
  MOCK_METHOD(void, XelReaderReverseFeature, (XEL_READER, _XEL_FEATURE_ID&));
  MOCK_METHOD(int, XelReaderIsReverseFeature, (XEL_READER, const _XEL_FEATURE_ID&));
  // Expecting a particular id by value needs an operator== on _XEL_FEATURE_ID; without one, use a
  // matcher such as Field or Truly.
  MOCK_METHOD(int, XelReaderIsSameFeature, (XEL_READER, const _XEL_FEATURE_ID&, const _XEL_FEATURE_ID&));

  // XEL_Roam
  MOCK_METHOD(XEL_ROAM, XelRoamCreate, (XEL_FILES));
  MOCK_METHOD(void, XelRoamDestroy, (XEL_ROAM));
  MOCK_METHOD(unsigned long, XelRoamRootAda, (XEL_ROAM));
  MOCK_METHOD(unsigned long, XelRoamParentAda, (XEL_ROAM, unsigned long));
  MOCK_METHOD(unsigned long, XelRoamChildAda, (XEL_ROAM, unsigned long, const tagLonLat&));
  // There are two outputs to keep in step: the codes at index 2, limited by the capacity at index
  // 3, and the count at index 4. For three codes and a capacity of 8, use
  // SetArrayArgument<2>(codes, codes + 3) with SetArgReferee<4>(3) inside DoAll, and put Return
  // last.
  MOCK_METHOD(int, XelRoamChildrenAda, (XEL_ROAM, unsigned long, unsigned long*, unsigned short, unsigned short&));
  MOCK_METHOD(unsigned long, XelRoamRightAda, (XEL_ROAM, const tagLonLat&, const tagLonLat&));
  // Unlike XelRoamChildrenAda, this has no count output, so only the int result can tell the
  // caller how many codes were written.
  MOCK_METHOD(int, XelRoamGetAdaID, (XEL_ROAM, const char*, unsigned long* const, unsigned short, int));
  MOCK_METHOD(int, XelRoamAdaBound, (XEL_ROAM, unsigned long, tagLonLat&, tagLonLat&));
  MOCK_METHOD(int, XelRoamBound, (XEL_ROAM, tagLonLat&, tagLonLat&));
  MOCK_METHOD(int, XelRoamGetAdaAttr, (XEL_ROAM, unsigned long, unsigned long&, tagLonLat&, char* const));
  MOCK_METHOD(int, XelRoamRetrieveAdaRgn, (XEL_ROAM, unsigned long));
  MOCK_METHOD(int, XelRoamNextRgnPoints, (XEL_ROAM, tagLonLat*&));
  MOCK_METHOD(int, XelRoamNextRgn, (XEL_ROAM, unsigned long&, tagLonLat&, char* const, tagLonLat*&));
  MOCK_METHOD(int, XelRoamOpenCfg, (XEL_ROAM, const char*, int));
  // The area and the color are both unsigned long, so swapping them in an expectation still
  // compiles.
  MOCK_METHOD(int, XelRoamSetAdaColor, (XEL_ROAM, unsigned long, unsigned long));

  // XEL_Geocode
  MOCK_METHOD(XEL_GEOCODE, XelGeoCreate, (XEL_READER, XEL_ROAM));
  MOCK_METHOD(void, XelGeoDestroy, (XEL_GEOCODE));
  MOCK_METHOD(void, XelGeoSetReader, (XEL_GEOCODE, XEL_READER));
  MOCK_METHOD(void, XelGeoSetRoam, (XEL_GEOCODE, XEL_ROAM));
  MOCK_METHOD(void, XelGeoStopDoing, (XEL_GEOCODE));
  MOCK_METHOD(void, XelGeoClear, (XEL_GEOCODE));
  MOCK_METHOD(int, XelGeoSetType, (XEL_GEOCODE, const char*, const char*, const char*, char, const char*));
  MOCK_METHOD(int, XelGeoGetTypeName, (XEL_GEOCODE, char));
  MOCK_METHOD(int, XelGeoNextTypeName, (XEL_GEOCODE, char*, int));
  MOCK_METHOD(int, XelGeoStartListObjectAda, (XEL_GEOCODE, char, const char*, unsigned long, const char*));
  MOCK_METHOD(int, XelGeoStartListObjectRect, (XEL_GEOCODE, char, const char*, const tagLonLat&, const tagLonLat&, const char*));
  // In each search family the Poly form takes one const char* fewer than the Ada and Rect forms,
  // so an expectation cannot be copied between them unchanged. Matching the two array arguments by
  // value compares only their addresses; checking the points takes a custom matcher or action that
  // walks the arrays.
  MOCK_METHOD(int, XelGeoStartListObjectPoly, (XEL_GEOCODE, char, const char*, tagLonLat* const* const, int* const, int));
  // The buffer at index 1 holds as many chars as index 2 says, including the terminating zero: a
  // size of 16 leaves room for 15 characters.
  MOCK_METHOD(int, XelGeoNextListObject, (XEL_GEOCODE, char*, int, tagLonLat&, _XEL_FEATURE_ID&));
  MOCK_METHOD(int, XelGeoStartFuzzySearchAda, (XEL_GEOCODE, char, const char*, unsigned long, const char*, const char*));
  MOCK_METHOD(int, XelGeoStartFuzzySearchRect, (XEL_GEOCODE, char, const char*, const tagLonLat&, const tagLonLat&, const char*, const char*));
  MOCK_METHOD(int, XelGeoStartFuzzySearchPoly, (XEL_GEOCODE, char, const char*, tagLonLat* const* const, int* const, int, const char*));
  MOCK_METHOD(int, XelGeoNextFuzzyName, (XEL_GEOCODE, char*, int, tagLonLat&, _XEL_FEATURE_ID&));
  MOCK_METHOD(int, XelGeoStartPrefixMatchAda, (XEL_GEOCODE, char, const char*, unsigned long, const char*, const char*));
  MOCK_METHOD(int, XelGeoStartPrefixMatchRect, (XEL_GEOCODE, char, const char*, const tagLonLat&, const tagLonLat&, const char*, const char*));
  MOCK_METHOD(int, XelGeoStartPrefixMatchPoly, (XEL_GEOCODE, char, const char*, tagLonLat* const* const, int* const, int, const char*));
  MOCK_METHOD(int, XelGeoNextPrefixName, (XEL_GEOCODE, char*, int, tagLonLat&, _XEL_FEATURE_ID&));
  MOCK_METHOD(int, XelGeoObjectPositionId, (XEL_GEOCODE, const _XEL_FEATURE_ID&, tagLonLat&));
  // The output indexes shift with the scope: position and id are 5 and 6 here, 6 and 7 in the Rect
  // form, and 7 and 8 in the Poly form.
  MOCK_METHOD(int, XelGeoObjectPositionAda, (XEL_GEOCODE, char, const char*, unsigned long, const char*, tagLonLat&, _XEL_FEATURE_ID&, const char*));
  MOCK_METHOD(int, XelGeoObjectPositionRect, (XEL_GEOCODE, char, const char*, const tagLonLat&, const tagLonLat&, const char*, tagLonLat&, _XEL_FEATURE_ID&, const char*));
  MOCK_METHOD(int, XelGeoObjectPositionPoly, (XEL_GEOCODE, char, const char*, tagLonLat* const* const, int* const, int, const char*, tagLonLat&, _XEL_FEATURE_ID&));
  MOCK_METHOD(int, XelGeoListCrossAda, (XEL_GEOCODE, const char*, unsigned long, const char*, const char*));
  MOCK_METHOD(int, XelGeoListCrossRect, (XEL_GEOCODE, const char*, const tagLonLat&, const tagLonLat&, const char*, const char*));
  MOCK_METHOD(int, XelGeoListCrossPoly, (XEL_GEOCODE, const char*, tagLonLat* const* const, int* const, int, const char*));
  MOCK_METHOD(int, XelGeoNextCross, (XEL_GEOCODE, char*, int, tagLonLat&));
  // The position is index 5 here, 6 in the Rect form and 7 in the Poly form. The street number
  // functions below follow the same indexes.
  MOCK_METHOD(int, XelGeoCrossPositionAda, (XEL_GEOCODE, const char*, unsigned long, const char*, const char*, tagLonLat&, const char*));
  MOCK_METHOD(int, XelGeoCrossPositionRect, (XEL_GEOCODE, const char*, const tagLonLat&, const tagLonLat&, const char*, const char*, tagLonLat&, const char*));
  MOCK_METHOD(int, XelGeoCrossPositionPoly, (XEL_GEOCODE, const char*, tagLonLat* const* const, int* const, int, const char*, const char*, tagLonLat&));
  MOCK_METHOD(int, XelGeoStreetNumPositionAda, (XEL_GEOCODE, const char*, unsigned long, const char*, int, tagLonLat&, const char*));
  MOCK_METHOD(int, XelGeoStreetNumPositionRect, (XEL_GEOCODE, const char*, const tagLonLat&, const tagLonLat&, const char*, int, tagLonLat&, const char*));
  MOCK_METHOD(int, XelGeoStreetNumPositionPoly, (XEL_GEOCODE, const char*, tagLonLat* const* const, int* const, int, const char*, int, tagLonLat&));
  MOCK_METHOD(int, XelGeoListStreetNumRangeAda, (XEL_GEOCODE, const char*, unsigned long, const char*, const char*));
  MOCK_METHOD(int, XelGeoListStreetNumRangeRect, (XEL_GEOCODE, const char*, const tagLonLat&, const tagLonLat&, const char*, const char*));
  MOCK_METHOD(int, XelGeoListStreetNumRangePoly, (XEL_GEOCODE, const char*, tagLonLat* const* const, int* const, int, const char*));
  MOCK_METHOD(int, XelGeoNextStreetNumRange, (XEL_GEOCODE, unsigned long&, unsigned long&, unsigned long&, unsigned long&));

  // XEL_Image
  MOCK_METHOD(XEL_IMAGE, XelImageCreate, (XEL_READER, unsigned short, int));
  MOCK_METHOD(void, XelImageDestroy, (XEL_IMAGE));
  MOCK_METHOD(int, XelImageInit, (XEL_IMAGE, void*));
  MOCK_METHOD(void, XelImageSetRoam, (XEL_IMAGE, XEL_ROAM));
  MOCK_METHOD(XEL_ROAM, XelImageRoam, (XEL_IMAGE));
  MOCK_METHOD(int, XelImageGetDrawSwitch, (XEL_IMAGE, tagDrawSwicth*&));
  MOCK_METHOD(void, XelImageDrawMap, (XEL_IMAGE, unsigned short));
  // Both outputs are pointers set by the action, so the bitmap header and the pixels must belong
  // to the test and outlive the caller's use of them.
  MOCK_METHOD(int, XelImageGetMap, (XEL_IMAGE, const BITMAPINFO*&, void*&));
  MOCK_METHOD(int, XelImageLL2XY, (XEL_IMAGE, const tagLonLat&, POINT&));
  // This mirrors XelImageLL2XY: the input is const at index 1 and the output is index 2. POINT has
  // no operator== of its own, so match it by member, for example with Field(&POINT::x, 10).
  MOCK_METHOD(int, XelImageXY2LL, (XEL_IMAGE, const POINT&, tagLonLat&));
  MOCK_METHOD(int, XelImageSetSize, (XEL_IMAGE, unsigned short, unsigned short));
  MOCK_METHOD(int, XelImageAdjustSize, (XEL_IMAGE, unsigned short, unsigned short));
  MOCK_METHOD(int, XelImageSetPosition, (XEL_IMAGE, const POINT&, const tagLonLat&));
  // Longitude comes before latitude. A plain number in an expectation is compared exactly, so
  // computed values need DoubleEq or DoubleNear.
  MOCK_METHOD(int, XelImageSetCenter, (XEL_IMAGE, double, double));
  MOCK_METHOD(int, XelImageGetCenter, (XEL_IMAGE, double&, double&));
  MOCK_METHOD(void, XelImageSetScale, (XEL_IMAGE, double));
  // The built-in default is 0.0, so a test of code that divides by the scale should set a return
  // value.
  MOCK_METHOD(double, XelImageGetScale, (XEL_IMAGE));
  MOCK_METHOD(void, XelImageSetRotation, (XEL_IMAGE, double));
  MOCK_METHOD(double, XelImageGetRotation, (XEL_IMAGE));
  MOCK_METHOD(int, XelImageAdjustCenter, (XEL_IMAGE, int, int));
  MOCK_METHOD(void, XelImageAdjustScale, (XEL_IMAGE, double));
  MOCK_METHOD(void, XelImageAdjustRotation, (XEL_IMAGE, double));
  MOCK_METHOD(void, XelImageCenterMap, (XEL_IMAGE));
  MOCK_METHOD(int, XelImageRescaleAndTranslateToFitId, (XEL_IMAGE, _XEL_FEATURE_ID*, int, double, int));
  MOCK_METHOD(int, XelImageRescaleAndTranslateToFitBox, (XEL_IMAGE, double, double, double, double, double, int));
  MOCK_METHOD(int, XelImageRescaleAndTranslateToFitAda, (XEL_IMAGE, unsigned long, int, int));
  MOCK_METHOD(void, XelImageSetMaxSize, (XEL_IMAGE, unsigned short, unsigned short));
  MOCK_METHOD(unsigned short, XelImageSetMaxLabelNum, (XEL_IMAGE, unsigned short));
  MOCK_METHOD(int, XelImageSetDrawPoint, (XEL_IMAGE, int));
  MOCK_METHOD(int, XelImageSetDrawLine, (XEL_IMAGE, int));
  MOCK_METHOD(int, XelImageSetDrawArea, (XEL_IMAGE, int));
  MOCK_METHOD(int, XelImageSetDrawLight, (XEL_IMAGE, int));
  MOCK_METHOD(int, XelImageSetDrawAda, (XEL_IMAGE, int));
  MOCK_METHOD(void, XelImageSetPageCode, (XEL_IMAGE, unsigned long));
  MOCK_METHOD(void, XelImageSetEyePosition, (XEL_IMAGE, long, long, long));
  MOCK_METHOD(int, XelImageGetEyePosition, (XEL_IMAGE, long&, long&, long&));
  MOCK_METHOD(void, XelImageSetPerspective, (XEL_IMAGE, double, long, long));
  MOCK_METHOD(int, XelImageGetPerspective, (XEL_IMAGE, double&, long&, long&));
  MOCK_METHOD(int, XelImagePolyline, (XEL_IMAGE, tagLonLat*, int, int, unsigned long, int));
  // The last argument is an unsigned long here but an int in XelImagePolyline, and the two convert
  // silently.
  MOCK_METHOD(int, XelImagePolygon, (XEL_IMAGE, tagLonLat*, int, int, unsigned long, unsigned long));
  MOCK_METHOD(int, XelImageNearest, (XEL_IMAGE, const POINT&, unsigned short, _XEL_FEATURE_ID*, unsigned short));
  // To exercise an overlay, a test can keep the callback and its parameter with SaveArg<1> and
  // SaveArg<2>, then call the callback itself.
  MOCK_METHOD(void, XelImageSetExternalDrawOverlay, (XEL_IMAGE, XEL_OVERLAY_CALLBACK, void*));

 private:
  // Holding the adapter by its base type keeps its class out of this header, so test files do not
  // compile it. The raw pointer releases nothing by itself; deleting through it is well defined
  // because EngineProbe has a virtual destructor.
  EngineProbe* m_adapter;  // the installed probe that forwards to this mock
};

#endif  // QX_PROBE_MOCK_ENGINE_H
