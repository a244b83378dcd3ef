// Placing and drawing the labels of a map image.
#include "LabelDrawer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Geodesy.h"
#include "PathClip.h"
#include "Surface.h"

namespace QxHost {
namespace {

constexpr double kPi = Geodesy::kPi;
// Labels: the width of the halo around the text, the room kept around each label (as wide
// as the halo, so that a label's box holds every pixel its halo and glyphs touch), and the
// least distance between two labels of the same text.
constexpr double kHaloWidth = 3.0;
constexpr double kLabelPadding = kHaloWidth;
constexpr double kRepeatSpacing = 160.0;
// A name along a street: the most its stretch may bend, and the stretches tried.
constexpr double kMaxBend = 22.0 * kPi / 180.0;
constexpr int kMaxRunsTried = 3;
// A name that follows a curve: where along the street it is tried, and the most that two
// neighbouring glyphs may turn against each other.
constexpr int kCurvedTries = 3;
constexpr double kMaxGlyphBend = 30.0 * kPi / 180.0;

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

}  // namespace

void LabelDrawer::DrawFeatureLabels(cairo_t* cr, const RenderRequest& request,
                                    const LevelSettings& level, const ViewFeatures& features) {
  const std::vector<ViewFeatures::Item>& items = features.Items();
  const std::vector<GroundPoint>& points = features.Points();
  const std::vector<std::uint32_t>& rings = features.Rings();
  const Style& style = *request.style;
  const Camera& camera = *request.camera;
  struct Candidate {
    std::uint32_t item;
    int rank;
  };
  std::vector<Candidate> candidates;
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    if (items[i].text == ViewFeatures::kNoText) continue;
    const int kindRank = items[i].kind == kKindPoint ? 0 : items[i].kind == kKindLine ? 1 : 2;
    candidates.push_back({i, items[i].priority * 4 + (3 - kindRank)});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
  int cap = request.maxLabels;
  if (level.maxLabels > 0) cap = std::min(cap, static_cast<int>(level.maxLabels));
  placer_.Reset(camera.Width(), camera.Height(), cap);
  std::vector<PixelPoint> line;
  std::vector<GlyphPose> poses;
  std::vector<LabelBox> glyphBoxes;

  // A label is two masks laid onto the image: the halo, then the text, rasterised when a
  // label of the text is first drawn. Upright labels go to whole pixels, so that the masks
  // are copied without resampling.
  auto drawShape = [&](TextShape& shape, const CategoryStyle& s, double cx, double cy,
                       double angle) {
    if (!glyphs_.PrepareTextMasks(shape)) return;
    cairo_save(cr);
    if (angle == 0.0) {
      cairo_translate(cr, std::round(cx - shape.width / 2.0 - shape.maskMargin),
                      std::round(cy - shape.height / 2.0 - shape.maskMargin));
    } else {
      cairo_translate(cr, cx, cy);
      cairo_rotate(cr, angle);
      cairo_translate(cr, -shape.width / 2.0 - shape.maskMargin, -shape.height / 2.0 - shape.maskMargin);
    }
    Surface::SetSourceColor(cr, s.halo);
    cairo_mask_surface(cr, shape.haloMask, 0.0, 0.0);
    Surface::SetSourceColor(cr, s.text);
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
    const ViewFeatures::Item& item = items[candidate.item];
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
    const std::string& text = features.Texts()[item.text];
    TextShape* shape = glyphs_.Get(style.font, s.fontSize, s.bold, kHaloWidth, text);
    if (shape == nullptr) continue;
    if (item.kind == kKindPoint) {
      PixelPoint p;
      if (!camera.GroundToPixel(points[item.pointFirst], p)) continue;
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
      std::uint32_t n = item.ringCount > 0 ? rings[item.ringFirst] : 0;
      for (std::uint32_t k = 0; k < n; ++k) {
        PixelPoint p;
        if (camera.GroundToPixel(points[item.pointFirst + k], p)) line.push_back(p);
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
          Surface::SetSourceColor(cr, pass == 0 ? s.halo : s.text);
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
      const std::uint32_t n = item.ringCount > 0 ? rings[item.ringFirst] : 0;
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (std::uint32_t k = 0; k < n; ++k) {
        PixelPoint p;
        if (!camera.GroundToPixel(points[item.pointFirst + k], p)) continue;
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

// Shallow levels first (the order the area tree gives), at the area's label point, only
// where the area is wide enough on screen to hold its name and the name fits between the
// labels already placed.
void LabelDrawer::DrawAreaLabels(cairo_t* cr, const RenderRequest& request,
                                 const std::vector<AreaShape>& shapes) {
  const Style& style = *request.style;
  const Camera& camera = *request.camera;
  const int styleIndex = style.AdaEntry();
  if (styleIndex < 0) return;
  const CategoryStyle& s = style.categories[static_cast<std::size_t>(styleIndex)];
  if (!s.hasText) return;
  for (const AreaShape& shape : shapes) {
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
    if (!glyphs_.PrepareTextMasks(*text)) continue;
    cairo_save(cr);
    cairo_translate(cr, std::round(at.x - text->width / 2.0 - text->maskMargin),
                    std::round(at.y - text->height / 2.0 - text->maskMargin));
    Surface::SetSourceColor(cr, s.halo);
    cairo_mask_surface(cr, text->haloMask, 0.0, 0.0);
    Surface::SetSourceColor(cr, s.text);
    cairo_mask_surface(cr, text->textMask, 0.0, 0.0);
    cairo_restore(cr);
  }
}

}  // namespace QxHost
