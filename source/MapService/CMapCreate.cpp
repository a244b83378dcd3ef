// Access to the process-wide map service, and the stand-in service given while the
// real one cannot be allocated.
#include "MapService/CMapCreate.h"

#include <cstddef>

#include "MapService/CMapServiceImpl.h"

namespace Velmor {

namespace {

// Answers every operation with failure (0, -1, -1.0 or null), draws nothing and calls
// no engine function. Outputs of operations that report failure are left alone; the
// view size and bound read as 0.
class CUnavailableMapService : public CMapService {
 public:
  XEL_IMAGE GetImage() { return NULL; }
  int Create(const char*, const char*, HDC) { return 0; }
  void DrawMap(unsigned short) {}
  int DrawToDC(HDC, int, int, int, int, unsigned short) { return 0; }
  int CopyToDC(HDC, int, int) { return 0; }
  int Polyline(tagLonLat*, int, int, unsigned long, int) { return 0; }
  int Polygon(tagLonLat*, int, int, unsigned long, unsigned long) { return 0; }
  int SetSize(const RECT&) { return 0; }
  int SetSize(unsigned short, unsigned short, int, int) { return 0; }
  int AdjustSize(unsigned short, unsigned short, int, int) { return 0; }
  void SetMaxSize(int, int) {}
  unsigned short SetMaxLabelNum(int) { return 0; }
  int SetOffset(int, int) { return 0; }
  int SetCenter(const tagLonLat&) { return 0; }
  int SetCenter(double, double) { return 0; }
  int GetCenter(tagLonLat&) { return 0; }
  int GetCenter(double&, double&) { return 0; }
  int SetPosition(const POINT&, const tagLonLat&) { return 0; }
  void SetScale(double) {}
  double GetScale() { return -1.0; }
  void SetRotation(double) {}
  double GetRotation() { return -1.0; }
  void CenterMap() {}
  int AdjustCenter(int, int) { return 0; }
  void AdjustScale(double) {}
  void AdjustRotation(double) {}
  int LL2XY(const tagLonLat*, int, POINT*&, unsigned short) { return 0; }
  int LL2XY(const tagLonLat&, POINT&) { return 0; }
  int XY2LL(const POINT*, int, tagLonLat*&, unsigned short) { return 0; }
  int XY2LL(const POINT&, tagLonLat&) { return 0; }
  int Nearest(const POINT&, unsigned short, _XEL_FEATURE_ID*, unsigned short) { return 0; }
  int RescaleAndTranslateToFit(unsigned long, int, int) { return 0; }
  int RescaleAndTranslateToFit(double, double, double, double, double, unsigned char) {
    return 0;
  }
  int RescaleAndTranslateToFit(_XEL_FEATURE_ID*, int, double, unsigned char) { return 0; }
  void GetViewBound(tagLonLat& first, tagLonLat& second) {
    const tagLonLat origin = {0.0, 0.0};
    first = origin;
    second = origin;
  }
  void GetSize(int& width, int& height) {
    width = 0;
    height = 0;
  }
  void Set3DMode(int) {}
  int Get3DMode() { return 0; }
  int GetConfigId() { return -1; }
  int SwitchConfig(int, const char*, const char*) { return 0; }
  void SetDirty() {}
  int IsDirty() { return 0; }
  int SetDrawPoint(int) { return 0; }
  int SetDrawLine(int) { return 0; }
  int SetDrawArea(int) { return 0; }
  int SetDrawLight(int) { return 0; }
  int SetDrawAda(int) { return 0; }
  void SetPageCode(unsigned long) {}
  void SetEyePosition(long, long, long) {}
  int GetEyePosition(long&, long&, long&) { return 0; }
  void SetPerspective(double, long, long) {}
  int GetPerspective(double&, long&, long&) { return 0; }
  int GetMap(const BITMAPINFO*&, void*&) { return 0; }
  int GetLevelByScale(double) { return -1; }
  double GetScaleByLevel(int) { return -1.0; }
  void SetOverlay(CMapOverlay*) {}
};

// Built on first use, never when the module loads; it holds nothing.
CMapService& UnavailableService() {
  static CUnavailableMapService service;
  return service;
}

}  // namespace

CMapService& CMapCreate::GetMapService(void* /*unused*/) {
  // The result is a reference and has no empty value: while the service cannot be
  // allocated the caller gets the stand-in, and the next call tries again.
  CMapServiceImpl* service = CMapServiceImpl::GetOrCreateInstance();
  if (service == NULL) return UnavailableService();
  return *service;
}

CMapCreate& CMapCreate::operator=(const CMapCreate& /*other*/) { return *this; }

}  // namespace Velmor
