// The map service's implementation: a drawing object, the application's overlay, and
// the process-wide instance.
#ifndef QX_MAPDATA_MAPSERVICE_CMAPSERVICEIMPL_H
#define QX_MAPDATA_MAPSERVICE_CMAPSERVICEIMPL_H

#include "MapService/CMapService.h"
#include "MapService/MapDraw/CMapDraw.h"

namespace Velmor {

// Forwards to the drawing object and turns its results into 1 or 0 where the interface
// says so; creation on the map data center, configuration switches, the view bound and
// the overlay are its own.
class CMapServiceImpl : public CMapService {
 public:
  CMapServiceImpl();
  ~CMapServiceImpl() override;
  CMapServiceImpl(const CMapServiceImpl&) = delete;
  CMapServiceImpl& operator=(const CMapServiceImpl&) = delete;

  // The process-wide instance; null until GetOrCreateInstance made it.
  static CMapServiceImpl* Instance();
  // The process-wide instance, made on the first call; null when it cannot be
  // allocated, and a later call tries again.
  static CMapServiceImpl* GetOrCreateInstance();

  // Calls the overlay's Draw with `param`, if an overlay is set.
  void DrawOverlay(void* param);

  XEL_IMAGE GetImage() override;
  int Create(const char* cfgFile, const char* cfgArg, HDC dc) override;
  void DrawMap(unsigned short option) override;
  int DrawToDC(HDC dc, int x, int y, int width, int height, unsigned short option) override;
  int CopyToDC(HDC dc, int x, int y) override;
  int Polyline(tagLonLat* points, int a, int b, unsigned long c, int d) override;
  int Polygon(tagLonLat* points, int a, int b, unsigned long c, unsigned long d) override;
  int SetSize(const RECT& rc) override;
  int SetSize(unsigned short width, unsigned short height, int x, int y) override;
  int AdjustSize(unsigned short width, unsigned short height, int x, int y) override;
  void SetMaxSize(int a, int b) override;
  unsigned short SetMaxLabelNum(int n) override;
  int SetOffset(int x, int y) override;
  int SetCenter(const tagLonLat& ll) override;
  int SetCenter(double lon, double lat) override;
  int GetCenter(tagLonLat& ll) override;
  int GetCenter(double& lon, double& lat) override;
  int SetPosition(const POINT& pt, const tagLonLat& ll) override;
  void SetScale(double scale) override;
  double GetScale() override;
  void SetRotation(double angle) override;
  double GetRotation() override;
  void CenterMap() override;
  int AdjustCenter(int dx, int dy) override;
  void AdjustScale(double factor) override;
  void AdjustRotation(double angle) override;
  int LL2XY(const tagLonLat* lls, int count, POINT*& pts, unsigned short capacity) override;
  int LL2XY(const tagLonLat& ll, POINT& pt) override;
  int XY2LL(const POINT* pts, int count, tagLonLat*& lls, unsigned short capacity) override;
  int XY2LL(const POINT& pt, tagLonLat& ll) override;
  int Nearest(const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids, unsigned short b) override;
  int RescaleAndTranslateToFit(unsigned long a, int b, int c) override;
  int RescaleAndTranslateToFit(double a, double b, double c, double d, double e,
                               unsigned char flag) override;
  int RescaleAndTranslateToFit(_XEL_FEATURE_ID* id, int a, double b, unsigned char flag) override;
  void GetViewBound(tagLonLat& first, tagLonLat& second) override;
  void GetSize(int& width, int& height) override;
  void Set3DMode(int on) override;
  int Get3DMode() override;
  int GetConfigId() override;
  int SwitchConfig(int id, const char* cfgFile, const char* cfgArg) override;
  void SetDirty() override;
  int IsDirty() override;
  int SetDrawPoint(int on) override;
  int SetDrawLine(int on) override;
  int SetDrawArea(int on) override;
  int SetDrawLight(int on) override;
  int SetDrawAda(int on) override;
  void SetPageCode(unsigned long code) override;
  void SetEyePosition(long x, long y, long z) override;
  int GetEyePosition(long& x, long& y, long& z) override;
  void SetPerspective(double a, long b, long c) override;
  int GetPerspective(double& a, long& b, long& c) override;
  int GetMap(const BITMAPINFO*& info, void*& bits) override;
  int GetLevelByScale(double scale) override;
  double GetScaleByLevel(int level) override;
  void SetOverlay(CMapOverlay* overlay) override;

 private:
  CMapDraw m_draw;
  CMapOverlay* m_overlay;  // the application's, not owned; null for none
};

}  // namespace Velmor

#endif  // QX_MAPDATA_MAPSERVICE_CMAPSERVICEIMPL_H
