// Search scopes of the geocoder.
#include "SearchScope.h"

#include <algorithm>
#include <cmath>

#include "MapFormat.h"
#include "Rings.h"

namespace QxHost {
namespace {

// More points than any polygon a caller means: refused rather than copied.
constexpr int kMaxPolygonPoints = 1 << 20;

}  // namespace

bool SearchScope::ToFixed(const tagLonLat& in, FixedPoint& out) {
  return FixedOnGlobe(in.lon, in.lat, out);
}

// Takes the code set by value and moves it in, so a caller can hand over a large set without a
// copy. Nothing is checked, and a `file` of 0 would make CoversFile accept every file.
void SearchScope::SetArea(int file, std::unordered_set<std::int64_t> codes, FixedPoint centre) {
  kind_ = Kind::kArea;
  file_ = file;
  areas_ = std::move(codes);
  centre_ = centre;
}

bool SearchScope::SetRect(const tagLonLat& first, const tagLonLat& second) {
  FixedPoint a, b;
  // Both corners are converted before any member changes, so a refused call leaves the previous
  // scope intact.
  if (!ToFixed(first, a) || !ToFixed(second, b)) return false;
  kind_ = Kind::kRect;
  file_ = 0;
  // The corners may come in any order. The box runs from the lower to the higher longitude and
  // does not cross ±180: corners at 170 and -170 give the wide box through 0.
  min_ = FixedPoint{std::min(a.lon, b.lon), std::min(a.lat, b.lat)};
  max_ = FixedPoint{std::max(a.lon, b.lon), std::max(a.lat, b.lat)};
  // The sum is taken in 64 bits because two 32-bit coordinates can overflow together:
  // 1,500,000,000 + 1,700,000,000 is 3,200,000,000, while its half, 1,600,000,000, fits again.
  centre_ = FixedPoint{static_cast<std::int32_t>((static_cast<std::int64_t>(min_.lon) + max_.lon) / 2),
                       static_cast<std::int32_t>((static_cast<std::int64_t>(min_.lat) + max_.lat) / 2)};
  return true;
}

bool SearchScope::SetPolygons(const tagLonLat* const* polygons, const int* counts,
                              int polygonCount) {
  if (polygons == nullptr || counts == nullptr || polygonCount <= 0) return false;
  std::vector<std::vector<FixedPoint>> copies;
  // The box starts inside out, so the first point sets both of its corners.
  FixedPoint lo{kMaxLon, kMaxLat}, hi{-kMaxLon, -kMaxLat};
  for (int i = 0; i < polygonCount; ++i) {
    // The count is tested before it becomes a vector size, where a negative one would turn huge.
    if (polygons[i] == nullptr || counts[i] < 3 || counts[i] > kMaxPolygonPoints) return false;
    std::vector<FixedPoint> poly(static_cast<std::size_t>(counts[i]));
    for (int k = 0; k < counts[i]; ++k) {
      if (!ToFixed(polygons[i][k], poly[static_cast<std::size_t>(k)])) return false;
      lo = FixedPoint{std::min(lo.lon, poly[k].lon), std::min(lo.lat, poly[k].lat)};
      hi = FixedPoint{std::max(hi.lon, poly[k].lon), std::max(hi.lat, poly[k].lat)};
    }
    copies.push_back(std::move(poly));
  }
  // Members change only once every polygon has been converted.
  kind_ = Kind::kPolygons;
  file_ = 0;
  polygons_ = std::move(copies);
  min_ = lo;
  max_ = hi;
  centre_ = FixedPoint{static_cast<std::int32_t>((static_cast<std::int64_t>(lo.lon) + hi.lon) / 2),
                       static_cast<std::int32_t>((static_cast<std::int64_t>(lo.lat) + hi.lat) / 2)};
  return true;
}

bool SearchScope::Contains(int file, std::int64_t area, FixedPoint p) const {
  // Area codes belong to one file, so the file is settled before a code is compared.
  if (!CoversFile(file)) return false;
  switch (kind_) {
    case Kind::kArea:
      return areas_.count(area) != 0;
    case Kind::kRect:
      return p.lon >= min_.lon && p.lon <= max_.lon && p.lat >= min_.lat && p.lat <= max_.lat;
    case Kind::kPolygons:
      // The common box rejects distant points before any ring is walked.
      if (p.lon < min_.lon || p.lon > max_.lon || p.lat < min_.lat || p.lat > max_.lat) {
        return false;
      }
      // One polygon holding the point is enough, so the polygons act as a union.
      return std::any_of(polygons_.begin(), polygons_.end(),
                         [p](const std::vector<FixedPoint>& poly) { return Rings::Hold(poly.data(), poly.size(), p); });
  }
  return false;
}

}  // namespace QxHost
