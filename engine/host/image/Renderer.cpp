// The drawing of one map image. Geometry goes from the file's fixed point to the ground
// plane once per feature, then through the camera into pixels; everything is clipped to a
// margin around the image before Cairo sees it.
#include "Renderer.h"

#include <algorithm>
#include <cmath>

#include "Geodesy.h"
#include "MapFormat.h"

namespace QxHost {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxPriority = FeatureSource::kMaxPriority;
// Pixels beyond the image edges that paths keep, so that wide lines and outlines end
// outside the image.
constexpr double kClipMargin = 64.0;
// Lines are never drawn wider than this, whatever their ground width.
constexpr double kMaxLineWidth = 48.0;
// Lines and areas whose bounds are smaller than this in the flat view are not drawn.
constexpr double kMinFeaturePixels = 0.6;
// Labels: the halo's width, the room kept around each label, the distance below which
// one text is not repeated, and the bend a straight stretch of a street may have.
constexpr double kHaloWidth = 3.0;
constexpr double kLabelPadding = 2.0;
constexpr double kRepeatSpacing = 160.0;
constexpr double kMaxBend = 22.0 * kPi / 180.0;
constexpr int kMaxRunsTried = 3;
// A name that follows a curve: where along the street it is tried, and the most that two
// neighbouring glyphs may turn against each other.
constexpr int kCurvedTries = 3;
constexpr double kMaxGlyphBend = 30.0 * kPi / 180.0;
// Lines and areas are antialiased with Cairo's quick rasteriser (16 levels of coverage),
// which takes half the time of its default one for a picture that looks the same on a
// device's screen; label masks are made once with the default one.
// How far, in pixels, Cairo's flattened curves (round joins and caps, glyph outlines) may
// stray from the true curve: a quarter pixel is invisible and much quicker than its 0.1.
constexpr double kTolerance = 0.25;

struct Box {
  double x0, y0, x1, y1;
};

Box ClipBox(const Camera& camera) {
  return {-kClipMargin, -kClipMargin, camera.Width() + kClipMargin,
          camera.Height() + kClipMargin};
}

void SetColor(cairo_t* cr, const Color& c) { Surface::SetSourceColor(cr, c.r, c.g, c.b, c.a); }

// Liang-Barsky: the stretch [t0, t1] of the segment a-b inside the box; false when none.
bool ClipSegment(const PixelPoint& a, const PixelPoint& b, const Box& box, double& t0,
                 double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  return true;
}

template <class P>
P Lerp(const P& a, const P& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Sutherland-Hodgman against one half-plane: keeps the points where inside(p) >= 0.
template <class P, class F>
void ClipRing(const std::vector<P>& in, std::vector<P>& out, F inside) {
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const P& cur = in[i];
    const P& prev = in[(i + n - 1) % n];
    const double dc = inside(cur);
    const double dp = inside(prev);
    if (dc >= 0.0) {
      if (dp < 0.0) out.push_back(Lerp(prev, cur, dp / (dp - dc)));
      out.push_back(cur);
    } else if (dp >= 0.0) {
      out.push_back(Lerp(prev, cur, dp / (dp - dc)));
    }
  }
}

// Adds a polyline of ground points to the current path, cut where it leaves the box or
// (3D) passes behind the camera.
void AppendPolyline(cairo_t* cr, const Camera& camera, const GroundPoint* g, std::size_t n) {
  const Box box = ClipBox(camera);
  if (n == 1) return;
  bool penDown = false;
  const bool is3D = camera.Is3D();
  const double nearDepth = camera.NearDepth() * 1.0001;
  PixelPoint last{0, 0};
  for (std::size_t i = 1; i < n; ++i) {
    GroundPoint a = g[i - 1];
    GroundPoint b = g[i];
    bool cutStart = false;
    bool cutEnd = false;
    if (is3D) {
      const double da = camera.Depth(a);
      const double db = camera.Depth(b);
      if (da < nearDepth && db < nearDepth) {
        penDown = false;
        continue;
      }
      if (da < nearDepth) {
        a = Lerp(a, b, (nearDepth - da) / (db - da));
        cutStart = true;
      } else if (db < nearDepth) {
        b = Lerp(a, b, (nearDepth - da) / (db - da));
        cutEnd = true;
      }
    }
    PixelPoint pa;
    PixelPoint pb;
    if (!camera.GroundToPixel(a, pa) || !camera.GroundToPixel(b, pb)) {
      penDown = false;
      continue;
    }
    double t0 = 0.0;
    double t1 = 1.0;
    if (!ClipSegment(pa, pb, box, t0, t1)) {
      penDown = false;
      continue;
    }
    const PixelPoint qa = t0 > 0.0 ? Lerp(pa, pb, t0) : pa;
    const PixelPoint qb = t1 < 1.0 ? Lerp(pa, pb, t1) : pb;
    if (!penDown || cutStart || t0 > 0.0 || qa.x != last.x || qa.y != last.y) {
      cairo_move_to(cr, qa.x, qa.y);
    }
    cairo_line_to(cr, qb.x, qb.y);
    last = qb;
    penDown = !(cutEnd || t1 < 1.0);
  }
}

// Adds one closed ring of ground points, clipped to the box (and the near limit in 3D).
void AppendRing(cairo_t* cr, const Camera& camera, const GroundPoint* g, std::size_t n,
                std::vector<GroundPoint>& groundTmp, std::vector<PixelPoint>& pixels,
                std::vector<PixelPoint>& tmp) {
  if (n < 3) return;
  const GroundPoint* ring = g;
  std::size_t count = n;
  if (camera.Is3D()) {
    groundTmp.assign(g, g + n);
    std::vector<GroundPoint> clipped;
    const double nearDepth = camera.NearDepth() * 1.0001;
    ClipRing(groundTmp, clipped, [&](const GroundPoint& p) { return camera.Depth(p) - nearDepth; });
    groundTmp.swap(clipped);
    ring = groundTmp.data();
    count = groundTmp.size();
    if (count < 3) return;
  }
  pixels.resize(count);
  bool outside = false;
  const Box box = ClipBox(camera);
  for (std::size_t i = 0; i < count; ++i) {
    if (!camera.GroundToPixel(ring[i], pixels[i])) return;
    const PixelPoint& p = pixels[i];
    if (p.x < box.x0 || p.x > box.x1 || p.y < box.y0 || p.y > box.y1) outside = true;
  }
  if (outside) {
    ClipRing(pixels, tmp, [&](const PixelPoint& p) { return p.x - box.x0; });
    ClipRing(tmp, pixels, [&](const PixelPoint& p) { return box.x1 - p.x; });
    ClipRing(pixels, tmp, [&](const PixelPoint& p) { return p.y - box.y0; });
    ClipRing(tmp, pixels, [&](const PixelPoint& p) { return box.y1 - p.y; });
    if (pixels.size() < 3) return;
  }
  cairo_move_to(cr, pixels[0].x, pixels[0].y);
  for (std::size_t i = 1; i < pixels.size(); ++i) cairo_line_to(cr, pixels[i].x, pixels[i].y);
  cairo_close_path(cr);
}

// Where each glyph of a text goes when it follows a polyline: its middle on the line,
// turned to the line there.
struct GlyphPose {
  double x;
  double y;
  double angle;
};

// Lays the text along `line`, its middle at `share` of the line's length, reading left to
// right; false when the line is too short or bends too sharply under the text.
bool PlaceAlong(const std::vector<PixelPoint>& line, double share, const TextShape& shape,
                std::vector<GlyphPose>& poses) {
  poses.clear();
  if (line.size() < 2 || shape.glyphs.empty()) return false;
  std::vector<double> at(line.size(), 0.0);  // arc length at each point
  for (std::size_t i = 1; i < line.size(); ++i) {
    at[i] = at[i - 1] + std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  }
  const double total = at.back();
  const double start = total * share - shape.width / 2.0;
  if (start < 0.0 || start + shape.width > total) return false;
  auto pointAt = [&](double arc, PixelPoint& p, double& angle) {
    std::size_t k = static_cast<std::size_t>(std::upper_bound(at.begin(), at.end(), arc) - at.begin());
    k = std::max<std::size_t>(1, std::min(k, line.size() - 1));
    const double len = at[k] - at[k - 1];
    const double t = len > 0.0 ? (arc - at[k - 1]) / len : 0.0;
    p = Lerp(line[k - 1], line[k], t);
    angle = std::atan2(line[k].y - line[k - 1].y, line[k].x - line[k - 1].x);
  };
  PixelPoint first, last;
  double a0 = 0.0, a1 = 0.0;
  pointAt(start, first, a0);
  pointAt(start + shape.width, last, a1);
  const bool reversed = last.x < first.x;  // the text would stand on its head
  double previous = 0.0;
  for (std::size_t g = 0; g < shape.glyphs.size(); ++g) {
    const double middle = shape.glyphs[g].x + shape.glyphs[g].advance / 2.0;
    const double arc = reversed ? start + shape.width - middle : start + middle;
    GlyphPose pose;
    PixelPoint p;
    pointAt(arc, p, pose.angle);
    if (reversed) pose.angle += kPi;
    pose.x = p.x;
    pose.y = p.y;
    if (g > 0) {
      double bend = std::fabs(pose.angle - previous);
      if (bend > kPi) bend = 2.0 * kPi - bend;
      if (bend > kMaxGlyphBend) return false;
    }
    previous = pose.angle;
    poses.push_back(pose);
  }
  return true;
}

double LineWidth(const CategoryStyle& s, double scale) {
  return std::min(kMaxLineWidth, std::max(s.width, s.widthMetres / scale));
}

bool IsAdaCategory(const std::string& name) { return name.compare(0, 9, "boundary.") == 0; }
bool IsPlaceCategory(const std::string& name) { return name.compare(0, 6, "place.") == 0; }

double SegmentDistance(const PixelPoint& p, const PixelPoint& a, const PixelPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

FixedBounds ToFixedBounds(double minLon, double minLat, double maxLon, double maxLat) {
  auto clampLon = [](double v) { return std::max(-180.0, std::min(180.0, v)); };
  auto clampLat = [](double v) { return std::max(-90.0, std::min(90.0, v)); };
  FixedBounds b;
  b.minLon = ToFixed(clampLon(minLon));
  b.maxLon = ToFixed(clampLon(maxLon));
  b.minLat = ToFixed(clampLat(minLat));
  b.maxLat = ToFixed(clampLat(maxLat));
  return b;
}

// The geographic bounds of the view widened by `pixels` on each side.
bool ViewRect(const Camera& camera, double pixels, FixedBounds& rect) {
  double minLon = 0, minLat = 0, maxLon = 0, maxLat = 0;
  if (!camera.GeoBounds(minLon, minLat, maxLon, maxLat)) return false;
  const double degLat = pixels * camera.Scale() / Geodesy::kMetresPerDegree;
  const double degLon = degLat / std::max(0.01, std::cos(camera.CenterLat() * kPi / 180.0));
  rect = ToFixedBounds(minLon - degLon, minLat - degLat, maxLon + degLon, maxLat + degLat);
  return true;
}

// In the 3D view, what lies on the ground stays below the horizon.
void ClipToGround(cairo_t* cr, const Camera& camera) {
  if (!camera.Is3D()) return;
  cairo_rectangle(cr, 0, camera.GroundTopRow(), camera.Width(),
                  camera.Height() - camera.GroundTopRow());
  cairo_clip(cr);
}

// The caller's positions of a route line or polygon on the ground plane; false when one
// of them is not a number.
bool ToGroundPoints(const Camera& camera, const tagLonLat* points, int count,
                    std::vector<GroundPoint>& ground) {
  ground.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].lon) || !std::isfinite(points[i].lat)) return false;
    ground.push_back(camera.ToGround(points[i].lon, points[i].lat));
  }
  return true;
}

}  // namespace

const std::vector<int>& Renderer::StylesOf(const RenderRequest& request, int file) {
  if (stylesSerial_ != styleSerial_ || stylesFor_ != request.style ||
      stylesGeneration_ != source_.Generation()) {
    styleOfCode_.clear();
    stylesSerial_ = styleSerial_;
    stylesFor_ = request.style;
    stylesGeneration_ = source_.Generation();
  }
  if (file < 0 || file > kMaxOpenFiles) file = 0;
  if (styleOfCode_.size() <= static_cast<std::size_t>(file)) styleOfCode_.resize(file + 1);
  std::vector<int>& styles = styleOfCode_[static_cast<std::size_t>(file)];
  if (styles.empty()) {
    const std::vector<std::string>& names = source_.Categories(*request.files, file);
    // Categories() may have prepared the statements again.
    if (stylesGeneration_ != source_.Generation()) return StylesOf(request, file);
    styles.assign(names.size() + 1, -1);
    for (std::size_t code = 0; code < names.size(); ++code) {
      if (!names[code].empty()) styles[code] = request.style->Match(names[code]);
    }
    // Bit 16 marks the administrative boundaries, bit 17 the places.
    for (std::size_t code = 0; code < names.size(); ++code) {
      if (styles[code] < 0) continue;
      if (IsAdaCategory(names[code])) styles[code] |= 1 << 16;
      if (IsPlaceCategory(names[code])) styles[code] |= 1 << 17;
    }
  }
  return styles;
}

void Renderer::Collect(const RenderRequest& request, const FixedBounds& rect, bool forPicking) {
  items_.clear();
  points_.clear();
  rings_.clear();
  texts_.clear();
  const Camera& camera = *request.camera;
  const Style& style = *request.style;
  const double scale = camera.Scale();
  const DrawSwitches& on = request.switches;
  const bool layerPoints = on.points && (level_.layers & kLayerPoints);
  const bool layerLines = on.lines && (level_.layers & kLayerLines);
  const bool layerAreas = on.areas && (level_.layers & kLayerAreas);
  const bool layerLight = on.light && (level_.layers & kLayerLight);
  const bool layerAda = on.ada && (level_.layers & kLayerAda);
  // Pixels per fixed-point unit, for the size test of the flat view.
  const double pxPerUnit = Geodesy::kMetresPerDegree / kCoordScale / scale;
  const double cosLat = std::cos(camera.CenterLat() * kPi / 180.0);
  const std::vector<int>* styles = nullptr;
  int stylesFile = -1;
  int styleIndex = -1;
  bool isAda = false;
  bool isPlace = false;

  // Raised past the level's least priority when the view holds more than the limits.
  int floor = level_.minPriority;
  auto filter = [&](const DrawFeature& f) {
    if (f.priority < floor) return false;
    if (f.file != stylesFile) {
      styles = &StylesOf(request, f.file);
      stylesFile = f.file;
    }
    if (f.category < 0 || static_cast<std::size_t>(f.category) >= styles->size()) return false;
    const int packed = (*styles)[static_cast<std::size_t>(f.category)];
    if (packed < 0) return false;
    styleIndex = packed & 0xFFFF;
    isAda = (packed & (1 << 16)) != 0;
    isPlace = (packed & (1 << 17)) != 0;
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(styleIndex)];
    if (scale > s.maxScale) return false;
    if (s.light && !layerLight) return false;
    if (isAda && !layerAda) return false;
    switch (f.kind) {
      case kKindPoint:
        if (!layerPoints) return false;
        break;
      case kKindLine:
        if (!layerLines && !isAda) return false;
        break;
      case kKindArea:
        if (!layerAreas && !isAda) return false;
        break;
      default:
        return false;
    }
    if (f.kind != kKindPoint && !camera.Is3D() && !forPicking) {
      const double w = (static_cast<double>(f.box.maxLon) - f.box.minLon) * pxPerUnit * cosLat;
      const double h = (static_cast<double>(f.box.maxLat) - f.box.minLat) * pxPerUnit;
      if (w < kMinFeaturePixels && h < kMinFeaturePixels) return false;
    }
    return true;
  };
  auto visit = [&](const DrawFeature& f, const Geometry& g) {
    Item item;
    item.style = styleIndex;
    item.kind = f.kind;
    item.priority = f.priority;
    item.flags = f.flags;
    item.layer = f.layer;
    item.file = f.file;
    item.id = f.id;
    item.pointFirst = static_cast<std::uint32_t>(points_.size());
    item.ringFirst = static_cast<std::uint32_t>(rings_.size());
    item.ringCount = static_cast<std::uint32_t>(g.ringSizes.size());
    item.text = kNoText;
    item.place = isPlace;
    for (const FixedPoint& p : g.points) points_.push_back(camera.FixedToGround(p.lon, p.lat));
    rings_.insert(rings_.end(), g.ringSizes.begin(), g.ringSizes.end());
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(styleIndex)];
    const std::string& text = f.name.empty() ? f.ref : f.name;
    if (!forPicking && s.hasText && !text.empty() && scale <= s.labelMaxScale &&
        f.priority >= level_.labelPriority) {
      item.text = static_cast<std::uint32_t>(texts_.size());
      texts_.push_back(text);
    }
    items_.push_back(item);
    if (items_.size() >= maxFeatures_ || points_.size() >= maxPoints_) {
      floor = Shed(floor);
      // One priority alone fills the limits: nothing more is read.
      if (items_.size() >= maxFeatures_ || points_.size() >= maxPoints_) floor = kMaxPriority + 1;
    }
  };
  source_.Query(*request.files, rect, level_.minPriority, filter, visit);
}

int Renderer::Shed(int floor) {
  constexpr int kLevels = kMaxPriority + 1;
  std::size_t features[kLevels] = {};
  std::size_t points[kLevels] = {};
  auto levelOf = [](int priority) { return std::max(0, std::min(kMaxPriority, priority)); };
  auto pointsOf = [this](const Item& item) {
    std::size_t n = 0;
    for (std::uint32_t r = 0; r < item.ringCount; ++r) n += rings_[item.ringFirst + r];
    return n;
  };
  for (const Item& item : items_) {
    ++features[levelOf(item.priority)];
    points[levelOf(item.priority)] += pointsOf(item);
  }
  // From the most important down, while the kept features fit in half of each limit; the
  // floor rises by one priority at least, so that every shedding lets some go.
  int least = kLevels;
  std::size_t keptFeatures = 0;
  std::size_t keptPoints = 0;
  while (least - 1 > floor) {
    const int next = least - 1;
    if (keptFeatures + features[next] > maxFeatures_ / 2 ||
        keptPoints + points[next] > maxPoints_ / 2) {
      break;
    }
    keptFeatures += features[next];
    keptPoints += points[next];
    least = next;
  }
  least = std::min(least, kMaxPriority);
  std::size_t outItem = 0;
  std::size_t outPoint = 0;
  std::size_t outRing = 0;
  std::size_t outText = 0;
  for (const Item& in : items_) {
    if (levelOf(in.priority) < least) continue;
    Item item = in;
    const std::size_t n = pointsOf(in);
    std::copy(points_.begin() + in.pointFirst, points_.begin() + in.pointFirst + n,
              points_.begin() + outPoint);
    std::copy(rings_.begin() + in.ringFirst, rings_.begin() + in.ringFirst + in.ringCount,
              rings_.begin() + outRing);
    item.pointFirst = static_cast<std::uint32_t>(outPoint);
    item.ringFirst = static_cast<std::uint32_t>(outRing);
    if (in.text != kNoText) {
      if (outText != in.text) texts_[outText] = std::move(texts_[in.text]);
      item.text = static_cast<std::uint32_t>(outText++);
    }
    outPoint += n;
    outRing += in.ringCount;
    items_[outItem++] = item;
  }
  items_.resize(outItem);
  points_.resize(outPoint);
  rings_.resize(outRing);
  texts_.resize(outText);
  return least;
}

int Renderer::HeldLeastPriority() const {
  int least = kMaxPriority + 1;
  for (const Item& item : items_) least = std::min(least, item.priority);
  return least;
}

void Renderer::AppendItemRings(cairo_t* cr, const Camera& camera, const Item& item) {
  std::uint32_t first = item.pointFirst;
  for (std::uint32_t r = 0; r < item.ringCount; ++r) {
    const std::uint32_t n = rings_[item.ringFirst + r];
    if (item.kind == kKindArea) {
      AppendRing(cr, camera, points_.data() + first, n, groundTmp_, pixelTmp_, clipTmp_);
    } else {
      AppendPolyline(cr, camera, points_.data() + first, n);
    }
    first += n;
  }
}

void Renderer::DrawAreas(cairo_t* cr, const RenderRequest& request) {
  const Style& style = *request.style;
  order_.clear();
  for (std::uint32_t i = 0; i < items_.size(); ++i) {
    if (items_[i].kind == kKindArea) order_.push_back(i);
  }
  std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int za = style.categories[static_cast<std::size_t>(items_[a].style)].z;
    const int zb = style.categories[static_cast<std::size_t>(items_[b].style)].z;
    if (za != zb) return za < zb;
    return items_[a].priority < items_[b].priority;
  });
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (std::uint32_t i : order_) {
    const Item& item = items_[i];
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
    if (!s.hasFill && !s.hasOutline) continue;
    cairo_new_path(cr);
    AppendItemRings(cr, *request.camera, item);
    if (s.hasFill) {
      SetColor(cr, s.fill);
      if (s.hasOutline) cairo_fill_preserve(cr);
      else cairo_fill(cr);
    }
    if (s.hasOutline) {
      SetColor(cr, s.outline);
      cairo_set_line_width(cr, s.outlineWidth);
      cairo_stroke(cr);
    }
  }
  cairo_new_path(cr);
}

void Renderer::DrawLines(cairo_t* cr, const RenderRequest& request) {
  const Style& style = *request.style;
  const double scale = request.camera->Scale();
  order_.clear();
  for (std::uint32_t i = 0; i < items_.size(); ++i) {
    const Item& item = items_[i];
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
    if (item.kind == kKindLine && (s.hasLine || s.hasCasing)) order_.push_back(i);
  }
  // Tunnels first, then lines on the ground, then bridges; within each, by layer, then
  // by z and priority, so that important roads lie on top.
  auto group = [&](const Item& item) {
    if (item.flags & kFlagTunnel) return 0;
    if (item.flags & kFlagBridge) return 2;
    return 1;
  };
  std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Item& ia = items_[a];
    const Item& ib = items_[b];
    if (group(ia) != group(ib)) return group(ia) < group(ib);
    if (ia.layer != ib.layer) return ia.layer < ib.layer;
    const int za = style.categories[static_cast<std::size_t>(ia.style)].z;
    const int zb = style.categories[static_cast<std::size_t>(ib.style)].z;
    if (za != zb) return za < zb;
    return ia.priority < ib.priority;
  });
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // A run of lines of one group and layer draws all its casings, then all its fills.
  std::size_t start = 0;
  while (start < order_.size()) {
    std::size_t end = start + 1;
    const Item& first = items_[order_[start]];
    const bool bridges = group(first) == 2;
    while (end < order_.size() && group(items_[order_[end]]) == group(first) &&
           items_[order_[end]].layer == first.layer && !bridges) {
      ++end;
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t k = start; k < end; ++k) {
        const Item& item = items_[order_[k]];
        const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
        const double width = LineWidth(s, scale);
        if (pass == 0 && !s.hasCasing) continue;
        if (pass == 1 && !s.hasLine) continue;
        cairo_new_path(cr);
        AppendItemRings(cr, *request.camera, item);
        if (pass == 0) {
          SetColor(cr, s.casing);
          cairo_set_line_width(cr, width + 2.0 * s.casingWidth);
        } else {
          SetColor(cr, s.line);
          cairo_set_line_width(cr, width);
        }
        Color c = pass == 0 ? s.casing : s.line;
        if (item.flags & kFlagTunnel) c.a *= 0.5;
        SetColor(cr, c);
        if (s.dashed && pass == 1) {
          const double dash[2] = {std::max(2.0, width * 2.0), std::max(2.0, width * 1.5)};
          cairo_set_dash(cr, dash, 2, 0.0);
        }
        cairo_stroke(cr);
        if (s.dashed && pass == 1) cairo_set_dash(cr, nullptr, 0, 0.0);
      }
    }
    start = end;
  }
  cairo_new_path(cr);
}

void Renderer::DrawPoints(cairo_t* cr, const RenderRequest& request) {
  const Style& style = *request.style;
  const Camera& camera = *request.camera;
  for (const Item& item : items_) {
    if (item.kind != kKindPoint) continue;
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
    if (!s.hasSymbol) continue;
    PixelPoint p;
    if (!camera.GroundToPixel(points_[item.pointFirst], p)) continue;
    if (p.x < -kClipMargin || p.y < -kClipMargin || p.x > camera.Width() + kClipMargin ||
        p.y > camera.Height() + kClipMargin) {
      continue;
    }
    cairo_new_path(cr);
    cairo_arc(cr, p.x, p.y, s.symbolSize / 2.0, 0.0, 2.0 * kPi);
    SetColor(cr, s.symbol);
    if (s.hasOutline) {
      cairo_fill_preserve(cr);
      SetColor(cr, s.outline);
      cairo_set_line_width(cr, s.outlineWidth);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
  cairo_new_path(cr);
}

void Renderer::DrawAda(cairo_t* cr, const RenderRequest& request, const FixedBounds& rect,
                       bool fills) {
  const Style& style = *request.style;
  const Camera& camera = *request.camera;
  if (fills) {
    adaShapes_.clear();
    if (request.areas == nullptr || !request.areas->AreasIn(rect, adaShapes_)) {
      adaShapes_.clear();
    }
  }
  const int fallback = style.Match("boundary.administrative");
  std::vector<GroundPoint> ground;
  std::vector<GroundPoint> groundTmp;
  std::vector<PixelPoint> pixels;
  std::vector<PixelPoint> tmp;
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const AreaShape& shape : adaShapes_) {
    // An area that holds the whole view tells nothing apart: it gets no fill, so that a
    // street map is not tinted by its country and state.
    if (fills && shape.info.bounds.minLon <= rect.minLon && shape.info.bounds.minLat <= rect.minLat &&
        shape.info.bounds.maxLon >= rect.maxLon && shape.info.bounds.maxLat >= rect.maxLat) {
      continue;
    }
    Color color;
    if (shape.hasColor) {
      color = {(shape.color & 0xFFu) / 255.0, ((shape.color >> 8) & 0xFFu) / 255.0,
               ((shape.color >> 16) & 0xFFu) / 255.0, 1.0};
    } else if (fallback >= 0 && style.categories[static_cast<std::size_t>(fallback)].hasLine) {
      if (fills) continue;  // areas without a colour of their own get no fill
      color = style.categories[static_cast<std::size_t>(fallback)].line;
    } else {
      continue;
    }
    ground.clear();
    for (const FixedPoint& p : shape.rings.points) ground.push_back(camera.FixedToGround(p.lon, p.lat));
    cairo_new_path(cr);
    std::size_t first = 0;
    for (std::uint32_t n : shape.rings.ringSizes) {
      if (first + n > ground.size()) break;
      if (fills) AppendRing(cr, camera, ground.data() + first, n, groundTmp, pixels, tmp);
      else AppendPolyline(cr, camera, ground.data() + first, n);
      first += n;
    }
    if (fills) {
      color.a = style.adaFillAlpha;
      SetColor(cr, color);
      cairo_fill(cr);
    } else {
      SetColor(cr, color);
      cairo_set_line_width(cr, style.adaWidth);
      cairo_stroke(cr);
    }
  }
  cairo_new_path(cr);
}

void Renderer::DrawLabels(cairo_t* cr, const RenderRequest& request, const LevelSettings& level) {
  const Style& style = *request.style;
  const Camera& camera = *request.camera;
  struct Candidate {
    std::uint32_t item;
    int rank;
  };
  std::vector<Candidate> candidates;
  for (std::uint32_t i = 0; i < items_.size(); ++i) {
    if (items_[i].text == kNoText) continue;
    const int kindRank = items_[i].kind == kKindPoint ? 0 : items_[i].kind == kKindLine ? 1 : 2;
    candidates.push_back({i, items_[i].priority * 4 + (3 - kindRank)});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
  int cap = request.maxLabels;
  if (level.maxLabels > 0) cap = std::min(cap, static_cast<int>(level.maxLabels));
  placer_.Reset(camera.Width(), camera.Height(), cap);
  std::vector<PixelPoint> line;
  std::vector<GlyphPose> poses;
  std::vector<LabelBox> glyphBoxes;

  // A label is two masks laid onto the image: the halo, then the text. Upright labels
  // go to whole pixels, so that the masks are copied without resampling.
  auto drawShape = [&](const TextShape& shape, const CategoryStyle& s, double cx, double cy,
                       double angle) {
    cairo_save(cr);
    if (angle == 0.0) {
      cairo_translate(cr, std::round(cx - shape.width / 2.0 - shape.maskMargin),
                      std::round(cy - shape.height / 2.0 - shape.maskMargin));
    } else {
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, angle);
      cairo_translate(cr, -shape.width / 2.0 - shape.maskMargin, -shape.height / 2.0 - shape.maskMargin);
    }
    SetColor(cr, s.halo);
    cairo_mask_surface(cr, shape.haloMask, 0.0, 0.0);
    SetColor(cr, s.text);
    cairo_mask_surface(cr, shape.textMask, 0.0, 0.0);
    cairo_restore(cr);
  };
  auto boxAt = [&](const TextShape& shape, double cx, double cy, double angle) {
    const double hw = shape.width / 2.0 + kLabelPadding;
    const double hh = shape.height / 2.0 + kLabelPadding;
    const double c = std::fabs(std::cos(angle));
    const double s = std::fabs(std::sin(angle));
    const double ex = c * hw + s * hh;
    const double ey = s * hw + c * hh;
    return LabelBox{cx - ex, cy - ey, cx + ex, cy + ey};
  };

  for (const Candidate& candidate : candidates) {
    if (placer_.Full()) break;
    const Item& item = items_[candidate.item];
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
    const std::string& text = texts_[item.text];
    TextShape* shape = glyphs_.Get(style.font, s.fontSize, item.place, kHaloWidth, text);
    if (shape == nullptr) continue;
    if (item.kind == kKindPoint) {
      PixelPoint p;
      if (!camera.GroundToPixel(points_[item.pointFirst], p)) continue;
      const double offset = s.hasSymbol ? s.symbolSize / 2.0 + 2.0 + shape->width / 2.0 : 0.0;
      const double tries[3][2] = {{offset, 0.0}, {-offset, 0.0}, {0.0, -(shape->height / 2.0 + s.symbolSize)}};
      for (int t = 0; t < (s.hasSymbol ? 3 : 1); ++t) {
        const double cx = p.x + tries[t][0];
        const double cy = p.y + tries[t][1];
        const LabelBox box = boxAt(*shape, cx, cy, 0.0);
        if (!placer_.Fits({box}, text, kRepeatSpacing)) continue;
        placer_.Place({box}, text);
        drawShape(*shape, s, cx, cy, 0.0);
        break;
      }
    } else if (item.kind == kKindLine) {
      // The straightest long stretches of the line in the image, longest first.
      line.clear();
      std::uint32_t n = item.ringCount > 0 ? rings_[item.ringFirst] : 0;
      for (std::uint32_t k = 0; k < n; ++k) {
        PixelPoint p;
        if (camera.GroundToPixel(points_[item.pointFirst + k], p)) line.push_back(p);
      }
      struct Run {
        std::size_t from, to;
        double length;
      };
      std::vector<Run> runs;
      std::size_t i = 0;
      while (i + 1 < line.size()) {
        const double a0 = std::atan2(line[i + 1].y - line[i].y, line[i + 1].x - line[i].x);
        double length = 0.0;
        std::size_t j = i;
        while (j + 1 < line.size()) {
          const double a = std::atan2(line[j + 1].y - line[j].y, line[j + 1].x - line[j].x);
          double bend = std::fabs(a - a0);
          if (bend > kPi) bend = 2.0 * kPi - bend;
          if (bend > kMaxBend) break;
          length += std::hypot(line[j + 1].x - line[j].x, line[j + 1].y - line[j].y);
          ++j;
        }
        if (j == i) j = i + 1;
        runs.push_back({i, j, length});
        i = j;
      }
      std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.length > b.length; });
      int tried = 0;
      bool placed = false;
      for (const Run& run : runs) {
        if (tried++ >= kMaxRunsTried || run.length < shape->width + 2.0 * kLabelPadding) break;
        const PixelPoint& a = line[run.from];
        const PixelPoint& b = line[run.to];
        double angle = std::atan2(b.y - a.y, b.x - a.x);
        if (angle > kPi / 2.0) angle -= kPi;
        if (angle <= -kPi / 2.0) angle += kPi;
        // The middle of the stretch, measured along it.
        double half = run.length / 2.0;
        PixelPoint mid = a;
        for (std::size_t k = run.from; k < run.to; ++k) {
          const double seg = std::hypot(line[k + 1].x - line[k].x, line[k + 1].y - line[k].y);
          if (seg >= half && seg > 0.0) {
            mid = Lerp(line[k], line[k + 1], half / seg);
            break;
          }
          half -= seg;
        }
        const LabelBox box = boxAt(*shape, mid.x, mid.y, angle);
        if (!placer_.Fits({box}, text, kRepeatSpacing)) continue;
        placer_.Place({box}, text);
        drawShape(*shape, s, mid.x, mid.y, angle);
        placed = true;
        break;
      }
      // No straight stretch takes the name: it follows the street's bends, glyph by glyph.
      for (int t = 0; t < kCurvedTries && !placed; ++t) {
        const double share = t == 0 ? 0.5 : t == 1 ? 0.3 : 0.7;
        if (!PlaceAlong(line, share, *shape, poses)) continue;
        glyphBoxes.clear();
        for (std::size_t g = 0; g < poses.size(); ++g) {
          const GlyphPiece& piece = shape->glyphs[g];
          const double hw = piece.advance / 2.0 + kLabelPadding / 2.0;
          const double hh = shape->height / 2.0 + kLabelPadding / 2.0;
          const double c = std::fabs(std::cos(poses[g].angle));
          const double n = std::fabs(std::sin(poses[g].angle));
          const double ex = c * hw + n * hh;
          const double ey = n * hw + c * hh;
          glyphBoxes.push_back({poses[g].x - ex, poses[g].y - ey, poses[g].x + ex, poses[g].y + ey});
        }
        if (!placer_.Fits(glyphBoxes, text, kRepeatSpacing)) continue;
        placer_.Place(glyphBoxes, text);
        // Halos first, so that no halo covers a neighbouring glyph.
        if (!glyphs_.PrepareGlyphMasks(*shape, kHaloWidth)) break;
        for (int pass = 0; pass < 2; ++pass) {
          SetColor(cr, pass == 0 ? s.halo : s.text);
          for (std::size_t g = 0; g < poses.size(); ++g) {
            const GlyphPiece& piece = shape->glyphs[g];
            cairo_save(cr);
            cairo_translate(cr, poses[g].x, poses[g].y);
            cairo_rotate(cr, poses[g].angle);
            cairo_translate(cr, -piece.advance / 2.0 - shape->maskMargin,
                            -shape->height / 2.0 - shape->maskMargin);
            cairo_mask_surface(cr, pass == 0 ? piece.haloMask : piece.textMask, 0.0, 0.0);
            cairo_restore(cr);
          }
        }
        placed = true;
      }
    } else {
      // An area's label goes to the middle of its outer ring's box when it fits inside.
      const std::uint32_t n = item.ringCount > 0 ? rings_[item.ringFirst] : 0;
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (std::uint32_t k = 0; k < n; ++k) {
        PixelPoint p;
        if (!camera.GroundToPixel(points_[item.pointFirst + k], p)) continue;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
      }
      if (x1 - x0 < shape->width || y1 - y0 < shape->height) continue;
      const double cx = (x0 + x1) / 2.0;
      const double cy = (y0 + y1) / 2.0;
      const LabelBox box = boxAt(*shape, cx, cy, 0.0);
      if (!placer_.Fits({box}, text, kRepeatSpacing)) continue;
      placer_.Place({box}, text);
      drawShape(*shape, s, cx, cy, 0.0);
    }
  }
}

// Names of the administrative areas drawn, after every feature's label so that they
// never push a street name away: shallow levels first (the order the area tree gives),
// at the area's label point, only where the area is wide enough on screen to hold its
// name and the name fits between the labels already placed.
void Renderer::DrawAdaLabels(cairo_t* cr, const RenderRequest& request) {
  const Style& style = *request.style;
  const Camera& camera = *request.camera;
  const int styleIndex = style.Match("boundary.administrative");
  if (styleIndex < 0) return;
  const CategoryStyle& s = style.categories[static_cast<std::size_t>(styleIndex)];
  if (!s.hasText) return;
  for (const AreaShape& shape : adaShapes_) {
    if (placer_.Full()) break;
    const AreaInfo& area = shape.info;
    if (area.name.empty()) continue;
    PixelPoint at;
    PixelPoint corner0;
    PixelPoint corner1;
    if (!camera.GroundToPixel(camera.FixedToGround(area.label.lon, area.label.lat), at) ||
        !camera.GroundToPixel(camera.FixedToGround(area.bounds.minLon, area.bounds.minLat),
                              corner0) ||
        !camera.GroundToPixel(camera.FixedToGround(area.bounds.maxLon, area.bounds.maxLat),
                              corner1)) {
      continue;
    }
    if (at.x < 0.0 || at.y < 0.0 || at.x >= camera.Width() || at.y >= camera.Height()) continue;
    TextShape* text = glyphs_.Get(style.font, s.fontSize, false, kHaloWidth, area.name);
    if (text == nullptr) continue;
    const double wide = std::max(std::fabs(corner1.x - corner0.x), std::fabs(corner1.y - corner0.y));
    if (wide < text->width * 1.2) continue;
    const LabelBox box{at.x - text->width / 2.0 - kLabelPadding,
                       at.y - text->height / 2.0 - kLabelPadding,
                       at.x + text->width / 2.0 + kLabelPadding,
                       at.y + text->height / 2.0 + kLabelPadding};
    if (!placer_.Fits({box}, area.name, kRepeatSpacing)) continue;
    placer_.Place({box}, area.name);
    cairo_save(cr);
    cairo_translate(cr, std::round(at.x - text->width / 2.0 - text->maskMargin),
                    std::round(at.y - text->height / 2.0 - text->maskMargin));
    SetColor(cr, s.halo);
    cairo_mask_surface(cr, text->haloMask, 0.0, 0.0);
    SetColor(cr, s.text);
    cairo_mask_surface(cr, text->textMask, 0.0, 0.0);
    cairo_restore(cr);
  }
}

void Renderer::Draw(Surface& surface, const RenderRequest& request) {
  cairo_t* cr = surface.Context();
  const Camera& camera = *request.camera;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetColor(cr, request.style->background);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_tolerance(cr, kTolerance);
  // Not Cairo's quick rasteriser: in some views its scan converter writes past its own
  // buffers and corrupts the heap.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  placer_.Reset(camera.Width(), camera.Height(), 0);
  items_.clear();

  level_ = request.style->LevelFor(camera.Scale());
  FixedBounds rect;
  const bool inView = request.files != nullptr && ViewRect(camera, kClipMargin, rect);
  if (inView) {
    ClipToGround(cr, camera);
    Collect(request, rect, false);
    const bool ada = request.switches.ada && (level_.layers & kLayerAda);
    if (ada) DrawAda(cr, request, rect, true);
    DrawAreas(cr, request);
    DrawLines(cr, request);
    if (ada) DrawAda(cr, request, rect, false);
    DrawPoints(cr, request);
    if ((level_.layers & kLayerLabels) && !(request.option & kDrawNoLabels) &&
        request.maxLabels > 0) {
      DrawLabels(cr, request, level_);
      if (ada) DrawAdaLabels(cr, request);
    }
    cairo_reset_clip(cr);
  }
  if (camera.Is3D() && camera.GroundTopRow() > 0.0) {
    cairo_rectangle(cr, 0, 0, camera.Width(), camera.GroundTopRow());
    SetColor(cr, request.style->sky);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  if (request.overlay != nullptr && !(request.option & kDrawNoOverlay)) {
    // The overlay draws in image pixels on a context whose state is put back afterwards.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    request.overlay(reinterpret_cast<SGSUR>(cr), request.overlayParam);
    cairo_restore(cr);
  }
  surface.Flush();
}

void Renderer::Nearest(const RenderRequest& request, const PixelPoint& point, double radius,
                       std::size_t capacity, std::vector<PickedFeature>& out) {
  out.clear();
  const Camera& camera = *request.camera;
  if (request.files == nullptr || capacity == 0) return;
  level_ = request.style->LevelFor(camera.Scale());
  // The geographic box around the point's square of pixels, widened by the widest line.
  const double reachMax = radius + kMaxLineWidth / 2.0;
  const PixelPoint corners[4] = {{point.x - reachMax, point.y - reachMax},
                                 {point.x + reachMax, point.y - reachMax},
                                 {point.x - reachMax, point.y + reachMax},
                                 {point.x + reachMax, point.y + reachMax}};
  double minLon = 1e300, minLat = 1e300, maxLon = -1e300, maxLat = -1e300;
  bool any = false;
  for (const PixelPoint& c : corners) {
    double lon = 0, lat = 0;
    if (!camera.Unproject(c, lon, lat)) continue;
    any = true;
    minLon = std::min(minLon, lon);
    maxLon = std::max(maxLon, lon);
    minLat = std::min(minLat, lat);
    maxLat = std::max(maxLat, lat);
  }
  if (!any) return;
  Collect(request, ToFixedBounds(minLon, minLat, maxLon, maxLat), true);
  std::vector<PixelPoint> pixels;
  for (const Item& item : items_) {
    double best = 1e300;
    std::uint32_t first = item.pointFirst;
    bool inside = false;
    for (std::uint32_t r = 0; r < item.ringCount; ++r) {
      const std::uint32_t n = rings_[item.ringFirst + r];
      pixels.clear();
      for (std::uint32_t k = 0; k < n; ++k) {
        PixelPoint p;
        if (camera.GroundToPixel(points_[first + k], p)) pixels.push_back(p);
      }
      first += n;
      if (pixels.size() == 1) best = std::min(best, std::hypot(point.x - pixels[0].x, point.y - pixels[0].y));
      for (std::size_t k = 1; k < pixels.size(); ++k) {
        best = std::min(best, SegmentDistance(point, pixels[k - 1], pixels[k]));
        if (item.kind == kKindArea) {
          const PixelPoint& a = pixels[k - 1];
          const PixelPoint& b = pixels[k];
          if ((a.y > point.y) != (b.y > point.y) &&
              point.x < a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y)) {
            inside = !inside;
          }
        }
      }
    }
    if (inside) best = 0.0;
    // A feature is under the point wherever its drawing covers it.
    const CategoryStyle& s = request.style->categories[static_cast<std::size_t>(item.style)];
    double reach = 0.0;
    if (item.kind == kKindLine && s.hasLine) reach = LineWidth(s, camera.Scale()) / 2.0;
    if (item.kind == kKindPoint && s.hasSymbol) reach = s.symbolSize / 2.0;
    best = std::max(0.0, best - reach);
    if (best > radius) continue;
    PickedFeature picked;
    picked.ref.file = item.file;
    picked.ref.feature = item.id;
    picked.distance = best;
    picked.kind = item.kind;
    picked.priority = item.priority;
    out.push_back(picked);
  }
  std::stable_sort(out.begin(), out.end(), [](const PickedFeature& a, const PickedFeature& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.priority > b.priority;
  });
  if (out.size() > capacity) out.resize(capacity);
}

bool Renderer::DrawPolyline(Surface& surface, const Camera& camera, const tagLonLat* points,
                            int count, double width, const Color& color, int style) {
  if (!surface.IsReady() || points == nullptr || count < 2 || !(width > 0.0) ||
      width > kMaxLineWidth * 4 || style < 0 || style > 2) {
    return false;
  }
  std::vector<GroundPoint> ground;
  if (!ToGroundPoints(camera, points, count, ground)) return false;
  cairo_t* cr = surface.Context();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  ClipToGround(cr, camera);
  cairo_new_path(cr);
  AppendPolyline(cr, camera, ground.data(), ground.size());
  SetColor(cr, color);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, style == 2 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  if (style == 1) {
    const double dash[2] = {3.0 * width, 2.0 * width};
    cairo_set_dash(cr, dash, 2, 0.0);
  } else if (style == 2) {
    const double dash[2] = {0.0, 2.0 * width};
    cairo_set_dash(cr, dash, 2, 0.0);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  surface.Flush();
  return true;
}

bool Renderer::DrawPolygon(Surface& surface, const Camera& camera, const tagLonLat* points,
                           int count, double width, const Color& fill, const Color& outline) {
  if (!surface.IsReady() || points == nullptr || count < 3 || !(width >= 0.0) ||
      width > kMaxLineWidth * 4) {
    return false;
  }
  std::vector<GroundPoint> ground;
  if (!ToGroundPoints(camera, points, count, ground)) return false;
  std::vector<GroundPoint> groundTmp;
  std::vector<PixelPoint> pixels;
  std::vector<PixelPoint> tmp;
  cairo_t* cr = surface.Context();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  ClipToGround(cr, camera);
  cairo_new_path(cr);
  AppendRing(cr, camera, ground.data(), ground.size(), groundTmp, pixels, tmp);
  SetColor(cr, fill);
  cairo_fill_preserve(cr);
  if (width > 0.0) {
    SetColor(cr, outline);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
  cairo_restore(cr);
  surface.Flush();
  return true;
}

}  // namespace QxHost
