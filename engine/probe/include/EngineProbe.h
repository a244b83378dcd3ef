// The probe engine's interface: every engine function, forwarded to the probe that a
// test installs. Without a probe, every function gives its failure value.
#ifndef QX_PROBE_ENGINE_PROBE_H
#define QX_PROBE_ENGINE_PROBE_H

#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Geocode.h"
#include "MapData/XEL_Image.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"

// One virtual operation per engine function, named after it; overloads carry a suffix
// that names their form (Ada, Rect and Poly for the three search scopes). Each default
// gives the function's failure value: a null handle, 0 or nothing.
class EngineProbe {
 public:
  virtual ~EngineProbe() = default;

  // XEL_Config
  virtual int XelCfgConfigFilesHandle(const char* /*cfgFile*/, XEL_FILES /*files*/, const char* /*dataDir*/) { return 0; }
  virtual int XelCfgConfigRoamHandle(const char* /*cfgFile*/, XEL_ROAM /*roam*/, const char* /*arg*/) { return 0; }
  virtual int XelCfgConfigGeoHandle(const char* /*cfgFile*/, XEL_GEOCODE /*geo*/) { return 0; }
  virtual int XelCfgConfigImageHandle(const char* /*cfgFile*/, XEL_IMAGE /*image*/, const char* /*arg*/) { return 0; }

  // XEL_Files
  virtual XEL_FILES XelFilesCreate() { return nullptr; }
  virtual void XelFilesDestroy(XEL_FILES /*files*/) {}
  virtual int XelFilesOpen(XEL_FILES /*files*/, const char* /*path*/, int /*option*/) { return 0; }
  virtual void XelFilesCloseFile(XEL_FILES /*files*/, int /*file*/) {}
  virtual void XelFilesCloseAll(XEL_FILES /*files*/) {}
  virtual int XelFilesGetBound(XEL_FILES /*files*/, tagLonLat& /*first*/, tagLonLat& /*second*/) { return 0; }
  virtual int XelFilesGetBoundBin(XEL_FILES /*files*/, _Bin_LonLat& /*first*/, _Bin_LonLat& /*second*/) { return 0; }
  virtual void XelFilesSetBufferSize(XEL_FILES /*files*/, int /*first*/, int /*second*/) {}

  // XEL_Read
  virtual XEL_READER XelReaderCreate(XEL_FILES /*files*/) { return nullptr; }
  virtual void XelReaderDestroy(XEL_READER /*reader*/) {}
  virtual int XelReaderRect(XEL_READER /*reader*/, tagLonLat& /*first*/, tagLonLat& /*second*/) { return 0; }
  virtual void XelReaderRectLimit(XEL_READER /*reader*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/) {}
  virtual void XelReaderPriLimit(XEL_READER /*reader*/, char /*low*/, char /*high*/) {}
  virtual void XelReaderCatLimit(XEL_READER /*reader*/, char /*kind*/, const char* /*text*/) {}
  virtual void XelReaderReset(XEL_READER /*reader*/, const char* /*text*/, int /*option*/) {}
  virtual int XelReaderNextFeature(XEL_READER /*reader*/, char* const /*text1*/, char* const /*text2*/, char* const /*text3*/, _XEL_FEATURE_ID& /*id*/, tagLonLat*& /*points*/, double& /*value*/) { return 0; }
  virtual int XelReaderNextFeatureShort(XEL_READER /*reader*/, char* const /*text1*/, char* const /*text2*/, char* const /*text3*/, _XEL_FEATURE_ID& /*id*/, tagLonLat*& /*points*/) { return 0; }
  virtual int XelReaderNextAttr(XEL_READER /*reader*/, char* const /*first*/, char* const /*name*/, char* const /*value*/) { return 0; }
  virtual int XelFeatureNearest(XEL_READER /*reader*/, const tagLonLat& /*position*/, double /*distance*/, _XEL_FEATURE_ID* /*ids*/, int /*count*/) { return 0; }
  virtual int XelFeaturePoints(XEL_READER /*reader*/, const _XEL_FEATURE_ID& /*id*/, tagLonLat*& /*points*/) { return 0; }
  virtual int XelFeatureOneAttr(XEL_READER /*reader*/, const _XEL_FEATURE_ID& /*id*/, int /*index*/, char* const /*first*/, char* const /*name*/, char* const /*value*/) { return 0; }
  virtual void XelReaderScanAllIDs(XEL_READER /*reader*/) {}
  virtual int XelReaderNextID(XEL_READER /*reader*/, _XEL_FEATURE_ID& /*id*/) { return 0; }
  virtual void XelReaderReverseFeature(XEL_READER /*reader*/, _XEL_FEATURE_ID& /*id*/) {}
  virtual int XelReaderIsReverseFeature(XEL_READER /*reader*/, const _XEL_FEATURE_ID& /*id*/) { return 0; }
  virtual int XelReaderIsSameFeature(XEL_READER /*reader*/, const _XEL_FEATURE_ID& /*a*/, const _XEL_FEATURE_ID& /*b*/) { return 0; }

  // XEL_Roam
  virtual XEL_ROAM XelRoamCreate(XEL_FILES /*files*/) { return nullptr; }
  virtual void XelRoamDestroy(XEL_ROAM /*roam*/) {}
  virtual unsigned long XelRoamRootAda(XEL_ROAM /*roam*/) { return 0; }
  virtual unsigned long XelRoamParentAda(XEL_ROAM /*roam*/, unsigned long /*area*/) { return 0; }
  virtual unsigned long XelRoamChildAda(XEL_ROAM /*roam*/, unsigned long /*area*/, const tagLonLat& /*position*/) { return 0; }
  virtual int XelRoamChildrenAda(XEL_ROAM /*roam*/, unsigned long /*area*/, unsigned long* /*codes*/, unsigned short /*capacity*/, unsigned short& /*count*/) { return 0; }
  virtual unsigned long XelRoamRightAda(XEL_ROAM /*roam*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/) { return 0; }
  virtual int XelRoamGetAdaID(XEL_ROAM /*roam*/, const char* /*text*/, unsigned long* const /*codes*/, unsigned short /*capacity*/, int /*option*/) { return 0; }
  virtual int XelRoamAdaBound(XEL_ROAM /*roam*/, unsigned long /*area*/, tagLonLat& /*first*/, tagLonLat& /*second*/) { return 0; }
  virtual int XelRoamBound(XEL_ROAM /*roam*/, tagLonLat& /*first*/, tagLonLat& /*second*/) { return 0; }
  virtual int XelRoamGetAdaAttr(XEL_ROAM /*roam*/, unsigned long /*area*/, unsigned long& /*number*/, tagLonLat& /*position*/, char* const /*text*/) { return 0; }
  virtual int XelRoamRetrieveAdaRgn(XEL_ROAM /*roam*/, unsigned long /*area*/) { return 0; }
  virtual int XelRoamNextRgnPoints(XEL_ROAM /*roam*/, tagLonLat*& /*points*/) { return 0; }
  virtual int XelRoamNextRgn(XEL_ROAM /*roam*/, unsigned long& /*number*/, tagLonLat& /*position*/, char* const /*text*/, tagLonLat*& /*points*/) { return 0; }
  virtual int XelRoamOpenCfg(XEL_ROAM /*roam*/, const char* /*path*/, int /*option*/) { return 0; }
  virtual int XelRoamSetAdaColor(XEL_ROAM /*roam*/, unsigned long /*area*/, unsigned long /*color*/) { return 0; }

  // XEL_Geocode
  virtual XEL_GEOCODE XelGeoCreate(XEL_READER /*reader*/, XEL_ROAM /*roam*/) { return nullptr; }
  virtual void XelGeoDestroy(XEL_GEOCODE /*geo*/) {}
  virtual void XelGeoSetReader(XEL_GEOCODE /*geo*/, XEL_READER /*reader*/) {}
  virtual void XelGeoSetRoam(XEL_GEOCODE /*geo*/, XEL_ROAM /*roam*/) {}
  virtual void XelGeoStopDoing(XEL_GEOCODE /*geo*/) {}
  virtual void XelGeoClear(XEL_GEOCODE /*geo*/) {}
  virtual int XelGeoSetType(XEL_GEOCODE /*geo*/, const char* /*a*/, const char* /*b*/, const char* /*c*/, char /*d*/, const char* /*e*/) { return 0; }
  virtual int XelGeoGetTypeName(XEL_GEOCODE /*geo*/, char /*kind*/) { return 0; }
  virtual int XelGeoNextTypeName(XEL_GEOCODE /*geo*/, char* /*buffer*/, int /*size*/) { return 0; }
  virtual int XelGeoStartListObjectAda(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, unsigned long /*area*/, const char* /*filter*/) { return 0; }
  virtual int XelGeoStartListObjectRect(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/, const char* /*filter*/) { return 0; }
  virtual int XelGeoStartListObjectPoly(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, tagLonLat* const* const /*polygons*/, int* const /*counts*/, int /*polygonCount*/) { return 0; }
  virtual int XelGeoNextListObject(XEL_GEOCODE /*geo*/, char* /*buffer*/, int /*size*/, tagLonLat& /*position*/, _XEL_FEATURE_ID& /*id*/) { return 0; }
  virtual int XelGeoStartFuzzySearchAda(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, unsigned long /*area*/, const char* /*a*/, const char* /*b*/) { return 0; }
  virtual int XelGeoStartFuzzySearchRect(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/, const char* /*a*/, const char* /*b*/) { return 0; }
  virtual int XelGeoStartFuzzySearchPoly(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, tagLonLat* const* const /*polygons*/, int* const /*counts*/, int /*polygonCount*/, const char* /*a*/) { return 0; }
  virtual int XelGeoNextFuzzyName(XEL_GEOCODE /*geo*/, char* /*buffer*/, int /*size*/, tagLonLat& /*position*/, _XEL_FEATURE_ID& /*id*/) { return 0; }
  virtual int XelGeoStartPrefixMatchAda(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, unsigned long /*area*/, const char* /*a*/, const char* /*b*/) { return 0; }
  virtual int XelGeoStartPrefixMatchRect(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/, const char* /*a*/, const char* /*b*/) { return 0; }
  virtual int XelGeoStartPrefixMatchPoly(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, tagLonLat* const* const /*polygons*/, int* const /*counts*/, int /*polygonCount*/, const char* /*a*/) { return 0; }
  virtual int XelGeoNextPrefixName(XEL_GEOCODE /*geo*/, char* /*buffer*/, int /*size*/, tagLonLat& /*position*/, _XEL_FEATURE_ID& /*id*/) { return 0; }
  virtual int XelGeoObjectPositionId(XEL_GEOCODE /*geo*/, const _XEL_FEATURE_ID& /*id*/, tagLonLat& /*position*/) { return 0; }
  virtual int XelGeoObjectPositionAda(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, unsigned long /*area*/, const char* /*a*/, tagLonLat& /*position*/, _XEL_FEATURE_ID& /*id*/, const char* /*b*/) { return 0; }
  virtual int XelGeoObjectPositionRect(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/, const char* /*a*/, tagLonLat& /*position*/, _XEL_FEATURE_ID& /*id*/, const char* /*b*/) { return 0; }
  virtual int XelGeoObjectPositionPoly(XEL_GEOCODE /*geo*/, char /*lead*/, const char* /*text*/, tagLonLat* const* const /*polygons*/, int* const /*counts*/, int /*polygonCount*/, const char* /*a*/, tagLonLat& /*position*/, _XEL_FEATURE_ID& /*id*/) { return 0; }
  virtual int XelGeoListCrossAda(XEL_GEOCODE /*geo*/, const char* /*street*/, unsigned long /*area*/, const char* /*a*/, const char* /*b*/) { return 0; }
  virtual int XelGeoListCrossRect(XEL_GEOCODE /*geo*/, const char* /*street*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/, const char* /*a*/, const char* /*b*/) { return 0; }
  virtual int XelGeoListCrossPoly(XEL_GEOCODE /*geo*/, const char* /*street*/, tagLonLat* const* const /*polygons*/, int* const /*counts*/, int /*polygonCount*/, const char* /*a*/) { return 0; }
  virtual int XelGeoNextCross(XEL_GEOCODE /*geo*/, char* /*buffer*/, int /*size*/, tagLonLat& /*position*/) { return 0; }
  virtual int XelGeoCrossPositionAda(XEL_GEOCODE /*geo*/, const char* /*street*/, unsigned long /*area*/, const char* /*a*/, const char* /*b*/, tagLonLat& /*position*/, const char* /*c*/) { return 0; }
  virtual int XelGeoCrossPositionRect(XEL_GEOCODE /*geo*/, const char* /*street*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/, const char* /*a*/, const char* /*b*/, tagLonLat& /*position*/, const char* /*c*/) { return 0; }
  virtual int XelGeoCrossPositionPoly(XEL_GEOCODE /*geo*/, const char* /*street*/, tagLonLat* const* const /*polygons*/, int* const /*counts*/, int /*polygonCount*/, const char* /*a*/, const char* /*b*/, tagLonLat& /*position*/) { return 0; }
  virtual int XelGeoStreetNumPositionAda(XEL_GEOCODE /*geo*/, const char* /*street*/, unsigned long /*area*/, const char* /*a*/, int /*number*/, tagLonLat& /*position*/, const char* /*b*/) { return 0; }
  virtual int XelGeoStreetNumPositionRect(XEL_GEOCODE /*geo*/, const char* /*street*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/, const char* /*a*/, int /*number*/, tagLonLat& /*position*/, const char* /*b*/) { return 0; }
  virtual int XelGeoStreetNumPositionPoly(XEL_GEOCODE /*geo*/, const char* /*street*/, tagLonLat* const* const /*polygons*/, int* const /*counts*/, int /*polygonCount*/, const char* /*a*/, int /*number*/, tagLonLat& /*position*/) { return 0; }
  virtual int XelGeoListStreetNumRangeAda(XEL_GEOCODE /*geo*/, const char* /*street*/, unsigned long /*area*/, const char* /*a*/, const char* /*b*/) { return 0; }
  virtual int XelGeoListStreetNumRangeRect(XEL_GEOCODE /*geo*/, const char* /*street*/, const tagLonLat& /*first*/, const tagLonLat& /*second*/, const char* /*a*/, const char* /*b*/) { return 0; }
  virtual int XelGeoListStreetNumRangePoly(XEL_GEOCODE /*geo*/, const char* /*street*/, tagLonLat* const* const /*polygons*/, int* const /*counts*/, int /*polygonCount*/, const char* /*a*/) { return 0; }
  virtual int XelGeoNextStreetNumRange(XEL_GEOCODE /*geo*/, unsigned long& /*a*/, unsigned long& /*b*/, unsigned long& /*c*/, unsigned long& /*d*/) { return 0; }

  // XEL_Image
  virtual XEL_IMAGE XelImageCreate(XEL_READER /*reader*/, unsigned short /*bitsPerPixel*/, int /*option*/) { return nullptr; }
  virtual void XelImageDestroy(XEL_IMAGE /*image*/) {}
  virtual int XelImageInit(XEL_IMAGE /*image*/, void* /*dc*/) { return 0; }
  virtual void XelImageSetRoam(XEL_IMAGE /*image*/, XEL_ROAM /*roam*/) {}
  virtual XEL_ROAM XelImageRoam(XEL_IMAGE /*image*/) { return nullptr; }
  virtual int XelImageGetDrawSwitch(XEL_IMAGE /*image*/, tagDrawSwicth*& /*table*/) { return 0; }
  virtual void XelImageDrawMap(XEL_IMAGE /*image*/, unsigned short /*option*/) {}
  virtual int XelImageGetMap(XEL_IMAGE /*image*/, const BITMAPINFO*& /*info*/, void*& /*bits*/) { return 0; }
  virtual int XelImageLL2XY(XEL_IMAGE /*image*/, const tagLonLat& /*ll*/, POINT& /*pt*/) { return 0; }
  virtual int XelImageXY2LL(XEL_IMAGE /*image*/, const POINT& /*pt*/, tagLonLat& /*ll*/) { return 0; }
  virtual int XelImageSetSize(XEL_IMAGE /*image*/, unsigned short /*width*/, unsigned short /*height*/) { return 0; }
  virtual int XelImageAdjustSize(XEL_IMAGE /*image*/, unsigned short /*width*/, unsigned short /*height*/) { return 0; }
  virtual int XelImageSetPosition(XEL_IMAGE /*image*/, const POINT& /*pt*/, const tagLonLat& /*ll*/) { return 0; }
  virtual int XelImageSetCenter(XEL_IMAGE /*image*/, double /*lon*/, double /*lat*/) { return 0; }
  virtual int XelImageGetCenter(XEL_IMAGE /*image*/, double& /*lon*/, double& /*lat*/) { return 0; }
  virtual void XelImageSetScale(XEL_IMAGE /*image*/, double /*scale*/) {}
  virtual double XelImageGetScale(XEL_IMAGE /*image*/) { return 0.0; }
  virtual void XelImageSetRotation(XEL_IMAGE /*image*/, double /*angle*/) {}
  virtual double XelImageGetRotation(XEL_IMAGE /*image*/) { return 0.0; }
  virtual int XelImageAdjustCenter(XEL_IMAGE /*image*/, int /*dx*/, int /*dy*/) { return 0; }
  virtual void XelImageAdjustScale(XEL_IMAGE /*image*/, double /*factor*/) {}
  virtual void XelImageAdjustRotation(XEL_IMAGE /*image*/, double /*angle*/) {}
  virtual void XelImageCenterMap(XEL_IMAGE /*image*/) {}
  virtual int XelImageRescaleAndTranslateToFitId(XEL_IMAGE /*image*/, _XEL_FEATURE_ID* /*id*/, int /*a*/, double /*b*/, int /*c*/) { return 0; }
  virtual int XelImageRescaleAndTranslateToFitBox(XEL_IMAGE /*image*/, double /*a*/, double /*b*/, double /*c*/, double /*d*/, double /*e*/, int /*f*/) { return 0; }
  virtual int XelImageRescaleAndTranslateToFitAda(XEL_IMAGE /*image*/, unsigned long /*a*/, int /*b*/, int /*c*/) { return 0; }
  virtual void XelImageSetMaxSize(XEL_IMAGE /*image*/, unsigned short /*a*/, unsigned short /*b*/) {}
  virtual unsigned short XelImageSetMaxLabelNum(XEL_IMAGE /*image*/, unsigned short /*n*/) { return 0; }
  virtual int XelImageSetDrawPoint(XEL_IMAGE /*image*/, int /*on*/) { return 0; }
  virtual int XelImageSetDrawLine(XEL_IMAGE /*image*/, int /*on*/) { return 0; }
  virtual int XelImageSetDrawArea(XEL_IMAGE /*image*/, int /*on*/) { return 0; }
  virtual int XelImageSetDrawLight(XEL_IMAGE /*image*/, int /*on*/) { return 0; }
  virtual int XelImageSetDrawAda(XEL_IMAGE /*image*/, int /*on*/) { return 0; }
  virtual void XelImageSetPageCode(XEL_IMAGE /*image*/, unsigned long /*code*/) {}
  virtual void XelImageSetEyePosition(XEL_IMAGE /*image*/, long /*x*/, long /*y*/, long /*z*/) {}
  virtual int XelImageGetEyePosition(XEL_IMAGE /*image*/, long& /*x*/, long& /*y*/, long& /*z*/) { return 0; }
  virtual void XelImageSetPerspective(XEL_IMAGE /*image*/, double /*a*/, long /*b*/, long /*c*/) {}
  virtual int XelImageGetPerspective(XEL_IMAGE /*image*/, double& /*a*/, long& /*b*/, long& /*c*/) { return 0; }
  virtual int XelImagePolyline(XEL_IMAGE /*image*/, tagLonLat* /*points*/, int /*a*/, int /*b*/, unsigned long /*c*/, int /*d*/) { return 0; }
  virtual int XelImagePolygon(XEL_IMAGE /*image*/, tagLonLat* /*points*/, int /*a*/, int /*b*/, unsigned long /*c*/, unsigned long /*d*/) { return 0; }
  virtual int XelImageNearest(XEL_IMAGE /*image*/, const POINT& /*pt*/, unsigned short /*a*/, _XEL_FEATURE_ID* /*ids*/, unsigned short /*b*/) { return 0; }
  virtual void XelImageSetExternalDrawOverlay(XEL_IMAGE /*image*/, XEL_OVERLAY_CALLBACK /*callback*/, void* /*param*/) {}
};

// Installs the probe that every engine function forwards to; null removes it.
void ProbeInstall(EngineProbe* probe);
// The installed probe, or null.
EngineProbe* ProbeInstalled();

// A handle value that no other call has handed out, for creating functions.
void* ProbeNewHandle();

// Engine objects created and not yet released, counted over all engine libraries.
int ProbeLiveObjects();
// Release calls for a handle that was not live (a second release, or a foreign handle).
int ProbeBadReleases();
// Forgets every live object and bad release, for a fresh start.
void ProbeResetCounts();

#endif  // QX_PROBE_ENGINE_PROBE_H
