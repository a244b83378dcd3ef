// The drawing of one map image. Geometry goes from the file's fixed point to the ground
// plane once per feature, then through the camera into pixels; everything is clipped to a
// margin around the image before Cairo sees it.
#include "Renderer.h"

#include <algorithm>
#include <cmath>

#include "Geodesy.h"
#include "PathClip.h"
#include "MapFormat.h"

namespace QxHost {
namespace {

constexpr double kPi = Geodesy::kPi;
constexpr double kClipMargin = PathClip::kMargin;
constexpr double kMaxLineWidth = CategoryStyle::kMaxLineWidth;
// Lines and areas are drawn with Cairo's good rasteriser (see Draw).
// How far, in pixels, Cairo's flattened curves (round joins and caps, glyph outlines) may
// stray from the true curve: a quarter pixel is invisible and much quicker than its 0.1.
constexpr double kTolerance = 0.25;

// The geographic bounds of the view widened by `pixels` on each side, as one box or, for
// a view across ±180, two; 0 when the view shows no ground.
int ViewBoxes(const Camera& camera, double pixels, FixedBounds boxes[2]) {
  double minLon = 0, minLat = 0, maxLon = 0, maxLat = 0;
  if (!camera.GeoBounds(minLon, minLat, maxLon, maxLat)) return 0;
  const double degLat = pixels * camera.Scale() / Geodesy::kMetresPerDegree;
  const double degLon = degLat / std::max(0.01, std::cos(camera.CenterLat() * kPi / 180.0));
  return FixedBounds::OnGlobe(minLon - degLon, minLat - degLat, maxLon + degLon,
                              maxLat + degLat, boxes);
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

void Renderer::AppendItemRings(cairo_t* cr, const Camera& camera, const Item& item) {
  const std::vector<GroundPoint>& points = features_.Points();
  const std::vector<std::uint32_t>& rings = features_.Rings();
  std::uint32_t first = item.pointFirst;
  for (std::uint32_t r = 0; r < item.ringCount; ++r) {
    const std::uint32_t n = rings[item.ringFirst + r];
    if (item.kind == kKindArea) {
      clip_.AppendRing(cr, camera, points.data() + first, n);
    } else {
      PathClip::AppendPolyline(cr, camera, points.data() + first, n);
    }
    first += n;
  }
}

void Renderer::DrawAreas(cairo_t* cr, const RenderRequest& request) {
  const std::vector<Item>& items = features_.Items();
  const Style& style = *request.style;
  order_.clear();
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == kKindArea) order_.push_back(i);
  }
  std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int za = style.categories[static_cast<std::size_t>(items[a].style)].z;
    const int zb = style.categories[static_cast<std::size_t>(items[b].style)].z;
    if (za != zb) return za < zb;
    return items[a].priority < items[b].priority;
  });
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (std::uint32_t i : order_) {
    const Item& item = items[i];
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
    if (!s.hasFill && !s.hasOutline) continue;
    cairo_new_path(cr);
    AppendItemRings(cr, *request.camera, item);
    if (s.hasFill) {
      Surface::SetSourceColor(cr, s.fill);
      if (s.hasOutline) cairo_fill_preserve(cr);
      else cairo_fill(cr);
    }
    if (s.hasOutline) {
      Surface::SetSourceColor(cr, s.outline);
      cairo_set_line_width(cr, s.outlineWidth);
      cairo_stroke(cr);
    }
  }
  cairo_new_path(cr);
}

void Renderer::DrawLines(cairo_t* cr, const RenderRequest& request) {
  const std::vector<Item>& items = features_.Items();
  const Style& style = *request.style;
  const double scale = request.camera->Scale();
  order_.clear();
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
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
    const Item& ia = items[a];
    const Item& ib = items[b];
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
    const Item& first = items[order_[start]];
    const bool bridges = group(first) == 2;
    while (end < order_.size() && group(items[order_[end]]) == group(first) &&
           items[order_[end]].layer == first.layer && !bridges) {
      ++end;
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t k = start; k < end; ++k) {
        const Item& item = items[order_[k]];
        const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
        const double width = s.LineWidthAt(scale);
        if (pass == 0 && !s.hasCasing) continue;
        if (pass == 1 && !s.hasLine) continue;
        cairo_new_path(cr);
        AppendItemRings(cr, *request.camera, item);
        if (pass == 0) {
          Surface::SetSourceColor(cr, s.casing);
          cairo_set_line_width(cr, width + 2.0 * s.casingWidth);
        } else {
          Surface::SetSourceColor(cr, s.line);
          cairo_set_line_width(cr, width);
        }
        Color c = pass == 0 ? s.casing : s.line;
        if (item.flags & kFlagTunnel) c.a *= 0.5;
        Surface::SetSourceColor(cr, c);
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
  const std::vector<Item>& items = features_.Items();
  const Style& style = *request.style;
  const Camera& camera = *request.camera;
  for (const Item& item : items) {
    if (item.kind != kKindPoint) continue;
    const CategoryStyle& s = style.categories[static_cast<std::size_t>(item.style)];
    if (!s.hasSymbol) continue;
    PixelPoint p;
    if (!camera.GroundToPixel(features_.Points()[item.pointFirst], p)) continue;
    if (p.x < -kClipMargin || p.y < -kClipMargin || p.x > camera.Width() + kClipMargin ||
        p.y > camera.Height() + kClipMargin) {
      continue;
    }
    cairo_new_path(cr);
    cairo_arc(cr, p.x, p.y, s.symbolSize / 2.0, 0.0, 2.0 * kPi);
    Surface::SetSourceColor(cr, s.symbol);
    if (s.hasOutline) {
      cairo_fill_preserve(cr);
      Surface::SetSourceColor(cr, s.outline);
      cairo_set_line_width(cr, s.outlineWidth);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
  cairo_new_path(cr);
}

void Renderer::DrawAda(cairo_t* cr, const RenderRequest& request, const FixedBounds* boxes,
                       int count, bool fills) {
  const Style& style = *request.style;
  const Camera& camera = *request.camera;
  if (fills) {
    adaShapes_.clear();
    for (int b = 0; b < count && request.areas != nullptr; ++b) {
      std::vector<AreaShape> shapes;
      if (!request.areas->AreasIn(boxes[b], shapes)) continue;
      for (AreaShape& shape : shapes) {
        // An area in both boxes of a view across ±180 is drawn once.
        const bool twice = b > 0 && std::any_of(adaShapes_.begin(), adaShapes_.end(),
                                                 [&](const AreaShape& a) {
                                                   return a.info.code == shape.info.code;
                                                 });
        if (!twice) adaShapes_.push_back(std::move(shape));
      }
    }
  }
  const FixedBounds& rect = boxes[0];
  const int fallback = style.AdaEntry();
  std::vector<GroundPoint> ground;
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
      if (fills) clip_.AppendRing(cr, camera, ground.data() + first, n);
      else PathClip::AppendPolyline(cr, camera, ground.data() + first, n);
      first += n;
    }
    if (fills) {
      color.a = style.adaFillAlpha;
      Surface::SetSourceColor(cr, color);
      cairo_fill(cr);
    } else {
      Surface::SetSourceColor(cr, color);
      cairo_set_line_width(cr, style.adaWidth);
      cairo_stroke(cr);
    }
  }
  cairo_new_path(cr);
}

void Renderer::Draw(Surface& surface, const RenderRequest& request) {
  cairo_t* cr = surface.Context();
  const Camera& camera = *request.camera;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  Surface::SetSourceColor(cr, request.style->background);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_tolerance(cr, kTolerance);
  // Not Cairo's quick rasteriser: in some views its scan converter writes past its own
  // buffers and corrupts the heap.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  labels_.Reset(camera.Width(), camera.Height());
  features_.Clear();

  const LevelSettings level = request.style->LevelFor(camera.Scale());
  FixedBounds boxes[2];
  const int count = request.files != nullptr ? ViewBoxes(camera, kClipMargin, boxes) : 0;
  if (count > 0) {
    ClipToGround(cr, camera);
    features_.Collect(request, level, boxes, count, false);
    const bool ada = request.switches.ada && (level.layers & kLayerAda);
    if (ada) DrawAda(cr, request, boxes, count, true);
    DrawAreas(cr, request);
    DrawLines(cr, request);
    if (ada) DrawAda(cr, request, boxes, count, false);
    DrawPoints(cr, request);
    if ((level.layers & kLayerLabels) && !(request.option & kDrawNoLabels) &&
        request.maxLabels > 0) {
      labels_.DrawFeatureLabels(cr, request, level, features_);
      if (ada) labels_.DrawAreaLabels(cr, request, adaShapes_);
    }
    cairo_reset_clip(cr);
  }
  if (camera.Is3D() && camera.GroundTopRow() > 0.0) {
    cairo_rectangle(cr, 0, 0, camera.Width(), camera.GroundTopRow());
    Surface::SetSourceColor(cr, request.style->sky);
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
  PathClip::AppendPolyline(cr, camera, ground.data(), ground.size());
  Surface::SetSourceColor(cr, color);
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
  PathClip clip;
  cairo_t* cr = surface.Context();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  ClipToGround(cr, camera);
  cairo_new_path(cr);
  clip.AppendRing(cr, camera, ground.data(), ground.size());
  Surface::SetSourceColor(cr, fill);
  cairo_fill_preserve(cr);
  if (width > 0.0) {
    Surface::SetSourceColor(cr, outline);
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
