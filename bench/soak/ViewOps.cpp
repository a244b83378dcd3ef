// View changes and drawing through the map service, each answer checked against what the
// service and the engine document.
#include "Geodesy.h"
#include "ViewOps.h"

#include <QxMemoryDC.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace QxSoak {
namespace {

// Changes the map service's view at random and checks what the service reports back. Run turns a
// kind number into one method, which draws a variant, makes good or deliberately bad calls and
// hands a wrong answer to SoakState::Check, which throws. The view's size, style, 3D flag, overlay
// and label limit are mirrored in SoakState and must be updated with the service, because later
// checks rely on them. Centre, scale and rotation have no such copy: expected values come from the
// call's arguments or from what the service reported.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = QxHost::Geodesy::kMetresPerDegree;
// The service is expected to clamp scales to this range; ChangeScale draws from 0.003 to 500000 to
// pass both ends.
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 200000.0;
// SetCenter accepts latitudes nearer the poles but is expected to stop the centre here.
constexpr double kMaxLatitude = 85.0;
constexpr int kMaxViewWidth = 900;
constexpr int kMaxViewHeight = 700;
constexpr int kBeyondMaxSize = 5000;  // past the engine's largest image, 4096
constexpr int kPickRoom = 32;
constexpr int kConfigIds = 4;
// The background of the sample styles, 0xRRGGBB, and the tolerance of a pixel read back
// from a 16-bit context.
constexpr std::uint32_t kBackground[] = {0xF2EFE9, 0x1F2430};
constexpr const char* kStyles[] = {"day", "night"};
constexpr const char* kNoSuchStyle = "dusk";
// A 5-bit channel moves in steps of about 8. Cut to 5 bits, 0xF2 (242) becomes 30, which PixelAt
// widens to 247, five away from the true colour.
constexpr int kChannelSlack16 = 8;
constexpr int kChannelSlack32 = 1;
constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();
// A perspective in effect, as XelImageGetPerspective reports it.
constexpr int kCameraOn = 2;
constexpr int kCameraOff = 1;

double Normalised(double angle) {
  // fmod keeps the sign of its input, so -30 stays -30 and the next line makes it 330.
  double a = std::fmod(angle, 360.0);
  if (a < 0) a += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which has to become 0 to stay inside
  // [0, 360).
  return a >= 360.0 ? 0.0 : a;
}

// The difference of two bearings, 0 to 180.
double AngleGap(double a, double b) {
  // For 350 and 10 the plain difference is 340, and the way round through north gives 20.
  const double d = std::fabs(Normalised(a) - Normalised(b));
  return std::min(d, 360.0 - d);
}

double ClampScale(double scale) { return std::min(kMaxScale, std::max(kMinScale, scale)); }

// The tolerance is relative: 0.0002 at a scale of 200000, but only 1e-11 at 0.01.
bool NearScale(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(a, b); }

// Metres between two positions, flat about their middle: enough for pixel-sized gaps.
double Metres(const tagLonLat& a, const tagLonLat& b) {
  // Degrees of longitude shrink with the cosine of the latitude; at 60 degrees they count half.
  const double cosLat = std::cos((a.lat + b.lat) * 0.5 * kPi / 180.0);
  return std::hypot((a.lon - b.lon) * cosLat, a.lat - b.lat) * kMetresPerDegree;
}

// A pixel of the context as 0xRRGGBB, 16-bit pixels widened to 8 bits per channel.
std::uint32_t PixelAt(HDC dc, int bits, int x, int y) {
  int stride = 0;
  // The stride is in bytes and rows count from the start of the pixel memory. Nothing here checks
  // x and y, so callers must stay inside the context.
  const auto* row = static_cast<const std::uint8_t*>(QxMemoryDCPixels(dc, &stride)) +
                    static_cast<std::ptrdiff_t>(y) * stride;
  // Every depth other than 32 is read as 16-bit pixels.
  if (bits == 32) {
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
  }
  const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 2;
  const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
  // Red has 5 bits, green 6 and blue 5. Adding half the divisor rounds to the nearest value, and
  // full scale stays full: 31 widens to 255.
  const std::uint32_t r = (v >> 11) & 31u, g = (v >> 5) & 63u, b = v & 31u;
  return (((r * 255 + 15) / 31) << 16) | (((g * 255 + 31) / 63) << 8) | ((b * 255 + 15) / 31);
}

// Compares channel by channel, since whole numbers mislead: 0x010000 and 0x00FFFF differ by 1 as
// numbers but by 255 in green and blue.
bool CloseColour(std::uint32_t a, std::uint32_t b, int slack) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > slack) return false;
  }
  return true;
}

}  // namespace

// Draws a short line and a triangle about the view's centre whenever the map is drawn,
// and remembers whether the service drew them.
class ViewOps::Overlay : public Velmor::CMapOverlay {
 public:
  explicit Overlay(SoakState& state) : state_(state) {}
  void Draw(void* param) override {
    // Runs inside the service's drawing, where mistakes are only counted. SwitchLayers looks at
    // the counts, so a failure is reported at the next layer switch and not at the drawing that
    // caused it.
    ++calls;
    if (param != this) ++badParams;
    Velmor::CMapService& service = state_.Service();
    tagLonLat c{0, 0};
    service.GetCenter(c);
    // The scale is in metres per pixel, so this is about 20 pixels expressed in degrees, and the
    // shapes keep their size on screen at any scale.
    const double d = service.GetScale() * 20.0 / kMetresPerDegree;
    tagLonLat line[] = {{c.lon - d, c.lat}, {c.lon + d, c.lat + d}};
    tagLonLat triangle[] = {{c.lon, c.lat}, {c.lon + d, c.lat}, {c.lon, c.lat + d}};
    if (service.Polyline(line, 2, 3, 0x000000FF, 0 /* solid */) != 1) ++failures;
    if (service.Polygon(triangle, 3, 1, 0x8000FF00, 0x00FF0000) != 1) ++failures;
  }
  // Handing out its own address lets Draw notice when the service passes back some other
  // parameter.
  void* GetDrawParam() override { return this; }

  std::size_t calls = 0;
  std::size_t badParams = 0;
  std::size_t failures = 0;

 private:
  SoakState& state_;
};

ViewOps::ViewOps(SoakState& state)
    : state_(state),
      random_(state.Random()),
      overlay_(new Overlay(state)) {}

// The service may still hold the overlay's plain pointer, so it is taken away before the member
// that owns the overlay is destroyed.
ViewOps::~ViewOps() { state_.Service().SetOverlay(nullptr); }

void ViewOps::Run(std::size_t kind) {
  switch (kind) {
    case 0: MoveCentre(); break;
    case 1: ChangeScale(); break;
    case 2: Turn(); break;
    case 3: Resize(); break;
    case 4: ChangeCamera(); break;
    case 5: Draw(); break;
    case 6: SwitchLayers(); break;
    case 7: SwitchStyle(); break;
    case 8: Convert(); break;
    case 9: Pick(); break;
    case 10: Fit(); break;
    // Every number from 11 up lands here, so a new kind without its own case would run as a new
    // image.
    default: NewImage(); break;
  }
}

tagLonLat ViewOps::SomePosition() {
  // One position in ten lies anywhere up to 89 degrees of latitude, which also covers centres
  // beyond the 85-degree stop.
  if (random_.Chance(0.1)) return {random_.Real(-180.0, 180.0), random_.Real(-89.0, 89.0)};
  const std::vector<MapFileInfo>& files = state_.Data().Files();
  // With no file open the position comes from some file of the data set, so it falls where nothing
  // is loaded.
  const MapFileInfo& file = state_.AnyOpen() ? files[random_.Pick(state_.Open()).file]
                                             : random_.Pick(files);
  return {random_.Real(file.min.lon, file.max.lon), random_.Real(file.min.lat, file.max.lat)};
}

void ViewOps::CheckViewKept(const tagLonLat& centre, double scale, double rotation,
                            const char* what) {
  Velmor::CMapService& service = state_.Service();
  tagLonLat now{0, 0};
  state_.Check(service.GetCenter(now) == 1, "%s: no centre", what);
  // 1e-7 degrees is about a centimetre on the ground, enough for rounding but not for a real move.
  state_.Check(std::fabs(now.lon - centre.lon) < 1e-7 && std::fabs(now.lat - centre.lat) < 1e-7,
               "%s: the centre moved from %.7f,%.7f to %.7f,%.7f", what, centre.lon, centre.lat,
               now.lon, now.lat);
  state_.Check(NearScale(service.GetScale(), scale), "%s: the scale changed from %g to %g", what,
               scale, service.GetScale());
  // Compared as a gap between bearings, so that a rotation just under 360 still equals 0.
  state_.Check(AngleGap(service.GetRotation(), rotation) < 1e-6,
               "%s: the rotation changed from %g to %g", what, rotation, service.GetRotation());
}

tagLonLat ViewOps::Centre() const {
  tagLonLat centre{0, 0};
  state_.Service().GetCenter(centre);
  return centre;
}

void ViewOps::MoveCentre() {
  Velmor::CMapService& service = state_.Service();
  tagLonLat before{0, 0};
  state_.Check(service.GetCenter(before) == 1, "GetCenter failed on an image");
  // Of ten draws, five set a centre, one tries a bad one, two shift by pixels, one places a
  // position at a pixel and one centres on the open files.
  const std::size_t variant = random_.Below(10);
  if (variant < 5) {
    const tagLonLat p = SomePosition();
    // Both overloads get the same position and must behave alike.
    const int set = random_.Chance(0.5) ? service.SetCenter(p) : service.SetCenter(p.lon, p.lat);
    state_.Check(set == 1, "SetCenter(%.7f, %.7f) refused a position on the globe", p.lon, p.lat);
    // Only the latitude is limited: a request for 89 degrees must end at 85, with the longitude
    // untouched.
    const tagLonLat expected{p.lon, std::max(-kMaxLatitude, std::min(kMaxLatitude, p.lat))};
    CheckViewKept(expected, service.GetScale(), service.GetRotation(), "SetCenter");
  } else if (variant == 5) {
    // Off the globe or not a number: refused, the centre unchanged.
    const tagLonLat bad[] = {{kQuietNaN, 10.0}, {10.0, kQuietNaN}, {0.0, random_.Real(90.5, 1000.0)},
                             {0.0, -random_.Real(90.5, 1000.0)}, {random_.Real(180.5, 1e6), 0.0}};
    const tagLonLat p = bad[random_.Below(5)];
    state_.Check(service.SetCenter(p) == 0, "SetCenter(%g, %g) took a position off the globe", p.lon,
                 p.lat);
    // The centre must be the one read at the top of the method, so a refusal may not leave half of
    // the new position behind.
    CheckViewKept(before, service.GetScale(), service.GetRotation(), "a refused SetCenter");
  } else if (variant <= 7) {
    // The map moves by the pixels given: the centre goes to the position that was there.
    const int dx = static_cast<int>(random_.Between(-state_.viewWidth, state_.viewWidth));
    const int dy = static_cast<int>(random_.Between(-state_.viewHeight, state_.viewHeight));
    POINT c{0, 0};
    tagLonLat target{0, 0}, beside{0, 0};
    // The target is worked out before the move, while the old view still defines the pixels. If
    // one of the conversions fails, for instance at a 3D pixel that shows no ground, there is no
    // prediction and the move goes unchecked.
    const bool known = service.LL2XY(before, c) == 1 &&
                       service.XY2LL(POINT{c.x + dx, c.y + dy}, target) == 1 &&
                       service.XY2LL(POINT{c.x + dx + 1, c.y + dy + 1}, beside) == 1;
    // A pixel's size there, on the ground: far from the centre the flat projection
    // stretches it.
    const double pixel = Metres(target, beside);
    // The call is made in every view, but its result is judged only for a flat view and a known
    // target below 80 degrees, well clear of the latitude stop.
    const int moved = service.AdjustCenter(dx, dy);
    // In the flat view every pixel whose position lies on the globe can be moved to.
    if (!state_.threeD && known && std::fabs(target.lat) < 80.0 && std::fabs(target.lon) < 180.0) {
      state_.Check(moved == 1, "AdjustCenter(%d, %d) to %.7f,%.7f failed in the flat view", dx, dy,
                   target.lon, target.lat);
      tagLonLat now{0, 0};
      service.GetCenter(now);
      {
        // Allows for rounding to whole pixels at both ends, two pixels' worth at the target and
        // two at the centre. With a diagonal of 1.4 m and a scale of 1 the limit is 4.8 m.
        state_.Check(Metres(now, target) <= 2.0 * (pixel + service.GetScale()),
                     "AdjustCenter(%d, %d) moved the centre from %.7f,%.7f to %.7f,%.7f, %.2f m from %.7f,%.7f "
                     "(pixel %ld,%ld, scale %g, rotation %g, view %d x %d)",
                     dx, dy, before.lon, before.lat, now.lon, now.lat, Metres(now, target), target.lon, target.lat,
                     static_cast<long>(c.x), static_cast<long>(c.y), service.GetScale(), service.GetRotation(),
                     state_.viewWidth, state_.viewHeight);
      }
    }
  } else if (variant == 8) {
    // A position placed at a pixel is found at that pixel.
    const POINT pt{static_cast<LONG>(random_.Below(static_cast<std::size_t>(state_.viewWidth))),
                   static_cast<LONG>(random_.Below(static_cast<std::size_t>(state_.viewHeight)))};
    const tagLonLat p = SomePosition();
    // Refused where the centre it needs lies off the globe or the pixel shows no ground:
    // the view stays as it was.
    const double scale = service.GetScale(), rotation = service.GetRotation();
    const int placed = service.SetPosition(pt, p);
    // The scale and rotation were read before the call, so a refusal that had already changed them
    // would show here.
    if (placed == 0) CheckViewKept(before, scale, rotation, "a refused SetPosition");
    POINT back{0, 0};
    // Judged only where the service can turn the position back into a pixel, and away from the
    // poles. One pixel of difference is left for rounding.
    if (placed == 1 && std::fabs(p.lat) < 80.0 && service.LL2XY(p, back) == 1) {
      state_.Check(std::labs(back.x - pt.x) <= 1 && std::labs(back.y - pt.y) <= 1,
                   "SetPosition put %.7f,%.7f at %ld,%ld, not at %ld,%ld (%s view %d x %d, scale %g, "
                   "rotation %g, centre %.7f,%.7f)",
                   p.lon, p.lat, static_cast<long>(back.x), static_cast<long>(back.y), static_cast<long>(pt.x),
                   static_cast<long>(pt.y), state_.threeD ? "3D" : "flat", state_.viewWidth, state_.viewHeight,
                   scale, rotation, Centre().lon, Centre().lat);
    }
  } else {
    service.CenterMap();
    service.SetDirty();
    tagLonLat min{0, 0}, max{0, 0};
    // The expected centre is the middle of the union of all open files, not an average of their
    // middles: spans of 10 to 11 and 12 to 14 give 12. With no file open there is nothing to
    // compare.
    if (state_.OpenBounds(min, max)) {
      const tagLonLat middle{(min.lon + max.lon) / 2, (min.lat + max.lat) / 2};
      CheckViewKept(middle, service.GetScale(), service.GetRotation(), "CenterMap");
    }
  }
}

void ViewOps::ChangeScale() {
  Velmor::CMapService& service = state_.Service();
  const double before = service.GetScale();
  state_.Check(before >= kMinScale && before <= kMaxScale, "the scale %g is out of range", before);
  const std::size_t variant = random_.Below(8);
  if (variant < 4) {
    const double scale = random_.LogReal(0.003, 500000.0);
    service.SetScale(scale);
    // Values outside the range are clamped, not refused: 0.003 must give 0.01 and 500000 must give
    // 200000.
    state_.Check(NearScale(service.GetScale(), ClampScale(scale)), "SetScale(%g) gave %g", scale,
                 service.GetScale());
  } else if (variant == 4) {
    // Unlike a small positive scale, which is clamped, zero, negative values and NaN must leave
    // the scale as it was.
    const double bad[] = {0.0, -random_.Real(0.0, 1000.0), kQuietNaN};
    service.SetScale(bad[random_.Below(3)]);
    state_.Check(NearScale(service.GetScale(), before), "a bad scale changed %g to %g", before,
                 service.GetScale());
  } else if (variant <= 6) {
    const double factor = random_.LogReal(0.2, 5.0);
    service.AdjustScale(factor);
    // The product is clamped, not the factor: 100000 times 5 must give 200000.
    state_.Check(NearScale(service.GetScale(), ClampScale(before * factor)),
                 "AdjustScale(%g) of %g gave %g", factor, before, service.GetScale());
  } else {
    // Each draw level's scale is drawn with that level.
    const int level = static_cast<int>(random_.Below(20));
    const double scale = service.GetScaleByLevel(level);
    state_.Check(scale > 0, "GetScaleByLevel(%d) gave %g", level, scale);
    const double next = service.GetScaleByLevel(level + 1);
    // Where two neighbouring levels share a scale, the way back from scale to level has no single
    // answer, so the round trip is checked only when they differ.
    if (next != scale) {
      state_.Check(service.GetLevelByScale(scale) == level, "GetLevelByScale(%g) gave %d, not %d",
                   scale, service.GetLevelByScale(scale), level);
    }
    service.SetScale(scale);
  }
}

void ViewOps::Turn() {
  Velmor::CMapService& service = state_.Service();
  const double before = service.GetRotation();
  state_.Check(before >= 0.0 && before < 360.0, "the rotation %g is out of [0, 360)", before);
  const std::size_t variant = random_.Below(5);
  if (variant < 2) {
    // Goes through more than two full turns each way; -1000, for example, must come out as 80.
    const double angle = random_.Real(-1000.0, 1000.0);
    service.SetRotation(angle);
    state_.Check(AngleGap(service.GetRotation(), angle) < 1e-6, "SetRotation(%g) gave %g", angle,
                 service.GetRotation());
  } else if (variant < 4) {
    const double angle = random_.Real(-200.0, 200.0);
    service.AdjustRotation(angle);
    // The sum may leave the circle, as 350 + 30 = 380 does, and the gap to a reported 20 is still
    // 0.
    state_.Check(AngleGap(service.GetRotation(), before + angle) < 1e-6,
                 "AdjustRotation(%g) of %g gave %g", angle, before, service.GetRotation());
  } else {
    service.SetRotation(kQuietNaN);
    state_.Check(AngleGap(service.GetRotation(), before) < 1e-9, "SetRotation(NaN) turned the view");
  }
  // AngleGap normalises both angles and would accept 370 for 10, so the range needs a check of its
  // own.
  state_.Check(service.GetRotation() >= 0.0 && service.GetRotation() < 360.0,
               "the rotation %g is out of [0, 360)", service.GetRotation());
}

void ViewOps::Resize() {
  Velmor::CMapService& service = state_.Service();
  // The range starts at 1, so views a single pixel wide or high come up too.
  const int width = static_cast<int>(random_.Between(1, kMaxViewWidth));
  const int height = static_cast<int>(random_.Between(1, kMaxViewHeight));
  const auto w = static_cast<unsigned short>(width);
  const auto h = static_cast<unsigned short>(height);
  const std::size_t variant = random_.Below(6);
  int result = 0;
  if (variant < 2) {
    result = service.SetSize(w, h, 0, 0);
  } else if (variant == 2) {
    result = service.AdjustSize(w, h, 0, 0);
  } else if (variant == 3) {
    // With left and top at 0, the right and bottom edges are the width and height themselves.
    result = service.SetSize(RECT{0, 0, width, height});
  } else {
    // Sizes the engine refuses; the view keeps its image, and a good size follows.
    const bool zero = variant == 4;
    // Variant 4 spoils only the width and variant 5 only the height, so each limit is tested with
    // the other side valid.
    const int refused = service.SetSize(zero ? 0 : w, zero ? h : static_cast<unsigned short>(kBeyondMaxSize), 0, 0);
    state_.Check(refused == 0, "SetSize took a size of %d x %d", zero ? 0 : width,
                 zero ? height : kBeyondMaxSize);
    // A valid size follows the refusal, so that the checks below hold for every variant.
    result = service.SetSize(w, h, 0, 0);
  }
  state_.Check(result == 1, "the view size %d x %d was refused", width, height);
  int gotWidth = 0, gotHeight = 0;
  service.GetSize(gotWidth, gotHeight);
  state_.Check(gotWidth == width && gotHeight == height, "GetSize gave %d x %d after %d x %d",
               gotWidth, gotHeight, width, height);
  // Later operations draw their pixels from this size and Draw compares the bitmap with it, so it
  // is stored only once the service has confirmed it.
  state_.viewWidth = width;
  state_.viewHeight = height;
  tagLonLat min{0, 0}, max{0, 0}, centre{0, 0};
  service.GetViewBound(min, max);
  service.GetCenter(centre);
  state_.Check(min.lon <= max.lon && min.lat <= max.lat, "the view bound is inside out");
  // The centre is looked for inside the bound only in the flat view and away from the poles; in 3D
  // only the order of the corners is checked.
  if (!state_.threeD && std::fabs(centre.lat) < 80.0) {
    const double slack = 1e-7;
    state_.Check(centre.lon >= min.lon - slack && centre.lon <= max.lon + slack &&
                     centre.lat >= min.lat - slack && centre.lat <= max.lat + slack,
                 "the view bound does not hold the centre");
  }
}

void ViewOps::ChangeCamera() {
  Velmor::CMapService& service = state_.Service();
  double fov = 0;
  long far = 0, row = 0, x = 0, y = 0, z = 0;
  // From 3D, half of the calls go back to the flat view; the rest, and every call from the flat
  // view, set a new random camera.
  if (state_.threeD && random_.Chance(0.5)) {
    service.Set3DMode(0);
    state_.threeD = false;
    state_.Check(service.Get3DMode() == 0, "Set3DMode(0) left the 3D flag set");
    state_.Check(service.GetPerspective(fov, far, row) == kCameraOff,
                 "the camera is still on after Set3DMode(0)");
    return;
  }
  const long ex = random_.Between(-300, 300), ey = random_.Between(0, 1200);
  const long ez = random_.Between(20, 1000);
  const double efov = random_.Real(15.0, 120.0);
  const long efar = random_.Chance(0.5) ? 0 : random_.Between(200, 20000);
  // The row is a percentage of the view's height, and 0 stands for the middle, which is how
  // Convert works out where the centre should appear.
  const long erow = random_.Chance(0.3) ? 0 : random_.Between(10, 90);
  service.Set3DMode(1);
  service.SetEyePosition(ex, ey, ez);
  service.SetPerspective(efov, efar, erow);
  // The eye and the perspective are not view changes of the service's own: the next
  // drawing must be asked for.
  service.SetDirty();
  state_.threeD = true;
  state_.Check(service.Get3DMode() == 1, "Set3DMode(1) left the flat flag");
  // The eye is made of whole numbers and must come back exactly; only the field of view is given a
  // tolerance.
  state_.Check(service.GetEyePosition(x, y, z) == 1 && x == ex && y == ey && z == ez,
               "the eye %ld,%ld,%ld came back as %ld,%ld,%ld", ex, ey, ez, x, y, z);
  state_.Check(service.GetPerspective(fov, far, row) == kCameraOn && std::fabs(fov - efov) < 1e-9 &&
                   far == efar && row == erow,
               "the perspective %g,%ld,%ld came back as %g,%ld,%ld", efov, efar, erow, fov, far, row);
}

void ViewOps::CheckBackground(int width, int height) {
  const std::uint32_t expected = kBackground[state_.style];
  const int slack = state_.DcBits() == 16 ? kChannelSlack16 : kChannelSlack32;
  // Only this pixel is compared with the configured colour. The others must equal it exactly,
  // since one colour in one context always gives the same pixel value.
  const std::uint32_t first = PixelAt(state_.Dc(), state_.DcBits(), 0, 0);
  state_.Check(CloseColour(first, expected, slack),
               "an empty %s map is %06x, not its background %06x", kStyles[state_.style],
               static_cast<unsigned>(first), static_cast<unsigned>(expected));
  // A sample is enough for a plain area: 640 x 480 takes 69 rows of 128 pixels, 8832 reads.
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 5) {
      const std::uint32_t pixel = PixelAt(state_.Dc(), state_.DcBits(), x, y);
      state_.Check(pixel == first, "an empty map has %06x at %d,%d beside its background %06x",
                   static_cast<unsigned>(pixel), x, y, static_cast<unsigned>(first));
    }
  }
}

void ViewOps::Draw() {
  Velmor::CMapService& service = state_.Service();
  // Most drawings use option 0, the rest any value from 0 to 3; bit 2 leaves the overlay out.
  const auto option = static_cast<unsigned short>(random_.Chance(0.7) ? 0 : random_.Below(4));
  const bool atOrigin = random_.Chance(0.8);
  const int x = atOrigin ? 0 : static_cast<int>(random_.Between(-100, 100));
  const int y = atOrigin ? 0 : static_cast<int>(random_.Between(-100, 100));
  const bool viewSize = random_.Chance(0.6);
  // -1 asks for the view's own size, which the background check below has to put back in.
  const int width = viewSize ? -1 : static_cast<int>(random_.Between(1, kMaxViewWidth));
  const int height = viewSize ? -1 : static_cast<int>(random_.Between(1, kMaxViewHeight));
  // An empty map in the flat view is its background alone, when it is drawn afresh (an
  // image not redrawn keeps the overlay of its last drawing).
  const bool overlayDrawn = state_.overlay && (option & 2u) == 0;
  // The background can be checked only when nothing else is drawn: no file, no 3D view, no
  // overlay. The drawing must also start at the origin, because CheckBackground reads from pixel
  // 0,0.
  const bool empty = !state_.AnyOpen() && !state_.threeD && atOrigin && !overlayDrawn;
  if (empty) service.SetDirty();
  // One drawing in five goes in two steps, into the image and then to the context, and both ways
  // must leave the image clean.
  if (random_.Chance(0.2)) {
    service.DrawMap(option);
    state_.Check(service.IsDirty() == 0, "DrawMap left the image dirty");
    state_.Check(service.CopyToDC(state_.Dc(), x, y) == 1, "CopyToDC failed");
  } else {
    state_.Check(service.DrawToDC(state_.Dc(), x, y, width, height, option) == 1,
                 "DrawToDC(%d, %d, %d, %d, option %u) failed", x, y, width, height, option);
    state_.Check(service.IsDirty() == 0, "DrawToDC left the image dirty");
  }
  (state_.threeD ? draws3D_ : flatDraws_)++;
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  state_.Check(service.GetMap(info, bits) == 1 && info != nullptr && bits != nullptr,
               "GetMap gave no bitmap after a drawing");
  // A bitmap header may carry a negative height for rows stored from the top down, so only its
  // size is compared.
  state_.Check(info->bmiHeader.biWidth == state_.viewWidth &&
                   std::labs(static_cast<long>(info->bmiHeader.biHeight)) == state_.viewHeight,
               "the bitmap is %ld x %ld, the view %d x %d", static_cast<long>(info->bmiHeader.biWidth),
               static_cast<long>(info->bmiHeader.biHeight), state_.viewWidth, state_.viewHeight);
  if (empty) {
    // Keeps to what was drawn and lies inside both view and context: a drawing 300 wide, a view of
    // 900 and a context of 640 give 300. This also keeps PixelAt within the pixel memory.
    const int w = std::min({viewSize ? state_.viewWidth : width, state_.viewWidth, state_.DcWidth()});
    const int h = std::min({viewSize ? state_.viewHeight : height, state_.viewHeight, state_.DcHeight()});
    CheckBackground(w, h);
  }
}

void ViewOps::SwitchLayers() {
  Velmor::CMapService& service = state_.Service();
  auto on = [this]() { return random_.Chance(0.8) ? 1 : 0; };
  // The chain stops at the first switch that is refused, so those after it are not set.
  state_.Check(service.SetDrawPoint(on()) == 1 && service.SetDrawLine(on()) == 1 &&
                   service.SetDrawArea(on()) == 1 && service.SetDrawLight(on()) == 1 &&
                   service.SetDrawAda(on()) == 1,
               "a layer switch failed");
  const auto labels = static_cast<unsigned short>(random_.Chance(0.1) ? 0 : random_.Between(1, 400));
  // The call returns the limit it replaces, which proves that the previous setting, or the 256 of
  // a new image, was still in force.
  const unsigned short previous = service.SetMaxLabelNum(labels);
  state_.Check(previous == state_.maxLabels, "SetMaxLabelNum gave %u as the previous limit, not %u",
               previous, state_.maxLabels);
  // The model takes the new limit only after the old one has been compared.
  state_.maxLabels = labels;
  service.SetDirty();
  // The overlay on or off: the engine calls it at every drawing that draws it.
  if (random_.Chance(0.3)) {
    state_.overlay = !state_.overlay;
    // The service gets only a plain pointer; ownership stays with overlay_, so the pointer must be
    // withdrawn before that object goes.
    service.SetOverlay(state_.overlay ? overlay_.get() : nullptr);
  }
  state_.Check(overlay_->badParams == 0 && overlay_->failures == 0,
               "the overlay was called with a wrong parameter or could not draw");
}

void ViewOps::SwitchStyle() {
  Velmor::CMapService& service = state_.Service();
  const std::size_t pick = random_.Below(10);
  const bool defined = pick < 9;
  // Picks 0 to 8 split five to four between day and night, and pick 9 asks for a style the
  // configuration lacks.
  const int style = static_cast<int>(pick % 2);
  const char* name = defined ? kStyles[style] : kNoSuchStyle;
  const int id = static_cast<int>(random_.Below(kConfigIds));
  // Has to be read before the switch, after which the service reports the new id.
  const bool same = id == service.GetConfigId();
  tagLonLat centre{0, 0};
  service.GetCenter(centre);
  const double scale = service.GetScale(), rotation = service.GetRotation();
  // Expected to return 1 for the undefined style as well, with the view kept and the new id in
  // force.
  state_.Check(service.SwitchConfig(id, state_.Data().ConfigFile().c_str(), name) == 1,
               "SwitchConfig(%d, %s) could not put the centre back", id, name);
  CheckViewKept(centre, scale, rotation, "SwitchConfig");
  state_.Check(service.GetConfigId() == id, "GetConfigId gave %d after switching to %d",
               service.GetConfigId(), id);
  // The colours change only for a different id with a defined style. Switching to the id already
  // in use keeps the old style, and CheckBackground would expect the wrong colour if the model
  // changed here.
  if (!same && defined) state_.style = style;
  if (random_.Chance(0.3)) {
    // The area object, unlike SwitchConfig, must report an undefined style by returning 0.
    const int configured = state_.Center().GetRoam().Config(state_.Data().ConfigFile().c_str(), name);
    state_.Check(configured == (defined ? 1 : 0), "the area object's Config(%s) gave %d", name,
                 configured);
  }
}

void ViewOps::Convert() {
  Velmor::CMapService& service = state_.Service();
  tagLonLat centre{0, 0};
  service.GetCenter(centre);
  POINT c{0, 0};
  const int converted = service.LL2XY(centre, c);
  double fov = 0;
  long far = 0, row = 0;
  // Asks the service itself whether the camera is on, because both the expected row of the centre
  // and the strictness of the checks below depend on it.
  const bool camera = service.GetPerspective(fov, far, row) == kCameraOn;
  // The 3D view shows no centre that lies beyond its far limit.
  state_.Check(converted == 1 || camera, "LL2XY of the view's centre failed in the flat view");
  // In a view 480 high, a row of 75 puts the centre at 360, and the flat view or a row of 0 puts
  // it at 240.
  const double centreRow = camera && row != 0 ? state_.viewHeight * row / 100.0 : state_.viewHeight / 2.0;
  // Adding 0.5 takes the middle of the pixel. In a view 640 wide, columns 319 and 320 both pass,
  // as the true centre lies on the edge between them.
  state_.Check(converted == 0 || (std::fabs(c.x + 0.5 - state_.viewWidth / 2.0) <= 1.0 &&
                                  std::fabs(c.y + 0.5 - centreRow) <= 1.0),
               "the centre is at pixel %ld,%ld of a %d x %d view", static_cast<long>(c.x),
               static_cast<long>(c.y), state_.viewWidth, state_.viewHeight);
  // The middle of a pixel goes back to that pixel, in the flat, turned and 3D view.
  std::vector<POINT> pixels;
  std::vector<tagLonLat> positions;
  for (int i = 0; i < 8; ++i) {
    const POINT pt{static_cast<LONG>(random_.Below(static_cast<std::size_t>(state_.viewWidth))),
                   static_cast<LONG>(random_.Below(static_cast<std::size_t>(state_.viewHeight)))};
    tagLonLat ll{0, 0};
    const int found = service.XY2LL(pt, ll);
    if (!camera) state_.Check(found == 1, "XY2LL(%ld, %ld) failed in the flat view", static_cast<long>(pt.x), static_cast<long>(pt.y));
    // Reached with a failure only in 3D, where a pixel may show no ground.
    if (found != 1) continue;
    // The flat projection goes on past the poles and the antimeridian: only positions on
    // the globe are taken back.
    state_.Check(std::isfinite(ll.lon) && std::isfinite(ll.lat), "XY2LL gave %g,%g", ll.lon, ll.lat);
    POINT back{0, 0};
    // Stays a little inside the poles and the antimeridian, where rounding could carry the
    // position off the drawn globe.
    if (std::fabs(ll.lat) >= 84.0 || std::fabs(ll.lon) >= 179.0) continue;
    // The globe is drawn once, within half a turn of longitude of the centre: a pixel
    // farther gives a position that the view shows elsewhere.
    const double reach = std::hypot(pt.x - c.x, pt.y - c.y) * service.GetScale();
    // Turns 179 degrees of longitude into metres at the centre's latitude; at 60 degrees the reach
    // is half that at the equator.
    if (reach >= 179.0 * kMetresPerDegree * std::cos(centre.lat * kPi / 180.0)) continue;
    state_.Check(service.LL2XY(ll, back) == 1, "LL2XY of %.8f,%.8f, which XY2LL gave for pixel %ld,%ld, failed (%s view, eye %s)",
                 ll.lon, ll.lat, static_cast<long>(pt.x), static_cast<long>(pt.y), camera ? "3D" : "flat", "");
    state_.Check(std::labs(back.x - pt.x) <= 1 && std::labs(back.y - pt.y) <= 1,
                 "pixel %ld,%ld went to %.8f,%.8f and back to %ld,%ld", static_cast<long>(pt.x),
                 static_cast<long>(pt.y), ll.lon, ll.lat, static_cast<long>(back.x), static_cast<long>(back.y));
    // Only pairs that passed are kept, so both lists stay in step and the list conversion below is
    // compared with known pixels.
    pixels.push_back(pt);
    positions.push_back(ll);
  }
  if (!positions.empty()) {
    // Eight entries suffice because the loop above tries eight pixels; the loop, this array and
    // the room passed below must change together.
    POINT out[8];
    POINT* outPtr = out;
    state_.Check(service.LL2XY(positions.data(), static_cast<int>(positions.size()), outPtr, 8) == 1,
                 "LL2XY of %zu positions failed", positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
      state_.Check(std::labs(out[i].x - pixels[i].x) <= 1 && std::labs(out[i].y - pixels[i].y) <= 1,
                   "LL2XY of a list put position %zu at another pixel", i);
    }
  }
}

void ViewOps::Pick() {
  Velmor::CMapService& service = state_.Service();
  // Half of the picks follow a fresh drawing; the others query the view as earlier operations left
  // it, possibly changed since it was last drawn.
  if (random_.Chance(0.5)) service.DrawToDC(state_.Dc(), 0, 0, -1, -1, 0);
  const POINT pt{static_cast<LONG>(random_.Below(static_cast<std::size_t>(state_.viewWidth))),
                 static_cast<LONG>(random_.Below(static_cast<std::size_t>(state_.viewHeight)))};
  const auto radius = static_cast<unsigned short>(random_.Below(21));
  const auto room = static_cast<unsigned short>(random_.Between(1, kPickRoom));
  // One entry more than the largest room, so that ids[room] exists even for a room of 32 and can
  // show an overrun.
  _XEL_FEATURE_ID ids[kPickRoom + 1];
  const _XEL_FEATURE_ID sentinel{{0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu, 0xDEADBEEFu}};
  std::fill(std::begin(ids), std::end(ids), sentinel);
  const int found = service.Nearest(pt, radius, ids, room);
  state_.Check(found >= 0 && found <= room, "Nearest gave %d for room %u", found, room);
  // Looks at the entry just past the room, which still holds the marker if the service stopped in
  // time.
  state_.Check(ids[room].words[0] == sentinel.words[0], "Nearest wrote past the room it was given");
  for (int i = 0; i < found; ++i) {
    state_.CheckLiveId(ids[i], "Nearest");
    // Kept so that Fit can try the identifier later, perhaps after its file has been closed.
    state_.Remember(ids[i]);
  }
}

void ViewOps::Fit() {
  Velmor::CMapService& service = state_.Service();
  const std::size_t variant = random_.Below(4);
  const int margin = static_cast<int>(random_.Between(0, 40));
  // With no file open, variant 0 falls through to the last branch and fits to a remembered feature
  // instead.
  if (variant == 0 && state_.AnyOpen()) {
    const MapFileInfo& file = state_.Data().Files()[random_.Pick(state_.Open()).file];
    const auto flag = static_cast<unsigned char>(random_.Below(2));
    state_.Check(service.RescaleAndTranslateToFit(file.min.lon, file.min.lat, file.max.lon,
                                                  file.max.lat, margin, flag) == 1,
                 "fitting the view to %s failed", file.name.c_str());
    // The margin and the flag may change the scale, but the centre must be the middle of the box
    // whatever they are.
    const tagLonLat middle{(file.min.lon + file.max.lon) / 2, (file.min.lat + file.max.lat) / 2};
    CheckViewKept(middle, service.GetScale(), service.GetRotation(), "fitting to a box");
  } else if (variant == 1) {
    tagLonLat before{0, 0};
    service.GetCenter(before);
    const double scale = service.GetScale();
    // The west side at 10 lies east of the east side at 9, so the box must be refused and the view
    // left alone.
    state_.Check(service.RescaleAndTranslateToFit(10.0, 0.0, 9.0, 1.0, margin, 0) == 0,
                 "fitting to a box west of its own west side succeeded");
    CheckViewKept(before, scale, service.GetRotation(), "a refused fit");
  } else if (variant == 2) {
    unsigned long code = 0;
    Liveness liveness = Liveness::kUnknown;
    // An unknown code carries a number that now belongs to another file, which may or may not have
    // such an area, so no answer can be predicted.
    if (!state_.RecentArea(code, liveness) || liveness == Liveness::kUnknown) return;
    const int fitted = service.RescaleAndTranslateToFit(code, margin, 0);
    // The answer follows from the model alone: 1 while the file is still open under the same
    // issue, 0 once it is closed.
    state_.Check(fitted == (liveness == Liveness::kLive ? 1 : 0),
                 "fitting to area %08lx gave %d while its file is %s", code, fitted,
                 liveness == Liveness::kLive ? "open" : "closed");
  } else {
    _XEL_FEATURE_ID id{{0, 0, 0, 0}};
    Liveness liveness = Liveness::kUnknown;
    if (!state_.RecentId(id, liveness) || liveness == Liveness::kUnknown) return;
    // Passed as a list of one identifier; live and dead are judged as for areas.
    const int fitted = service.RescaleAndTranslateToFit(&id, 1, margin, 0);
    state_.Check(fitted == (liveness == Liveness::kLive ? 1 : 0),
                 "fitting to feature %08x:%08x gave %d while its file is %s", id.words[0], id.words[1],
                 fitted, liveness == Liveness::kLive ? "open" : "closed");
  }
  service.SetDirty();
}

void ViewOps::NewImage() {
  Velmor::CMapService& service = state_.Service();
  const std::string& cfg = state_.Data().ConfigFile();
  if (random_.Chance(0.5)) {
    const int width = static_cast<int>(random_.Between(1, 800));
    const int height = static_cast<int>(random_.Between(1, 600));
    // This frees the context that the present image was created on, so a new image must follow
    // before the next drawing; the last line of the method sees to that.
    state_.Check(state_.ReplaceDc(width, height, random_.Chance(0.5) ? 16 : 32),
                 "no device context of %d x %d", width, height);
  }
  if (random_.Chance(0.1)) {
    // Whatever state the refused call leaves the service in, the CreateImage below must still be
    // able to build a working image.
    state_.Check(service.Create(cfg.c_str(), kNoSuchStyle, state_.Dc()) == 0,
                 "Create took a style the configuration does not define");
  }
  // Also resets the 3D flag, overlay, label limit and view size in the model, so the next
  // operation starts from a known view.
  state_.CreateImage(static_cast<int>(random_.Below(2)));
}

}  // namespace QxSoak
