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
  ~CMapServiceImpl();

  // The process-wide instance; null until GetOrCreateInstance made it.
  static CMapServiceImpl* Instance();
  // The process-wide instance, made on the first call; null when it cannot be
  // allocated, and a later call tries again.
  static CMapServiceImpl* GetOrCreateInstance();

  // Calls the overlay's Draw with `param`, if an overlay is set.
  void DrawOverlay(void* param);

  XEL_IMAGE GetImage();
  int Create(const char* cfgFile, const char* cfgArg, HDC dc);
  void DrawMap(unsigned short option);
  int DrawToDC(HDC dc, int x, int y, int width, int height, unsigned short option);
  int CopyToDC(HDC dc, int x, int y);
  int Polyline(tagLonLat* points, int a, int b, unsigned long c, int d);
  int Polygon(tagLonLat* points, int a, int b, unsigned long c, unsigned long d);
  int SetSize(const RECT& rc);
  int SetSize(unsigned short width, unsigned short height, int x, int y);
  int AdjustSize(unsigned short width, unsigned short height, int x, int y);
  void SetMaxSize(int a, int b);
  unsigned short SetMaxLabelNum(int n);
  int SetOffset(int x, int y);
  int SetCenter(const tagLonLat& ll);
  int SetCenter(double lon, double lat);
  int GetCenter(tagLonLat& ll);
  int GetCenter(double& lon, double& lat);
  int SetPosition(const POINT& pt, const tagLonLat& ll);
  void SetScale(double scale);
  double GetScale();
  void SetRotation(double angle);
  double GetRotation();
  void CenterMap();
  int AdjustCenter(int dx, int dy);
  void AdjustScale(double factor);
  void AdjustRotation(double angle);
  int LL2XY(const tagLonLat* lls, int count, POINT*& pts, unsigned short capacity);
  int LL2XY(const tagLonLat& ll, POINT& pt);
  int XY2LL(const POINT* pts, int count, tagLonLat*& lls, unsigned short capacity);
  int XY2LL(const POINT& pt, tagLonLat& ll);
  int Nearest(const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids, unsigned short b);
  int RescaleAndTranslateToFit(unsigned long a, int b, int c);
  int RescaleAndTranslateToFit(double a, double b, double c, double d, double e,
                               unsigned char flag);
  int RescaleAndTranslateToFit(_XEL_FEATURE_ID* id, int a, double b, unsigned char flag);
  void GetViewBound(tagLonLat& first, tagLonLat& second);
  void GetSize(int& width, int& height);
  void Set3DMode(int on);
  int Get3DMode();
  int GetConfigId();
  int SwitchConfig(int id, const char* cfgFile, const char* cfgArg);
  void SetDirty();
  int IsDirty();
  int SetDrawPoint(int on);
  int SetDrawLine(int on);
  int SetDrawArea(int on);
  int SetDrawLight(int on);
  int SetDrawAda(int on);
  void SetPageCode(unsigned long code);
  void SetEyePosition(long x, long y, long z);
  int GetEyePosition(long& x, long& y, long& z);
  void SetPerspective(double a, long b, long c);
  int GetPerspective(double& a, long& b, long& c);
  int GetMap(const BITMAPINFO*& info, void*& bits);
  int GetLevelByScale(double scale);
  double GetScaleByLevel(int level);
  void SetOverlay(CMapOverlay* overlay);

 private:
  // Not copyable: declared and never defined.
  CMapServiceImpl(const CMapServiceImpl&);
  CMapServiceImpl& operator=(const CMapServiceImpl&);
  CMapDraw m_draw;
  CMapOverlay* m_overlay;  // the application's, not owned; null for none
};

}  // namespace Velmor

#endif  // QX_MAPDATA_MAPSERVICE_CMAPSERVICEIMPL_H
