// Access to the process-wide map service, and the stand-in service given while the
// real one cannot be allocated.
#include "MapService/CMapCreate.h"

#include "MapService/CMapServiceImpl.h"

namespace Velmor {

namespace {

// Answers every operation with failure (0, -1, -1.0 or null), draws nothing and calls
// no engine function. Outputs of operations that report failure are left alone; the
// view size and bound read as 0.
class CUnavailableMapService final : public CMapService {
 public:
  XEL_IMAGE GetImage() override { return nullptr; }
  int Create(const char*, const char*, HDC) override { return 0; }
  void DrawMap(unsigned short) override {}
  int DrawToDC(HDC, int, int, int, int, unsigned short) override { return 0; }
  int CopyToDC(HDC, int, int) override { return 0; }
  int Polyline(tagLonLat*, int, int, unsigned long, int) override { return 0; }
  int Polygon(tagLonLat*, int, int, unsigned long, unsigned long) override { return 0; }
  int SetSize(const RECT&) override { return 0; }
  int SetSize(unsigned short, unsigned short, int, int) override { return 0; }
  int AdjustSize(unsigned short, unsigned short, int, int) override { return 0; }
  void SetMaxSize(int, int) override {}
  unsigned short SetMaxLabelNum(int) override { return 0; }
  int SetOffset(int, int) override { return 0; }
  int SetCenter(const tagLonLat&) override { return 0; }
  int SetCenter(double, double) override { return 0; }
  int GetCenter(tagLonLat&) override { return 0; }
  int GetCenter(double&, double&) override { return 0; }
  int SetPosition(const POINT&, const tagLonLat&) override { return 0; }
  void SetScale(double) override {}
  double GetScale() override { return -1.0; }
  void SetRotation(double) override {}
  double GetRotation() override { return -1.0; }
  void CenterMap() override {}
  int AdjustCenter(int, int) override { return 0; }
  void AdjustScale(double) override {}
  void AdjustRotation(double) override {}
  int LL2XY(const tagLonLat*, int, POINT*&, unsigned short) override { return 0; }
  int LL2XY(const tagLonLat&, POINT&) override { return 0; }
  int XY2LL(const POINT*, int, tagLonLat*&, unsigned short) override { return 0; }
  int XY2LL(const POINT&, tagLonLat&) override { return 0; }
  int Nearest(const POINT&, unsigned short, _XEL_FEATURE_ID*, unsigned short) override { return 0; }
  int RescaleAndTranslateToFit(unsigned long, int, int) override { return 0; }
  int RescaleAndTranslateToFit(double, double, double, double, double, unsigned char) override {
    return 0;
  }
  int RescaleAndTranslateToFit(_XEL_FEATURE_ID*, int, double, unsigned char) override { return 0; }
  void GetViewBound(tagLonLat& first, tagLonLat& second) override {
    first = tagLonLat{0.0, 0.0};
    second = tagLonLat{0.0, 0.0};
  }
  void GetSize(int& width, int& height) override {
    width = 0;
    height = 0;
  }
  void Set3DMode(int) override {}
  int Get3DMode() override { return 0; }
  int GetConfigId() override { return -1; }
  int SwitchConfig(int, const char*, const char*) override { return 0; }
  void SetDirty() override {}
  int IsDirty() override { return 0; }
  int SetDrawPoint(int) override { return 0; }
  int SetDrawLine(int) override { return 0; }
  int SetDrawArea(int) override { return 0; }
  int SetDrawLight(int) override { return 0; }
  int SetDrawAda(int) override { return 0; }
  void SetPageCode(unsigned long) override {}
  void SetEyePosition(long, long, long) override {}
  int GetEyePosition(long&, long&, long&) override { return 0; }
  void SetPerspective(double, long, long) override {}
  int GetPerspective(double&, long&, long&) override { return 0; }
  int GetMap(const BITMAPINFO*&, void*&) override { return 0; }
  int GetLevelByScale(double) override { return -1; }
  double GetScaleByLevel(int) override { return -1.0; }
  void SetOverlay(CMapOverlay*) override {}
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
  if (service == nullptr) return UnavailableService();
  return *service;
}

CMapCreate& CMapCreate::operator=(const CMapCreate& /*other*/) { return *this; }

}  // namespace Velmor
