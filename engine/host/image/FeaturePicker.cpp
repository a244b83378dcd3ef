// Picking the features drawn under a point of the image.
#include "FeaturePicker.h"

#include <algorithm>
#include <cmath>

#include "Geodesy.h"
#include "MapFormat.h"
#include "Rings.h"

namespace QxHost {
namespace {

// Finds the drawn features near an image point by going from pixels to the globe and back. The
// square around the point is unprojected to a geographic box, features are collected for that box,
// and each one's rings are projected to pixels again and measured there. Whether an area holds the
// point is tested apart, on the ground plane. The pixel buffer is a member reused for every ring,
// so one picker must not run two picks at once.
double SegmentDistance(const PixelPoint& p, const PixelPoint& a, const PixelPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // A segment of zero length gives t = 0 and so the distance to a. Otherwise the clamp keeps the
  // foot on the segment: from (0,0) to (10,0), the point (13,4) has t = 1.3, held to 1, and
  // distance 5.
  double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

// The output is emptied first, so each early return leaves an empty list. The request's camera and
// style must be set; only its files may be null.
void FeaturePicker::Nearest(const RenderRequest& request, const PixelPoint& point, double radius,
                            std::size_t capacity, ViewFeatures& features,
                            std::vector<PickedFeature>& out) {
  out.clear();
  const Camera& camera = *request.camera;
  if (request.files == nullptr || capacity == 0) return;
  const LevelSettings level = request.style->LevelFor(camera.Scale());
  // The geographic box around the point's square of pixels, widened by the widest line.
  const double reachMax = radius + CategoryStyle::kMaxLineWidth / 2.0;
  const PixelPoint corners[4] = {{point.x - reachMax, point.y - reachMax},
                                 {point.x + reachMax, point.y - reachMax},
                                 {point.x - reachMax, point.y + reachMax},
                                 {point.x + reachMax, point.y + reachMax}};
  double minLon = 1e300, minLat = 1e300, maxLon = -1e300, maxLat = -1e300;
  bool any = false;
  double firstLon = 0.0;
  for (const PixelPoint& c : corners) {
    double lon = 0, lat = 0;
    if (!camera.Unproject(c, lon, lat)) continue;
    // Longitudes counted on from the first corner's, so that a box across ±180 stays whole.
    if (!any) firstLon = lon;
    // With a first corner at 179.9 and this one at -179.9, the difference of -359.8 wraps to 0.2
    // and the longitude becomes 180.1.
    lon = firstLon + Geodesy::WrapLon(lon - firstLon);
    any = true;
    minLon = std::min(minLon, lon);
    maxLon = std::max(maxLon, lon);
    minLat = std::min(minLat, lat);
    maxLat = std::max(maxLat, lat);
  }
  if (!any) return;
  FixedBounds boxes[2];
  const int count = FixedBounds::OnGlobe(minLon, minLat, maxLon, maxLat, boxes);
  features.Collect(request, level, boxes, count, true);
  const std::vector<GroundPoint>& points = features.Points();
  const std::vector<std::uint32_t>& rings = features.Rings();
  // Whether the point lies inside an area is asked on the ground plane, where the
  // area's rings are whole even in the 3D view.
  GroundPoint ground{0.0, 0.0};
  const bool onGround = camera.PixelToGround(point, ground);
  std::vector<PixelPoint>& pixels = pixels_;
  for (const ViewFeatures::Item& item : features.Items()) {
    double best = 1e300;
    std::uint32_t first = item.pointFirst;
    bool inside = false;
    for (std::uint32_t r = 0; r < item.ringCount; ++r) {
      const std::uint32_t n = rings[item.ringFirst + r];
      if (item.kind == kKindArea && onGround &&
          Rings::HoldPlane(points.data() + first, n, ground)) {
        // Even-odd rule: a point in a hole is inside two rings, flips twice and ends outside, so
        // it is then measured to the nearest edge.
        inside = !inside;
      }
      pixels.clear();
      for (std::uint32_t k = 0; k < n; ++k) {
        PixelPoint p;
        if (camera.GroundToPixel(points[first + k], p)) pixels.push_back(p);
      }
      // Advances by the stored count, not by the pixels kept, because the rings lie one after
      // another in the shared points.
      first += n;
      if (pixels.size() == 1) best = std::min(best, std::hypot(point.x - pixels[0].x, point.y - pixels[0].y));
      for (std::size_t k = 1; k < pixels.size(); ++k) {
        best = std::min(best, SegmentDistance(point, pixels[k - 1], pixels[k]));
      }
    }
    if (inside) best = 0.0;
    // A feature is under the point wherever its drawing covers it.
    const CategoryStyle& s = request.style->categories[static_cast<std::size_t>(item.style)];
    double reach = 0.0;
    if (item.kind == kKindLine && s.hasLine) reach = s.LineWidthAt(camera.Scale()) / 2.0;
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
  // Full ties keep the order in which the features were collected. Cutting to capacity must follow
  // the sort, or nearer features could be lost.
  std::stable_sort(out.begin(), out.end(), [](const PickedFeature& a, const PickedFeature& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.priority > b.priority;
  });
  if (out.size() > capacity) out.resize(capacity);
}

}  // namespace QxHost
