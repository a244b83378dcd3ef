// The map service's implementation over the drawing object.
#include "MapService/CMapServiceImpl.h"

#include <cstddef>

#include "QX_Integers.h"

#include "Allocation.h"
#include "MapData/CDORVCenter.h"
#include "MapData/XEL_Image.h"

namespace Velmor {

namespace {

// Set by the first successful GetOrCreateInstance and never reset: the service lives
// until the process ends. A plain pointer, so nothing is built when the module loads.
CMapServiceImpl* g_instance = NULL;

// The interface reports success as exactly 1.
int OneOrZero(int result) { return result != 0 ? 1 : 0; }

// A screen coordinate moved by `delta`, wrapping as a 32-bit value rather than
// overflowing whatever the engine gave.
LONG Moved(LONG value, int delta) {
  return static_cast<LONG>(static_cast<QxUInt32>(value) + static_cast<QxUInt32>(delta));
}

// Registered with the engine for every overlay; the engine's surface is not handed on.
void DrawOverlayCallback(SGSUR /*surface*/, void* param) {
  CMapServiceImpl* service = CMapServiceImpl::Instance();
  if (service != NULL) service->DrawOverlay(param);
}

}  // namespace

CMapServiceImpl::CMapServiceImpl() : m_overlay(NULL) {}

CMapServiceImpl::~CMapServiceImpl() {}

CMapServiceImpl* CMapServiceImpl::Instance() { return g_instance; }

CMapServiceImpl* CMapServiceImpl::GetOrCreateInstance() {
  if (g_instance == NULL) g_instance = NewObject<CMapServiceImpl>();
  return g_instance;
}

void CMapServiceImpl::DrawOverlay(void* param) {
  if (m_overlay != NULL) m_overlay->Draw(param);
}

XEL_IMAGE CMapServiceImpl::GetImage() { return m_draw.GetImage(); }

int CMapServiceImpl::Create(const char* cfgFile, const char* cfgArg, HDC dc) {
  // The service draws from the data set of the map service's center; it borrows the
  // handles and never releases them, so that center must stay open while it draws.
  CDORVCenter& center = GetDorvCenter(DORV_CENTER_MAP_SERVICE);
  const XEL_ROAM roam = center.GetRoam();
  const XEL_READER reader = center.GetMapReader();
  return OneOrZero(m_draw.Create(dc, reader, roam, cfgFile, cfgArg));
}

void CMapServiceImpl::DrawMap(unsigned short option) { m_draw.DrawMap(option); }

int CMapServiceImpl::DrawToDC(HDC dc, int x, int y, int width, int height,
                              unsigned short option) {
  return OneOrZero(m_draw.DrawToDC(dc, x, y, width, height, option));
}

int CMapServiceImpl::CopyToDC(HDC dc, int x, int y) { return OneOrZero(m_draw.CopyToDC(dc, x, y)); }

int CMapServiceImpl::Polyline(tagLonLat* points, int a, int b, unsigned long c, int d) {
  return OneOrZero(m_draw.Polyline(points, a, b, c, d));
}

int CMapServiceImpl::Polygon(tagLonLat* points, int a, int b, unsigned long c, unsigned long d) {
  return OneOrZero(m_draw.Polygon(points, a, b, c, d));
}

int CMapServiceImpl::SetSize(const RECT& rc) { return OneOrZero(m_draw.SetSize(rc)); }

int CMapServiceImpl::SetSize(unsigned short width, unsigned short height, int x, int y) {
  return OneOrZero(m_draw.SetSize(width, height, x, y));
}

int CMapServiceImpl::AdjustSize(unsigned short width, unsigned short height, int x, int y) {
  return OneOrZero(m_draw.AdjustSize(width, height, x, y));
}

void CMapServiceImpl::SetMaxSize(int a, int b) {
  m_draw.SetMaxSize(static_cast<unsigned short>(a), static_cast<unsigned short>(b));
}

unsigned short CMapServiceImpl::SetMaxLabelNum(int n) {
  return m_draw.SetMaxLabelNum(static_cast<unsigned short>(n));
}

int CMapServiceImpl::SetOffset(int x, int y) { return OneOrZero(m_draw.SetOffset(x, y)); }

int CMapServiceImpl::SetCenter(const tagLonLat& ll) { return OneOrZero(m_draw.SetCenter(ll)); }

int CMapServiceImpl::SetCenter(double lon, double lat) {
  return OneOrZero(m_draw.SetCenter(lon, lat));
}

int CMapServiceImpl::GetCenter(tagLonLat& ll) { return OneOrZero(m_draw.GetCenter(ll)); }

int CMapServiceImpl::GetCenter(double& lon, double& lat) {
  return OneOrZero(m_draw.GetCenter(lon, lat));
}

int CMapServiceImpl::SetPosition(const POINT& pt, const tagLonLat& ll) {
  return OneOrZero(m_draw.SetPosition(pt, ll));
}

void CMapServiceImpl::SetScale(double scale) { m_draw.SetScale(scale); }

double CMapServiceImpl::GetScale() { return m_draw.GetScale(); }

void CMapServiceImpl::SetRotation(double angle) { m_draw.SetRotation(angle); }

double CMapServiceImpl::GetRotation() { return m_draw.GetRotation(); }

void CMapServiceImpl::CenterMap() { m_draw.CenterMap(); }

int CMapServiceImpl::AdjustCenter(int dx, int dy) { return OneOrZero(m_draw.AdjustCenter(dx, dy)); }

void CMapServiceImpl::AdjustScale(double factor) { m_draw.AdjustScale(factor); }

void CMapServiceImpl::AdjustRotation(double angle) { m_draw.AdjustRotation(angle); }

int CMapServiceImpl::LL2XY(const tagLonLat* lls, int count, POINT*& pts, unsigned short capacity) {
  return OneOrZero(m_draw.LL2XY(lls, count, pts, capacity));
}

int CMapServiceImpl::LL2XY(const tagLonLat& ll, POINT& pt) { return OneOrZero(m_draw.LL2XY(ll, pt)); }

int CMapServiceImpl::XY2LL(const POINT* pts, int count, tagLonLat*& lls, unsigned short capacity) {
  return OneOrZero(m_draw.XY2LL(pts, count, lls, capacity));
}

int CMapServiceImpl::XY2LL(const POINT& pt, tagLonLat& ll) { return OneOrZero(m_draw.XY2LL(pt, ll)); }

int CMapServiceImpl::Nearest(const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids,
                             unsigned short b) {
  return m_draw.Nearest(pt, a, ids, b);
}

int CMapServiceImpl::RescaleAndTranslateToFit(unsigned long a, int b, int c) {
  return OneOrZero(m_draw.RescaleAndTranslateToFit(a, b, c));
}

int CMapServiceImpl::RescaleAndTranslateToFit(double a, double b, double c, double d, double e,
                                              unsigned char flag) {
  return OneOrZero(m_draw.RescaleAndTranslateToFit(a, b, c, d, e, flag));
}

int CMapServiceImpl::RescaleAndTranslateToFit(_XEL_FEATURE_ID* id, int a, double b,
                                              unsigned char flag) {
  return OneOrZero(m_draw.RescaleAndTranslateToFit(id, a, b, flag));
}

void CMapServiceImpl::GetViewBound(tagLonLat& first, tagLonLat& second) {
  int width = 0;
  int height = 0;
  m_draw.GetSize(width, height);
  const int halfWidth = width / 2;
  const int halfHeight = height / 2;
  // The centre in screen coordinates; the results are not tested, so a view without
  // an image gives the engine's answers for the point (0, 0).
  tagLonLat center = {0.0, 0.0};
  m_draw.GetCenter(center);
  POINT c = {0, 0};
  m_draw.LL2XY(center, c);
  const POINT corners[] = {
      {Moved(c.x, -halfWidth), Moved(c.y, halfHeight)},
      {Moved(c.x, halfWidth), Moved(c.y, -halfHeight)},
      {Moved(c.x, -halfWidth), Moved(c.y, -halfHeight)},
      {Moved(c.x, halfWidth), Moved(c.y, halfHeight)},
  };
  tagLonLat ll = {0.0, 0.0};
  m_draw.XY2LL(corners[0], ll);
  first = ll;
  second = ll;
  // On a rotated view each extreme may come from a different corner.
  for (int i = 1; i < 4; ++i) {
    m_draw.XY2LL(corners[i], ll);
    if (ll.lon < first.lon) first.lon = ll.lon;
    if (ll.lat < first.lat) first.lat = ll.lat;
    if (ll.lon > second.lon) second.lon = ll.lon;
    if (ll.lat > second.lat) second.lat = ll.lat;
  }
}

void CMapServiceImpl::GetSize(int& width, int& height) { m_draw.GetSize(width, height); }

void CMapServiceImpl::Set3DMode(int on) { m_draw.Set3DMode(on); }

int CMapServiceImpl::Get3DMode() { return m_draw.Get3DMode(); }

int CMapServiceImpl::GetConfigId() { return m_draw.GetConfigId(); }

int CMapServiceImpl::SwitchConfig(int id, const char* cfgFile, const char* cfgArg) {
  // A new configuration may reset the view: read it first and put it back afterwards,
  // rotation before scale and scale before centre, through the service's own operations.
  const double rotation = GetRotation();
  const double scale = GetScale();
  tagLonLat center = {0.0, 0.0};
  GetCenter(center);
  m_draw.SwitchConfig(id, cfgFile, cfgArg);
  SetRotation(rotation);
  SetScale(scale);
  return SetCenter(center);
}

void CMapServiceImpl::SetDirty() { m_draw.SetDirty(); }

int CMapServiceImpl::IsDirty() { return OneOrZero(m_draw.IsDirty()); }

int CMapServiceImpl::SetDrawPoint(int on) { return OneOrZero(m_draw.SetDrawPoint(on)); }

int CMapServiceImpl::SetDrawLine(int on) { return OneOrZero(m_draw.SetDrawLine(on)); }

int CMapServiceImpl::SetDrawArea(int on) { return OneOrZero(m_draw.SetDrawArea(on)); }

int CMapServiceImpl::SetDrawLight(int on) { return OneOrZero(m_draw.SetDrawLight(on)); }

int CMapServiceImpl::SetDrawAda(int on) { return OneOrZero(m_draw.SetDrawAda(on)); }

void CMapServiceImpl::SetPageCode(unsigned long code) { m_draw.SetPageCode(code); }

void CMapServiceImpl::SetEyePosition(long x, long y, long z) { m_draw.SetEyePosition(x, y, z); }

int CMapServiceImpl::GetEyePosition(long& x, long& y, long& z) {
  return OneOrZero(m_draw.GetEyePosition(x, y, z));
}

void CMapServiceImpl::SetPerspective(double a, long b, long c) { m_draw.SetPerspective(a, b, c); }

int CMapServiceImpl::GetPerspective(double& a, long& b, long& c) {
  return m_draw.GetPerspective(a, b, c);
}

int CMapServiceImpl::GetMap(const BITMAPINFO*& info, void*& bits) {
  return OneOrZero(m_draw.GetMap(info, bits));
}

int CMapServiceImpl::GetLevelByScale(double scale) { return m_draw.GetLevelByScale(scale); }

double CMapServiceImpl::GetScaleByLevel(int level) { return m_draw.GetScaleByLevel(level); }

void CMapServiceImpl::SetOverlay(CMapOverlay* overlay) {
  // The previous overlay is simply forgotten: it belongs to the application.
  m_overlay = overlay;
  void* param = overlay != NULL ? overlay->GetDrawParam() : NULL;
  // Registered also for no overlay: the callback then finds none and draws nothing.
  XelImageSetExternalDrawOverlay(m_draw.GetImage(), DrawOverlayCallback, param);
}

}  // namespace Velmor
