// A box in the file's fixed point (1e-7 degrees), south-west and north-east corners
// included: the bounds of a feature, an area, a file or a query.
#ifndef QX_HOST_FIXED_BOUNDS_H
#define QX_HOST_FIXED_BOUNDS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FixedPoint.h"
#include "GeometryCodec.h"

namespace QxHost {

struct FixedBounds {
  std::int32_t minLon = 0;
  std::int32_t minLat = 0;
  std::int32_t maxLon = 0;
  std::int32_t maxLat = 0;

  // True when `p` lies in the box, edges included.
  bool Contains(FixedPoint p) const {
    return p.lon >= minLon && p.lon <= maxLon && p.lat >= minLat && p.lat <= maxLat;
  }
  // True when the two boxes share at least a point.
  bool Meets(const FixedBounds& b) const {
    return b.maxLon >= minLon && b.minLon <= maxLon && b.maxLat >= minLat && b.minLat <= maxLat;
  }
  // The box of `count` points (count > 0).
  static FixedBounds Of(const FixedPoint* points, std::size_t count) {
    FixedBounds box;
    box.minLon = box.maxLon = points[0].lon;
    box.minLat = box.maxLat = points[0].lat;
    for (std::size_t i = 1; i < count; ++i) box.Include(points[i]);
    return box;
  }
  // The box of the points; an empty box at (0, 0) for none.
  static FixedBounds Of(const std::vector<FixedPoint>& points) {
    return points.empty() ? FixedBounds() : Of(points.data(), points.size());
  }
  void Include(FixedPoint p) {
    minLon = std::min(minLon, p.lon);
    minLat = std::min(minLat, p.lat);
    maxLon = std::max(maxLon, p.lon);
    maxLat = std::max(maxLat, p.lat);
  }
  // The box of an area's rings the way round the globe that is narrowest: for rings
  // that reach +180 and -180 degrees, none of them both (an area cut at the antimeridian,
  // as OpenStreetMap cuts them), whose narrowest extent runs across it, `minLon` is the
  // west edge east of ±180 and `maxLon` the east edge west of it, so that `minLon` >
  // `maxLon`. Otherwise, and for no points, as Of.
  static FixedBounds Unwrapped(const Geometry& geometry);
  // The box from `west` to `east` degrees of longitude and `south` to `north` of latitude
  // as boxes on the globe: `west` <= `east`, either may lie beyond ±180 (a box across the
  // antimeridian), and such a box is split in two there. Latitudes are held to ±90.
  // Writes one or two boxes to `out` and returns how many.
  static int OnGlobe(double west, double south, double east, double north, FixedBounds out[2]);
  void Include(const FixedBounds& b) {
    minLon = std::min(minLon, b.minLon);
    minLat = std::min(minLat, b.minLat);
    maxLon = std::max(maxLon, b.maxLon);
    maxLat = std::max(maxLat, b.maxLat);
  }
};

inline int FixedBounds::OnGlobe(double west, double south, double east, double north,
                                FixedBounds out[2]) {
  const std::int32_t lo = ToFixed(std::fmax(-90.0, std::fmin(90.0, south)));
  const std::int32_t hi = ToFixed(std::fmax(-90.0, std::fmin(90.0, north)));
  auto box = [lo, hi](std::int32_t w, std::int32_t e) {
    FixedBounds b;
    b.minLon = w;
    b.maxLon = e;
    b.minLat = lo;
    b.maxLat = hi;
    return b;
  };
  if (!(east - west < 360.0)) {
    out[0] = box(-kMaxLon, kMaxLon);
    return 1;
  }
  double w = std::fmod(west + 180.0, 360.0);
  if (w < 0) w += 360.0;
  w -= 180.0;
  const double e = w + (east - west);
  if (e <= 180.0) {
    out[0] = box(ToFixed(w), ToFixed(e));
    return 1;
  }
  out[0] = box(ToFixed(w), kMaxLon);
  out[1] = box(-kMaxLon, ToFixed(e - 360.0));
  return 2;
}

inline FixedBounds FixedBounds::Unwrapped(const Geometry& geometry) {
  FixedBounds box = Of(geometry.points);
  // Within a hundredth of a degree of ±180 counts as reaching it.
  constexpr std::int32_t kReach = 100000;
  if (box.minLon > -kMaxLon + kReach || box.maxLon < kMaxLon - kReach) return box;
  // A ring that reaches both sides goes round the globe (around a pole, or the bounds of
  // a whole world): the area then spans every longitude.
  std::size_t start = 0;
  for (std::uint32_t size : geometry.ringSizes) {
    if (start + size > geometry.points.size()) break;
    const FixedBounds ring = Of(geometry.points.data() + start, size);
    if (ring.minLon <= -kMaxLon + kReach && ring.maxLon >= kMaxLon - kReach) return box;
    start += size;
  }
  std::vector<std::int32_t> lons;
  lons.reserve(geometry.points.size());
  for (const FixedPoint& p : geometry.points) lons.push_back(p.lon);
  std::sort(lons.begin(), lons.end());
  // The widest stretch of longitude without a point; the box is the rest of the circle.
  std::int64_t widest = static_cast<std::int64_t>(lons.front()) + 2LL * kMaxLon - lons.back();
  std::size_t after = 0;
  for (std::size_t i = 1; i < lons.size(); ++i) {
    const std::int64_t gap = static_cast<std::int64_t>(lons[i]) - lons[i - 1];
    if (gap > widest) {
      widest = gap;
      after = i;
    }
  }
  if (after == 0) return box;
  box.minLon = lons[after];
  box.maxLon = lons[after - 1];
  return box;
}

// Widens `into` to hold `b` as well.
inline void Include(FixedBounds& into, const FixedBounds& b) { into.Include(b); }

}  // namespace QxHost

#endif  // QX_HOST_FIXED_BOUNDS_H
