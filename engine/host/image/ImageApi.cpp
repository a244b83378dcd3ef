// The engine functions of XEL_Image. Each catches whatever its inside raises and returns
// its failure result, so that nothing crosses the engine boundary.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <cmath>
#include <new>
#include <vector>

#include "Geodesy.h"
#include "ImageHandle.h"
#include "MapData/XEL_Image.h"
#include "MapFormat.h"
#include "TextCopy.h"
#include "XelImageHost.h"

using QxHost::Camera;
using QxHost::Color;
using QxHost::PixelPoint;

namespace {

constexpr double kPi = QxHost::Geodesy::kPi;
constexpr double kMetresPerDegree = QxHost::Geodesy::kMetresPerDegree;
// Fitting never zooms in closer than this (a single point would otherwise have no scale).
constexpr double kMinFitScale = 0.25;
// Fitting options: keep the scale and only move the centre.
constexpr int kFitKeepScale = 1;

// The low byte is the first channel, as in a COLORREF, and the top byte counts transparency, so a
// plain colour with a zero top byte comes out opaque. 0x000000FF gives {1, 0, 0, 1}; a top byte of
// 0x80 gives an alpha of 1 - 128/255, about 0.5.
Color FromColorRef(unsigned long value) {
  const std::uint32_t c = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
  return {(c & 0xFFu) / 255.0, ((c >> 8) & 0xFFu) / 255.0, ((c >> 16) & 0xFFu) / 255.0,
          1.0 - ((c >> 24) & 0xFFu) / 255.0};
}

// Converting a double outside the integer's range is undefined, so callers ask this first. NaN and
// infinities fail, and so do the two extreme values themselves.
bool FitsInt(double v) { return std::isfinite(v) && v > -2147483648.0 && v < 2147483647.0; }

// Null when the image has no reader or the reader has no files. The image itself is not checked,
// so callers do that first; the set stays the reader's.
QxHost::FileSet* FilesOf(XEL_IMAGE image) {
  if (image->reader == nullptr || image->reader->files == nullptr) return nullptr;
  return &image->reader->files->set;
}

// Centres the view on the box and, unless asked to keep the scale, chooses the scale at
// which the box, turned with the view, fits within the image less the margin.
int FitBox(XEL_IMAGE image, double minLon, double minLat, double maxLon, double maxLat,
           double margin, int flag) {
  // A refused box leaves the view untouched. Equal edges are allowed, so a single point can be
  // fitted. A box across ±180 has to come with its east edge above 180, or it fails here as minLon
  // > maxLon.
  if (!std::isfinite(minLon) || !std::isfinite(minLat) || !std::isfinite(maxLon) ||
      !std::isfinite(maxLat) || !std::isfinite(margin) || minLon > maxLon || minLat > maxLat ||
      margin < 0.0) {
    return 0;
  }
  Camera& camera = image->camera;
  const double lat = (minLat + maxLat) / 2.0;
  // The middle is wrapped because the east edge may lie beyond 180. The centre is set before the
  // scale, so a refused centre leaves the scale alone too.
  if (!camera.SetCenter(QxHost::Geodesy::WrapLon((minLon + maxLon) / 2.0), lat)) return 0;
  if (flag & kFitKeepScale) return 1;
  // Degrees of longitude shrink with the cosine of the latitude: at 60 degrees north, one degree
  // is half as wide on the ground as at the equator. The box's middle latitude stands for the
  // whole box.
  const double w = (maxLon - minLon) * kMetresPerDegree * std::cos(lat * kPi / 180.0);
  const double h = (maxLat - minLat) * kMetresPerDegree;
  // The absolute sine and cosine give the upright extent of the turned box. At 90 degrees c is 0
  // and s is 1, so width and height change places.
  const double c = std::fabs(std::cos(camera.Rotation() * kPi / 180.0));
  const double s = std::fabs(std::sin(camera.Rotation() * kPi / 180.0));
  // At least one pixel of room is kept, so a margin of half the image or more cannot make the
  // divisor below zero or negative.
  const double roomX = std::max(1.0, camera.Width() - 2.0 * margin);
  const double roomY = std::max(1.0, camera.Height() - 2.0 * margin);
  // The scale is metres per pixel, so the larger value shows more ground and the tighter direction
  // decides. An unturned box of 1000 by 400 m in a 320 by 240 image with margin 10 needs 1000/300
  // = 3.33 across and 400/220 = 1.82 down, and gets 3.33.
  const double scale = std::max({(c * w + s * h) / roomX, (s * w + c * h) / roomY, kMinFitScale});
  camera.SetScale(scale);
  return 1;
}

// Without files or bounds the view stays as it is. FitBox's result is dropped because callers do
// not treat a map that cannot be centred as a failure.
void CenterOnData(XEL_IMAGE image, bool fit) {
  QxHost::FileSet* files = FilesOf(image);
  QxHost::FixedBounds b;
  if (files == nullptr || !files->Bounds(b)) return;
  FitBox(image, QxHost::ToDegrees(b.minLon), QxHost::ToDegrees(b.minLat),
         QxHost::ToDegrees(b.maxLon), QxHost::ToDegrees(b.maxLat), 0.0, fit ? 0 : kFitKeepScale);
}

// The camera takes the new size only after the surface has been created with it, since projection
// and pixels must agree on the size. The limits are the ones XelImageSetMaxSize sets.
bool Resize(XEL_IMAGE image, unsigned short width, unsigned short height) {
  if (width == 0 || height == 0 || width > image->maxWidth || height > image->maxHeight) {
    return false;
  }
  if (!image->surface.Create(width, height, image->bitsPerPixel)) return false;
  image->camera.SetSize(width, height);
  return true;
}

// PlaceAt's steps, and how far from its pixel, in pixels, a placed position may lie.
constexpr int kPlaceSteps = 6;
// For a target in the middle of a pixel, half a pixel reaches just to that pixel's edges.
constexpr double kPlaceSlack = 0.5;

// Moves the centre so that `ll` lies at the continuous image point `target`.
bool PlaceAt(XEL_IMAGE image, const PixelPoint& target, double lon, double lat) {
  if (!std::isfinite(lon) || !std::isfinite(lat) || !std::isfinite(target.x) ||
      !std::isfinite(target.y)) {
    return false;
  }
  Camera& camera = image->camera;
  // Kept for the failure paths: the steps move the live camera, so a late failure has to put the
  // centre back.
  const double oldLon = camera.CenterLon();
  const double oldLat = camera.CenterLat();
  // The projection depends a little on the centre's latitude: a few steps settle it.
  for (int step = 0; step < kPlaceSteps; ++step) {
    double atLon = 0.0;
    double atLat = 0.0;
    // Each step finds what lies at the target now and shifts the centre by what is missing. The
    // inner wrap takes the short way round: wanted 179 with -179 at the target is a difference of
    // 358, which becomes -2. The outer wrap brings the moved centre back into range.
    if (!camera.Unproject(target, atLon, atLat) ||
        !camera.SetCenter(QxHost::Geodesy::WrapLon(camera.CenterLon() +
                                                   QxHost::Geodesy::WrapLon(lon - atLon)),
                          camera.CenterLat() + (lat - atLat))) {
      camera.SetCenter(oldLon, oldLat);
      return false;
    }
  }
  // A centre that would lie beyond the latitudes a view may be centred on is held at
  // them, and the position then is not at the pixel: refused, the view as it was.
  PixelPoint at;
  // Projecting the position again is the real test of success; it also catches a view that the
  // steps did not settle.
  if (!camera.Project(lon, lat, at) || std::fabs(at.x - target.x) > kPlaceSlack ||
      std::fabs(at.y - target.y) > kPlaceSlack) {
    camera.SetCenter(oldLon, oldLat);
    return false;
  }
  return true;
}

}  // namespace

// The caller owns the handle and ends it with XelImageDestroy. Depths other than 0, 16, 24 and 32
// are refused, and 24 is drawn as 32.
XEL_IMAGE XelImageCreate(XEL_READER reader, unsigned short bitsPerPixel, int option) {
  (void)option;
  try {
    if (reader == nullptr) return nullptr;
    int bits = 0;
    // 0 is what a missing device context reports: such an image (drawn off screen, read
    // with XelImageGetMap) takes 32 bits.
    if (bitsPerPixel == 16) bits = 16;
    else if (bitsPerPixel == 0 || bitsPerPixel == 24 || bitsPerPixel == 32) bits = 32;
    else return nullptr;
    XEL_IMAGE image = new (std::nothrow) XEL_IMAGE_tag;
    if (image == nullptr) return nullptr;
    // Both are set before the calls below: Resize creates the surface at this depth, and
    // CenterOnData reaches the map files through the reader.
    image->reader = reader;
    image->bitsPerPixel = bits;
    if (!Resize(image, XEL_IMAGE_tag::kInitialWidth, XEL_IMAGE_tag::kInitialHeight)) {
      delete image;
      return nullptr;
    }
    // Comes after Resize because the fit divides by the camera's size. A reader without data still
    // gives a usable image.
    CenterOnData(image, true);
    return image;
  } catch (...) {
    return nullptr;
  }
}

// A null handle is fine. The reader and roam are plain pointers here and are not deleted with the
// image.
void XelImageDestroy(XEL_IMAGE image) { delete image; }

// Sizes the image to the device's resolution and fits the data into it. The device context is only
// asked for its size and is not kept.
int XelImageInit(XEL_IMAGE image, void* dc) {
  try {
    if (image == nullptr || dc == nullptr) return 0;
    HDC device = static_cast<HDC>(dc);
    const int width = GetDeviceCaps(device, HORZRES);
    const int height = GetDeviceCaps(device, VERTRES);
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return 0;
    // Each side is capped on its own: a 5120 by 1440 screen under the default limit of 4096 gives
    // a 4096 by 1440 image.
    if (!Resize(image, static_cast<unsigned short>(std::min(width, image->maxWidth)),
                static_cast<unsigned short>(std::min(height, image->maxHeight)))) {
      return 0;
    }
    CenterOnData(image, true);
    return 1;
  } catch (...) {
    return 0;
  }
}

// Only the pointer is stored, so the roam must outlive its use by the image. With null, drawing
// gets no areas and fitting to an area returns 0.
void XelImageSetRoam(XEL_IMAGE image, XEL_ROAM roam) {
  if (image != nullptr) image->roam = roam;
}

XEL_ROAM XelImageRoam(XEL_IMAGE image) { return image != nullptr ? image->roam : nullptr; }

// The table is the image's own level list, not a copy. The pointer holds until
// XelCfgConfigImageHandle replaces the style, after which it must be fetched again.
int XelImageGetDrawSwitch(XEL_IMAGE image, tagDrawSwicth*& table) {
  if (image == nullptr || image->style.levels.empty()) return 0;
  table = image->style.levels.data();
  return static_cast<int>(image->style.levels.size());
}

void XelImageDrawMap(XEL_IMAGE image, unsigned short option) {
  try {
    if (image == nullptr || !image->surface.IsReady()) return;
    // The request is built anew for each draw, so switches, label limit, roam and overlay set
    // since the last draw take effect here.
    image->renderer.Draw(image->surface, image->Request(option));
  } catch (...) {
    // The image keeps what was drawn so far.
  }
}

// The caller gets pointers to the surface's own header and pixels and must not free them. Resizing
// creates the surface anew, so they have to be asked for again afterwards.
int XelImageGetMap(XEL_IMAGE image, const BITMAPINFO*& info, void*& bits) {
  if (image == nullptr || !image->surface.IsReady()) return 0;
  // Cairo may hold drawing back, so it is flushed before the pixels are read directly.
  image->surface.Flush();
  info = image->surface.Info();
  bits = image->surface.Bits();
  return 1;
}

// The pixel may lie outside the image, since only the integer range is checked. On failure pt is
// left unchanged.
int XelImageLL2XY(XEL_IMAGE image, const tagLonLat& ll, POINT& pt) {
  if (image == nullptr) return 0;
  PixelPoint p;
  if (!image->camera.Project(ll.lon, ll.lat, p)) return 0;
  // Rounding down rather than towards zero keeps points just left of the image out of column 0:
  // -0.3 becomes -1.
  const double x = std::floor(p.x);
  const double y = std::floor(p.y);
  if (!FitsInt(x) || !FitsInt(y)) return 0;
  pt.x = static_cast<LONG>(x);
  pt.y = static_cast<LONG>(y);
  return 1;
}

int XelImageXY2LL(XEL_IMAGE image, const POINT& pt, tagLonLat& ll) {
  if (image == nullptr) return 0;
  // A pixel stands for its middle.
  const PixelPoint p{pt.x + 0.5, pt.y + 0.5};
  double lon = 0.0;
  double lat = 0.0;
  if (!image->camera.Unproject(p, lon, lat)) return 0;
  ll.lon = lon;
  ll.lat = lat;
  return 1;
}

int XelImageSetSize(XEL_IMAGE image, unsigned short width, unsigned short height) {
  try {
    return image != nullptr && Resize(image, width, height) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int XelImageAdjustSize(XEL_IMAGE image, unsigned short width, unsigned short height) {
  try {
    if (image == nullptr) return 0;
    // The map stays where it is under the top left corner while the image grows or
    // shrinks at its right and bottom edges.
    double lon = 0.0;
    double lat = 0.0;
    // The anchor is read before Resize, because the camera's size takes part in the projection.
    const bool anchored = image->camera.Unproject({0.5, 0.5}, lon, lat);
    if (!Resize(image, width, height)) return 0;
    // The resize has already succeeded, so a failed placement is not reported; PlaceAt then leaves
    // the centre as it was.
    if (anchored) PlaceAt(image, {0.5, 0.5}, lon, lat);
    return 1;
  } catch (...) {
    return 0;
  }
}

int XelImageSetPosition(XEL_IMAGE image, const POINT& pt, const tagLonLat& ll) {
  if (image == nullptr) return 0;
  return PlaceAt(image, {pt.x + 0.5, pt.y + 0.5}, ll.lon, ll.lat) ? 1 : 0;
}

int XelImageSetCenter(XEL_IMAGE image, double lon, double lat) {
  return image != nullptr && image->camera.SetCenter(lon, lat) ? 1 : 0;
}

int XelImageGetCenter(XEL_IMAGE image, double& lon, double& lat) {
  if (image == nullptr) return 0;
  lon = image->camera.CenterLon();
  lat = image->camera.CenterLat();
  return 1;
}

void XelImageSetScale(XEL_IMAGE image, double scale) {
  if (image != nullptr) image->camera.SetScale(scale);
}

double XelImageGetScale(XEL_IMAGE image) { return image != nullptr ? image->camera.Scale() : -1.0; }

void XelImageSetRotation(XEL_IMAGE image, double angle) {
  if (image != nullptr) image->camera.SetRotation(angle);
}

double XelImageGetRotation(XEL_IMAGE image) {
  return image != nullptr ? image->camera.Rotation() : -1.0;
}

// The shift is in image pixels and goes through the projection, so it follows the screen's
// directions even when the map is turned. A positive dx brings what lay to the right into the
// centre.
int XelImageAdjustCenter(XEL_IMAGE image, int dx, int dy) {
  if (image == nullptr) return 0;
  Camera& camera = image->camera;
  PixelPoint center;
  if (!camera.Project(camera.CenterLon(), camera.CenterLat(), center)) return 0;
  double lon = 0.0;
  double lat = 0.0;
  if (!camera.Unproject({center.x + dx, center.y + dy}, lon, lat)) return 0;
  return camera.SetCenter(lon, lat) ? 1 : 0;
}

void XelImageAdjustScale(XEL_IMAGE image, double factor) {
  // Written as a negated comparison so that NaN is refused along with zero and negative factors. A
  // factor of 2 doubles the metres per pixel and so shows more ground.
  if (image == nullptr || !(factor > 0.0) || !std::isfinite(factor)) return;
  image->camera.SetScale(image->camera.Scale() * factor);
}

void XelImageAdjustRotation(XEL_IMAGE image, double angle) {
  if (image == nullptr || !std::isfinite(angle)) return;
  image->camera.SetRotation(image->camera.Rotation() + angle);
}

void XelImageCenterMap(XEL_IMAGE image) {
  try {
    if (image != nullptr) CenterOnData(image, false);
  } catch (...) {
  }
}

// Fits the box around a features, with b as the margin in pixels and c as the fitting options. One
// id that cannot be parsed or found fails the whole call before the view moves.
int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, _XEL_FEATURE_ID* id, int a, double b,
                                     int c) {
  try {
    QxHost::FileSet* files = image != nullptr ? FilesOf(image) : nullptr;
    if (files == nullptr || id == nullptr || a <= 0) return 0;
    bool any = false;
    QxHost::FixedBounds all;
    for (int i = 0; i < a; ++i) {
      QxHost::FeatureRef ref;
      QxHost::FixedBounds box;
      if (!QxHost::ParseFeatureId(id[i], ref) ||
          !image->renderer.Source().FeatureBounds(*files, ref.file, ref.feature, box)) {
        return 0;
      }
      // The first box is taken whole, so the union does not depend on what a fresh FixedBounds
      // holds.
      if (!any) {
        all = box;
        any = true;
      } else {
        QxHost::Include(all, box);
      }
    }
    return FitBox(image, QxHost::ToDegrees(all.minLon), QxHost::ToDegrees(all.minLat),
                  QxHost::ToDegrees(all.maxLon), QxHost::ToDegrees(all.maxLat), b, c);
  } catch (...) {
    return 0;
  }
}

// The box comes as west, south, east, north, followed by the margin and the fitting options.
int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, double a, double b, double c, double d,
                                     double e, int f) {
  if (image == nullptr) return 0;
  return FitBox(image, a, b, c, d, e, f);
}

int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, unsigned long a, int b, int c) {
  try {
    if (image == nullptr || image->roam == nullptr) return 0;
    QxHost::FixedBounds bounds;
    if (!image->roam->areas.Extent(static_cast<std::uint32_t>(a & 0xFFFFFFFFu), bounds)) return 0;
    // An area across ±180 is fitted on its extent east of its west edge.
    double east = QxHost::ToDegrees(bounds.maxLon);
    // An area from 170 to -170 becomes 170 to 190: 20 degrees wide with its middle at 180, where
    // the raw values would be refused by FitBox.
    if (bounds.minLon > bounds.maxLon) east += 360.0;
    return FitBox(image, QxHost::ToDegrees(bounds.minLon), QxHost::ToDegrees(bounds.minLat), east,
                  QxHost::ToDegrees(bounds.maxLat), b, c);
  } catch (...) {
    return 0;
  }
}

// Zero leaves that limit as it is. The limits are checked at the next resize; an image already
// larger is not shrunk.
void XelImageSetMaxSize(XEL_IMAGE image, unsigned short a, unsigned short b) {
  if (image == nullptr) return;
  if (a != 0) image->maxWidth = a;
  if (b != 0) image->maxHeight = b;
}

// Returns the limit that was in force, so the caller can put it back. A level's own label limit
// can lower the number further when drawing.
unsigned short XelImageSetMaxLabelNum(XEL_IMAGE image, unsigned short n) {
  if (image == nullptr) return 0;
  const unsigned short previous = static_cast<unsigned short>(image->maxLabels);
  image->maxLabels = n;
  return previous;
}

// Any nonzero value switches the layer on. As with the other layer switches, the pixels change
// only at the next draw.
int XelImageSetDrawPoint(XEL_IMAGE image, int on) {
  if (image == nullptr) return 0;
  image->switches.points = on != 0;
  return 1;
}

int XelImageSetDrawLine(XEL_IMAGE image, int on) {
  if (image == nullptr) return 0;
  image->switches.lines = on != 0;
  return 1;
}

int XelImageSetDrawArea(XEL_IMAGE image, int on) {
  if (image == nullptr) return 0;
  image->switches.areas = on != 0;
  return 1;
}

int XelImageSetDrawLight(XEL_IMAGE image, int on) {
  if (image == nullptr) return 0;
  image->switches.light = on != 0;
  return 1;
}

int XelImageSetDrawAda(XEL_IMAGE image, int on) {
  if (image == nullptr) return 0;
  image->switches.ada = on != 0;
  return 1;
}

void XelImageSetPageCode(XEL_IMAGE image, unsigned long code) {
  if (image != nullptr) image->pageCode = code;
}

void XelImageSetEyePosition(XEL_IMAGE image, long x, long y, long z) {
  if (image != nullptr) image->camera.SetEye(x, y, z);
}

int XelImageGetEyePosition(XEL_IMAGE image, long& x, long& y, long& z) {
  if (image == nullptr) return 0;
  image->camera.GetEye(x, y, z);
  return 1;
}

void XelImageSetPerspective(XEL_IMAGE image, double a, long b, long c) {
  if (image != nullptr) image->camera.SetPerspective(a, b, c);
}

// Both results mean success: 2 for a view in perspective, 1 for a flat one.
int XelImageGetPerspective(XEL_IMAGE image, double& a, long& b, long& c) {
  if (image == nullptr) return 0;
  image->camera.GetPerspective(a, b, c);
  return image->camera.Is3D() ? 2 : 1;
}

// Draws onto the current pixels with the current view. The handle keeps no record of the line, so
// a later XelImageDrawMap does not repeat it.
int XelImagePolyline(XEL_IMAGE image, tagLonLat* points, int a, int b, unsigned long c, int d) {
  try {
    if (image == nullptr) return 0;
    return QxHost::Renderer::DrawPolyline(image->surface, image->camera, points, a, b,
                                          FromColorRef(c), d)
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

int XelImagePolygon(XEL_IMAGE image, tagLonLat* points, int a, int b, unsigned long c,
                    unsigned long d) {
  try {
    if (image == nullptr) return 0;
    return QxHost::Renderer::DrawPolygon(image->surface, image->camera, points, a, b,
                                         FromColorRef(c), FromColorRef(d))
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}

// ids needs room for b entries, the limit handed to the renderer's search. Returns the number
// found, which may be 0, or -1 on failure.
int XelImageNearest(XEL_IMAGE image, const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids,
                    unsigned short b) {
  try {
    if (image == nullptr || ids == nullptr || b == 0) return -1;
    std::vector<QxHost::PickedFeature> found;
    image->renderer.Nearest(image->Request(0), {pt.x + 0.5, pt.y + 0.5}, a, b, found);
    for (std::size_t i = 0; i < found.size(); ++i) ids[i] = QxHost::MakeFeatureId(found[i].ref);
    return static_cast<int>(found.size());
  } catch (...) {
    return -1;
  }
}

void XelImageSetExternalDrawOverlay(XEL_IMAGE image, XEL_OVERLAY_CALLBACK callback,
                                    void* param) {
  if (image == nullptr) return;
  image->overlay = callback;
  // Removing the callback also drops its parameter, so no pointer to the application's data stays
  // behind.
  image->overlayParam = callback != nullptr ? param : nullptr;
}

// Returns how many boxes there are, even when fewer fit: with 12 boxes and a capacity of 5, five
// are written and 12 is returned. Null boxes with capacity 0 just asks for the number. A name that
// follows a curve has a box for each glyph, which is why labels tells the label of each box.
int XelHostImageLabelBoxes(XEL_IMAGE image, RECT* boxes, int* labels, int capacity) {
  if (image == nullptr || (boxes == nullptr && capacity > 0)) return -1;
  const std::vector<QxHost::LabelBox>& placed = image->renderer.Labels();
  const std::vector<int>& labelOf = image->renderer.LabelOf();
  const int count = static_cast<int>(placed.size());
  for (int i = 0; i < count && i < capacity; ++i) {
    // Rounded inwards: boxes that do not overlap stay apart.
    boxes[i].left = static_cast<LONG>(std::ceil(placed[i].x0));
    boxes[i].top = static_cast<LONG>(std::ceil(placed[i].y0));
    boxes[i].right = static_cast<LONG>(std::floor(placed[i].x1));
    boxes[i].bottom = static_cast<LONG>(std::floor(placed[i].y1));
    if (labels != nullptr) labels[i] = labelOf[static_cast<std::size_t>(i)];
  }
  return count;
}

int XelHostImageLabelCount(XEL_IMAGE image) {
  return image != nullptr ? image->renderer.LabelCount() : -1;
}

int XelHostImageLabelText(XEL_IMAGE image, int label, char* text, int room) {
  if (image == nullptr || text == nullptr || room <= 0) return -1;
  const std::vector<std::string>& texts = image->renderer.LabelTexts();
  if (label < 0 || static_cast<std::size_t>(label) >= texts.size()) return -1;
  const std::string& t = texts[static_cast<std::size_t>(label)];
  QxHost::CopyText(text, static_cast<std::size_t>(room), t.data(), t.size());
  // Measured after copying, so the result is the length of what the caller's buffer holds, not of
  // the full label.
  return static_cast<int>(std::strlen(text));
}

// A limit of zero or less brings back the default for that limit, each independently of the other.
int XelHostImageSetLabelCacheLimits(XEL_IMAGE image, int shapes, int bytes) {
  if (image == nullptr) return 0;
  using QxHost::GlyphCache;
  image->renderer.Glyphs().SetLimits(
      shapes > 0 ? static_cast<std::size_t>(shapes) : GlyphCache::kMaxShapes,
      bytes > 0 ? static_cast<std::size_t>(bytes) : GlyphCache::kMaxShapeBytes);
  return 1;
}

int XelHostImageLabelCache(XEL_IMAGE image, long* bytes) {
  if (image == nullptr) return -1;
  if (bytes != nullptr) *bytes = static_cast<long>(image->renderer.Glyphs().Bytes());
  return static_cast<int>(image->renderer.Glyphs().Count());
}

int XelHostImageSetHoldLimits(XEL_IMAGE image, int features, int points) {
  if (image == nullptr) return 0;
  using QxHost::Renderer;
  image->renderer.SetHoldLimits(
      features > 0 ? static_cast<std::size_t>(features) : Renderer::kMaxHeldFeatures,
      points > 0 ? static_cast<std::size_t>(points) : Renderer::kMaxHeldPoints);
  return 1;
}

int XelHostImageHeld(XEL_IMAGE image, int* points, int* leastPriority) {
  if (image == nullptr) return -1;
  if (points != nullptr) *points = static_cast<int>(image->renderer.HeldPoints());
  if (leastPriority != nullptr) *leastPriority = image->renderer.HeldLeastPriority();
  return static_cast<int>(image->renderer.HeldFeatures());
}

int XelHostImageWritePng(XEL_IMAGE image, const char* path) {
  try {
    if (image == nullptr || path == nullptr || !image->surface.IsReady()) return 0;
    image->surface.Flush();
    const std::string target = path;
    // The picture is written beside the target and renamed at the end, so a failed write leaves an
    // existing target as it was.
    const std::string temporary = target + ".tmp";
    if (cairo_surface_write_to_png(image->surface.CairoSurface(), temporary.c_str()) !=
        CAIRO_STATUS_SUCCESS) {
      std::remove(temporary.c_str());
      return 0;
    }
    return std::rename(temporary.c_str(), target.c_str()) == 0 ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
