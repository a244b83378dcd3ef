// The drawing object over the engine's map image.
#include "MapService/MapDraw/CMapDraw.h"

#include <cstddef>
#include "QX_Integers.h"
#include <cstring>

#include <QX_Log4cpp.h>

#include "Allocation.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Image.h"
#include "MapService/MapDraw/CMemCounter.h"

namespace Velmor {

namespace {

// How the creation log lines name their origin. The logging library takes the source
// name as a writable text, so it is an array of our own rather than a literal.
const char* const kLogCategory = "init";
char g_logSource[] = "..\\source\\MapService\\MapDraw";
const char* const kLogFunction = "Velmor::CMapDraw::Create";
// Fixed numbers handed to the logger as the line of each message; they are not taken from
// __LINE__, so they stay the same when the code moves.
const int kLogLineCreate = 57;
const int kLogLineConfig = 65;

// The engine lists at most this many draw levels.
const unsigned kMaxDrawLevels = 20;

// Screen and image coordinates differ by the offset. The sums wrap as 32-bit values
// rather than overflow, whatever the engine hands back.
LONG Shift(LONG value, int offset) {
  // Image to screen: an image x of 200 with an offset of -30 becomes 170. The sum is done unsigned
  // because signed overflow would be undefined.
  return static_cast<LONG>(static_cast<QxUInt32>(value) + static_cast<QxUInt32>(offset));
}
LONG Unshift(LONG value, int offset) {
  // The inverse of Shift under the same offset: screen 170 with offset -30 gives back 200.
  return static_cast<LONG>(static_cast<QxUInt32>(value) - static_cast<QxUInt32>(offset));
}

// The number of rows of a bitmap: top-down bitmaps have a negative height.
QxInt64 RowCount(const BITMAPINFOHEADER& header) {
  // Widened to 64 bits before the sign is turned, because -2147483648 has no positive counterpart
  // in 32 bits.
  const QxInt64 height = header.biHeight;
  return height < 0 ? -height : height;
}

// Sizes for SetDIBitsToDevice: a negative size from a malformed header copies nothing.
DWORD CopySize(QxInt64 size) {
  // Tested before the cast, which would turn -1 into 4294967295 rows or columns. Sizes beyond 32
  // bits are held at the maximum instead of wrapping to a small number.
  if (size < 0) return 0;
  return size > static_cast<QxInt64>(0xFFFFFFFFu) ? 0xFFFFFFFFu : static_cast<DWORD>(size);
}

// Logs the time and the memory of one step of Create.
void LogStep(int line, const char* timeFormat, const char* memoryFormat, Timer& timer,
             const CMemCounter& counter, char (&text)[CMemCounter::kTextSize]) {
  // The caller must have ended the timer and taken the second memory snapshot before this, since
  // both are only read here.
  log4cpp_Info(kLogCategory, g_logSource, line, kLogFunction, timeFormat, timer.GetTime());
  const char* memory = counter.Format(text);
  // A failed format leaves no text; printing a null text would be undefined.
  log4cpp_Info(kLogCategory, g_logSource, line, kLogFunction, memoryFormat,
               memory != NULL ? memory : "(unavailable)");
}

}  // namespace

// The object starts without an image and dirty, so the first DrawMap after creation renders. The
// null pointers let Destroy run on an object that was never created.
CMapDraw::CMapDraw()
    : m_offsetX(0),
      m_offsetY(0),
      m_width(0),
      m_height(0),
      m_3DMode(0),
      m_configId(-1),  // no configuration yet: the first SwitchConfig reconfigures
      m_dirty(1),
      m_image(NULL),
      m_imageBorrowed(0),
      m_drawSwitches(NULL),
      m_drawSwitchCount(0) {}

CMapDraw::~CMapDraw() { Destroy(); }

// Runs in three stages: make the image, configure it, copy its draw switch table. A failure at any
// stage returns 0 and leaves no image behind. The first two stages are timed and measured
// separately, and a stage is logged only once it has succeeded.
int CMapDraw::Create(HDC dc, XEL_READER reader, XEL_ROAM roam, const char* cfgFile,
                     const char* cfgArg) {
  Timer timerCreate;
  CMemCounter memcnterCreate;
  timerCreate.StartTime();
  memcnterCreate.SnapshotBefore();
  // No Destroy is needed here: CreateImage has already dropped whatever it made when it returns 0.
  if (!CreateImage(dc, reader, roam)) return 0;
  memcnterCreate.SnapshotAfter();
  timerCreate.EndTime();
  char text[CMemCounter::kTextSize];
  LogStep(kLogLineCreate, "Create image time: %.3f ms", "Create image memory: %s", timerCreate,
          memcnterCreate, text);

  Timer timerConfig;
  CMemCounter memcnterConfig;
  timerConfig.StartTime();
  memcnterConfig.SnapshotBefore();
  const int configured = XelCfgConfigImageHandle(cfgFile, m_image, cfgArg);
  m_dirty = 1;
  if (configured == 0) {
    Destroy();
    return 0;
  }
  memcnterConfig.SnapshotAfter();
  timerConfig.EndTime();
  LogStep(kLogLineConfig, "Config image time: %.3f ms", "Config image memory: %s", timerConfig,
          memcnterConfig, text);

  // An image without a usable level table counts as a failed creation, so the configured image is
  // given up too.
  if (!LoadDrawSwitches()) {
    Destroy();
    return 0;
  }
  return 1;
}

int CMapDraw::CreateImage(HDC dc, XEL_READER reader, XEL_ROAM roam) {
  // Releases the image and table of an earlier creation, which would leak once m_image is
  // overwritten.
  Destroy();
  // Asked also of a null context, which reports no depth.
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  m_image = XelImageCreate(reader, static_cast<unsigned short>(bits), 0 /* option */);
  if (m_image == NULL) return 0;
  // Marks the image as owned. This has to precede the initialisation below, whose failure path
  // relies on Destroy really destroying the image.
  m_imageBorrowed = 0;
  if (roam != NULL) XelImageSetRoam(m_image, roam);
  // Without a context the image stays uninitialised and creation still succeeds.
  if (dc != NULL && XelImageInit(m_image, dc) == 0) {
    Destroy();
    return 0;
  }
  return 1;
}

// Marks the image dirty whatever the result, since a failed configuration may already have changed
// part of it.
int CMapDraw::ConfigImage(const char* cfgFile, const char* cfgArg) {
  const int result = XelCfgConfigImageHandle(cfgFile, m_image, cfgArg);
  m_dirty = 1;
  return result;
}

int CMapDraw::LoadDrawSwitches() {
  tagDrawSwicth* table = NULL;  // the engine's own table: read, never freed
  const int count = XelImageGetDrawSwitch(m_image, table);
  // One unsigned comparison checks both ends of the range 1 to 20. A count of 0 wraps to
  // 4294967295 and is refused, as is a negative count; 20 becomes 19 and passes, 21 becomes 20 and
  // fails. A refusal here leaves the previous copy in place.
  if (table == NULL || static_cast<unsigned>(count) - 1u > kMaxDrawLevels - 1u) return 0;
  ReleaseBytes(m_drawSwitches);
  // Cleared before the allocation, so that a failed one leaves an empty table rather than a
  // pointer to released memory.
  m_drawSwitches = NULL;
  m_drawSwitchCount = 0;
  // The records are plain bytes: one block, copied whole, owned by this object.
  const std::size_t bytes = sizeof(tagDrawSwicth) * static_cast<unsigned>(count);
  m_drawSwitches = static_cast<tagDrawSwicth*>(AllocateBytes(bytes));
  if (m_drawSwitches == NULL) return 0;
  m_drawSwitchCount = count;
  std::memcpy(m_drawSwitches, table, bytes);
  return 1;
}

// Can be called repeatedly, since the pointers are nulled after release. An image flagged as
// borrowed is let go without being destroyed. The level lookups test the table pointer, so they
// report -1 from here on.
void CMapDraw::Destroy() {
  if (m_image != NULL && m_imageBorrowed == 0) XelImageDestroy(m_image);
  m_image = NULL;
  m_dirty = 1;
  ReleaseBytes(m_drawSwitches);
  m_drawSwitches = NULL;
}

// Asking for the current id does nothing, so the files are not read again. With a null file only
// the id is recorded, and the image keeps its configuration.
void CMapDraw::SwitchConfig(int id, const char* cfgFile, const char* cfgArg) {
  if (id == m_configId) return;
  m_configId = id;
  if (cfgFile == NULL) return;
  ConfigImage(cfgFile, cfgArg);
  XelCfgConfigRoamHandle(cfgFile, XelImageRoam(m_image), cfgArg);
  m_dirty = 1;
  // The level lookups answer from this object's copy, which has to follow the new configuration.
  LoadDrawSwitches();
}

// The engine is told only the size; the offset lives in this object and is applied when
// coordinates are converted. The values are stored before the engine answers, so GetSize reports
// the requested size even if the engine returns 0.
int CMapDraw::SetSize(unsigned short width, unsigned short height, int x, int y) {
  m_offsetX = x;
  m_offsetY = y;
  m_width = width;
  m_height = height;
  m_dirty = 1;
  return XelImageSetSize(m_image, width, height);
}

int CMapDraw::SetSize(const RECT& rc) {
  // The size is cut to the engine's 16 bits; the offset stays a full int, so a view
  // that starts left of or above the screen keeps its negative offset.
  const unsigned short width =
      static_cast<unsigned short>(static_cast<QxUInt32>(rc.right) - static_cast<QxUInt32>(rc.left));
  const unsigned short height =
      static_cast<unsigned short>(static_cast<QxUInt32>(rc.bottom) - static_cast<QxUInt32>(rc.top));
  // A rectangle from left -10 to right 790 gives width 800 and offset -10.
  return SetSize(width, height, rc.left, rc.top);
}

// Same bookkeeping as SetSize; only the engine operation differs.
int CMapDraw::AdjustSize(unsigned short width, unsigned short height, int x, int y) {
  m_offsetX = x;
  m_offsetY = y;
  m_width = width;
  m_height = height;
  m_dirty = 1;
  return XelImageAdjustSize(m_image, width, height);
}

// Does not mark the image dirty: the offset only enters coordinate conversions, not what is
// rendered.
int CMapDraw::SetOffset(int x, int y) {
  m_offsetX = x;
  m_offsetY = y;
  return 1;
}

// The point arrives in screen coordinates: with offset (100, 50), screen (300, 200) is passed on
// as image (200, 150).
int CMapDraw::SetPosition(const POINT& pt, const tagLonLat& ll) {
  const POINT q = {Unshift(pt.x, m_offsetX), Unshift(pt.y, m_offsetY)};
  m_dirty = 1;
  return XelImageSetPosition(m_image, q, ll);
}

int CMapDraw::SetCenter(double lon, double lat) {
  m_dirty = 1;
  return XelImageSetCenter(m_image, lon, lat);
}

int CMapDraw::SetCenter(const tagLonLat& ll) {
  m_dirty = 1;
  return XelImageSetCenter(m_image, ll.lon, ll.lat);
}

// Without an image the outputs keep the caller's values.
int CMapDraw::GetCenter(double& lon, double& lat) {
  if (m_image == NULL) return 0;
  XelImageGetCenter(m_image, lon, lat);
  return 1;
}

int CMapDraw::GetCenter(tagLonLat& ll) { return GetCenter(ll.lon, ll.lat); }

void CMapDraw::SetScale(double scale) {
  XelImageSetScale(m_image, scale);
  m_dirty = 1;
}

// Reports -1.0 when there is no image.
double CMapDraw::GetScale() {
  if (m_image == NULL) return -1.0;
  return XelImageGetScale(m_image);
}

void CMapDraw::SetRotation(double angle) {
  XelImageSetRotation(m_image, angle);
  m_dirty = 1;
}

double CMapDraw::GetRotation() {
  if (m_image == NULL) return -1.0;
  return XelImageGetRotation(m_image);
}

int CMapDraw::AdjustCenter(int dx, int dy) {
  m_dirty = 1;
  return XelImageAdjustCenter(m_image, dx, dy);
}

void CMapDraw::AdjustScale(double factor) {
  XelImageAdjustScale(m_image, factor);
  m_dirty = 1;
}

void CMapDraw::AdjustRotation(double angle) {
  XelImageAdjustRotation(m_image, angle);
  m_dirty = 1;
}

void CMapDraw::CenterMap() { XelImageCenterMap(m_image); }

// This and the two overloads below mark the image dirty whatever the engine returns; at worst that
// costs one extra redraw.
int CMapDraw::RescaleAndTranslateToFit(_XEL_FEATURE_ID* id, int a, double b, int c) {
  m_dirty = 1;
  return XelImageRescaleAndTranslateToFit(m_image, id, a, b, c);
}

int CMapDraw::RescaleAndTranslateToFit(double a, double b, double c, double d, double e, int f) {
  m_dirty = 1;
  return XelImageRescaleAndTranslateToFit(m_image, a, b, c, d, e, f);
}

int CMapDraw::RescaleAndTranslateToFit(unsigned long a, int b, int c) {
  m_dirty = 1;
  return XelImageRescaleAndTranslateToFit(m_image, a, b, c);
}

void CMapDraw::Set3DMode(int on) {
  // Leaving the 3D view puts the eye and the perspective back to the flat view; the 3D
  // values themselves come from SetEyePosition and SetPerspective.
  if (on == 0) {
    XelImageSetEyePosition(m_image, 0, 0, 0);
    XelImageSetPerspective(m_image, 0.0, 0, 0);
  }
  m_dirty = 1;
  // Stored as given, so Get3DMode returns the caller's own value rather than 1.
  m_3DMode = on;
}

int CMapDraw::Get3DMode() { return m_3DMode; }

int CMapDraw::GetConfigId() { return m_configId; }

// The size last requested through SetSize or AdjustSize, not one read from the engine; 0 by 0
// before that.
void CMapDraw::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

XEL_IMAGE CMapDraw::GetImage() { return m_image; }

void CMapDraw::SetDirty() { m_dirty = 1; }

int CMapDraw::IsDirty() { return m_dirty != 0 ? 1 : 0; }

void CMapDraw::SetMaxSize(unsigned short a, unsigned short b) { XelImageSetMaxSize(m_image, a, b); }

unsigned short CMapDraw::SetMaxLabelNum(unsigned short n) {
  return XelImageSetMaxLabelNum(m_image, n);
}

int CMapDraw::SetDrawPoint(int on) {
  m_dirty = 1;
  return XelImageSetDrawPoint(m_image, on);
}

int CMapDraw::SetDrawLine(int on) {
  m_dirty = 1;
  return XelImageSetDrawLine(m_image, on);
}

int CMapDraw::SetDrawArea(int on) {
  m_dirty = 1;
  return XelImageSetDrawArea(m_image, on);
}

int CMapDraw::SetDrawLight(int on) {
  m_dirty = 1;
  return XelImageSetDrawLight(m_image, on);
}

int CMapDraw::SetDrawAda(int on) {
  m_dirty = 1;
  return XelImageSetDrawAda(m_image, on);
}

void CMapDraw::SetPageCode(unsigned long code) {
  XelImageSetPageCode(m_image, code);
  m_dirty = 1;
}

void CMapDraw::SetEyePosition(long x, long y, long z) { XelImageSetEyePosition(m_image, x, y, z); }

int CMapDraw::GetEyePosition(long& x, long& y, long& z) {
  return XelImageGetEyePosition(m_image, x, y, z);
}

void CMapDraw::SetPerspective(double a, long b, long c) { XelImageSetPerspective(m_image, a, b, c); }

int CMapDraw::GetPerspective(double& a, long& b, long& c) {
  return XelImageGetPerspective(m_image, a, b, c);
}

// Renders only when something has changed since the last call. On a clean image the option
// therefore has no effect.
void CMapDraw::DrawMap(unsigned short option) {
  if (m_dirty != 0) XelImageDrawMap(m_image, option);
  m_dirty = 0;
}

int CMapDraw::DrawToDC(HDC dc, int x, int y, int width, int height, unsigned short option) {
  if (dc == NULL) return 0;
  // Must come before the bitmap is fetched, so that pending changes are in the pixels copied
  // below.
  DrawMap(option);
  const BITMAPINFO* info = NULL;
  void* bits = NULL;
  if (XelImageGetMap(m_image, info, bits) == 0 || info == NULL) return 0;
  // A negative size stands for the view's own: width -1 with a view of 800 asks for 800 columns.
  const QxInt64 wanted = width < 0 ? m_width : width;
  const QxInt64 wantedRows = height < 0 ? m_height : height;
  // Limited to what the bitmap holds: asking for 1200 columns of a 1024 wide bitmap copies 1024.
  const QxInt64 copyWidth = wanted < info->bmiHeader.biWidth ? wanted : info->bmiHeader.biWidth;
  // The plain height of a top-down bitmap, such as -600, would always win the comparison below.
  const QxInt64 rows = RowCount(info->bmiHeader);
  const QxInt64 copyRows = wantedRows < rows ? wantedRows : rows;
  SetDIBitsToDevice(dc, x, y, CopySize(copyWidth), CopySize(copyRows), 0, 0, 0 /* first scan */,
                    static_cast<UINT>(CopySize(copyRows)), bits, info, DIB_RGB_COLORS);
  // Means that a bitmap was there and the copy was issued; the result of SetDIBitsToDevice is not
  // part of it.
  return 1;
}

// Unlike DrawToDC this never renders: it copies the whole bitmap as last drawn, even when the
// image is dirty.
int CMapDraw::CopyToDC(HDC dc, int x, int y) {
  if (dc == NULL) return 0;
  const BITMAPINFO* info = NULL;
  void* bits = NULL;
  if (XelImageGetMap(m_image, info, bits) == 0 || info == NULL) return 0;
  const DWORD rows = CopySize(RowCount(info->bmiHeader));
  SetDIBitsToDevice(dc, x, y, CopySize(info->bmiHeader.biWidth), rows, 0, 0, 0 /* first scan */,
                    rows, bits, info, DIB_RGB_COLORS);
  return 1;
}

int CMapDraw::GetMap(const BITMAPINFO*& info, void*& bits) {
  return XelImageGetMap(m_image, info, bits);
}

int CMapDraw::Polyline(tagLonLat* points, int a, int b, unsigned long c, int d) {
  return XelImagePolyline(m_image, points, a, b, c, d);
}

int CMapDraw::Polygon(tagLonLat* points, int a, int b, unsigned long c, unsigned long d) {
  return XelImagePolygon(m_image, points, a, b, c, d);
}

// The engine answers in image coordinates, and the offset is added only after it succeeds.
int CMapDraw::LL2XY(const tagLonLat& ll, POINT& pt) {
  if (m_image == NULL) return 0;
  if (XelImageLL2XY(m_image, ll, pt) == 0) return 0;
  pt.x = Shift(pt.x, m_offsetX);
  pt.y = Shift(pt.y, m_offsetY);
  return 1;
}

int CMapDraw::XY2LL(const POINT& pt, tagLonLat& ll) {
  if (m_image == NULL) return 0;
  const POINT q = {Unshift(pt.x, m_offsetX), Unshift(pt.y, m_offsetY)};
  return XelImageXY2LL(m_image, q, ll);
}

// Fills the caller's array and never changes the pointer itself. At most `capacity` points are
// converted: a count of 10 with capacity 4 converts 4 and still returns 1. A failure stops at
// once, leaving the earlier points converted.
int CMapDraw::LL2XY(const tagLonLat* lls, int count, POINT*& pts, unsigned short capacity) {
  if (lls == NULL || count == 0 || pts == NULL || capacity == 0) return 0;
  for (int i = 0; i < count && i < capacity; ++i) {
    if (XelImageLL2XY(m_image, lls[i], pts[i]) == 0) return 0;
    pts[i].x = Shift(pts[i].x, m_offsetX);
    pts[i].y = Shift(pts[i].y, m_offsetY);
  }
  return 1;
}

// Follows the same limits as the LL2XY array form, taking the offset off each point before the
// engine sees it.
int CMapDraw::XY2LL(const POINT* pts, int count, tagLonLat*& lls, unsigned short capacity) {
  if (lls == NULL || capacity == 0 || pts == NULL || count == 0) return 0;
  for (int i = 0; i < count && i < capacity; ++i) {
    const POINT q = {Unshift(pts[i].x, m_offsetX), Unshift(pts[i].y, m_offsetY)};
    if (XelImageXY2LL(m_image, q, lls[i]) == 0) return 0;
  }
  return 1;
}

// Returns the engine's value unchanged, and the service passes it on without reducing it to 1 or
// 0.
int CMapDraw::Nearest(const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids, unsigned short b) {
  const POINT q = {Unshift(pt.x, m_offsetX), Unshift(pt.y, m_offsetY)};
  return XelImageNearest(m_image, q, a, ids, b);
}

// Picks the first level whose scale is not below the given one. With scales 1000, 5000 and 20000,
// a scale of 3000 or 5000 gives level 1, and 50000 falls through to the last level, 2. Without a
// table the answer is -1.
int CMapDraw::GetLevelByScale(double scale) {
  if (m_drawSwitches == NULL || m_drawSwitchCount <= 0) return -1;
  // Levels run from the most detailed to the coarsest, by growing scale value.
  for (int level = 0; level < m_drawSwitchCount; ++level) {
    if (scale <= m_drawSwitches[level].scale) return level;
  }
  return m_drawSwitchCount - 1;
}

double CMapDraw::GetScaleByLevel(int level) {
  if (m_drawSwitches == NULL || m_drawSwitchCount <= 0) return -1.0;
  // Levels out of range are pulled to the nearest end: with three levels, -5 reads level 0 and 9
  // reads level 2.
  if (level < 0) level = 0;
  if (level >= m_drawSwitchCount) level = m_drawSwitchCount - 1;
  return m_drawSwitches[level].scale;
}

}  // namespace Velmor
