// Lengths, areas and inside tests for the compiler.
#include "Geodesy.h"

#include <algorithm>
#include <cmath>

#include "MapFormat.h"

namespace QxHost {
namespace {

// Turns fixed-point geometry into metres, square metres, boxes and label positions, with no state
// between calls. The rings of a geometry lie back to back in one point array, so the methods that
// work ring by ring keep a running offset and advance it by each ring size. SignedArea is the base
// for Area and for choosing the largest ring in LabelPoint. Inside and LabelPoint both count ring
// edges crossed by a horizontal line.
constexpr double kEarthRadius = 6371008.8;  // mean radius, metres
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerUnit = kPi / 180.0 / kCoordScale;
constexpr int kLabelLines = 9;

}  // namespace

// Sums great-circle distances by the haversine formula; fewer than two points give 0.
double Geodesy::LineLength(const FixedPoint* points, std::size_t count) {
  double total = 0;
  for (std::size_t i = 1; i < count; ++i) {
    double lat1 = points[i - 1].lat * kRadiansPerUnit;
    double lat2 = points[i].lat * kRadiansPerUnit;
    double dLat = lat2 - lat1;
    // Widened before subtracting, because the difference of two 32-bit longitudes may not fit in
    // 32 bits.
    double dLon = (static_cast<double>(points[i].lon) - points[i - 1].lon) * kRadiansPerUnit;
    double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root just above 1, where asin would return NaN.
    total += 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
  }
  return total;
}

// Shoelace sum on a flat plane around the ring. The ring may repeat its first point or not: that
// point is the origin, so the closing edge adds 0.
double Geodesy::SignedArea(const FixedPoint* points, std::size_t count) {
  if (count < 3) return 0;
  double meanLat = 0;
  for (std::size_t i = 0; i < count; ++i) meanLat += points[i].lat;
  meanLat = meanLat / static_cast<double>(count) * kRadiansPerUnit;
  double scaleX = std::cos(meanLat) * kEarthRadius * kRadiansPerUnit;
  double scaleY = kEarthRadius * kRadiansPerUnit;
  // Relative to the first point, so that large coordinates lose no precision.
  double sum = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    double x1 = (static_cast<double>(points[i].lon) - points[0].lon) * scaleX;
    double y1 = (static_cast<double>(points[i].lat) - points[0].lat) * scaleY;
    double x2 = (static_cast<double>(points[i + 1].lon) - points[0].lon) * scaleX;
    double y2 = (static_cast<double>(points[i + 1].lat) - points[0].lat) * scaleY;
    sum += x1 * y2 - x2 * y1;
  }
  return sum / 2;
}

// Holes are subtracted only by running against their outer ring: 10 and -3 give 7. The sign is
// dropped after the sum, never per ring.
double Geodesy::Area(const Geometry& geometry) {
  double total = 0;
  std::size_t start = 0;
  for (std::uint32_t size : geometry.ringSizes) {
    total += SignedArea(geometry.points.data() + start, size);
    start += size;
  }
  return std::fabs(total);
}

Box Geodesy::Bounds(const Geometry& geometry) {
  Box box;
  if (geometry.points.empty()) return box;
  box.minLon = box.maxLon = geometry.points[0].lon;
  box.minLat = box.maxLat = geometry.points[0].lat;
  for (const FixedPoint& p : geometry.points) {
    box.minLon = std::min(box.minLon, p.lon);
    box.maxLon = std::max(box.maxLon, p.lon);
    box.minLat = std::min(box.minLat, p.lat);
    box.maxLat = std::max(box.maxLat, p.lat);
  }
  return box;
}

bool Geodesy::Inside(const Geometry& geometry, FixedPoint p) {
  bool inside = false;
  std::size_t start = 0;
  for (std::uint32_t size : geometry.ringSizes) {
    const FixedPoint* ring = geometry.points.data() + start;
    for (std::size_t i = 0, j = size - 1; i < size; j = i++) {
      const FixedPoint& a = ring[i];
      const FixedPoint& b = ring[j];
      // A vertex level with the point counts as below it, so two edges meeting there are not both
      // counted by mistake. Level edges fail the test, which keeps the divisor below from being 0.
      if ((a.lat > p.lat) != (b.lat > p.lat)) {
        double x = a.lon + (static_cast<double>(p.lat) - a.lat) *
                               (static_cast<double>(b.lon) - a.lon) /
                               (static_cast<double>(b.lat) - a.lat);
        if (p.lon < x) inside = !inside;
      }
    }
    start += size;
  }
  return inside;
}

FixedPoint Geodesy::LabelPoint(const Geometry& geometry) {
  if (geometry.points.empty()) return FixedPoint{0, 0};
  // The lines run across the largest ring: an area of several rings (a country with
  // islands far away) is labelled on its main land.
  Box box;
  // Below any area, so that even a ring of area 0 sets the box.
  double largest = -1;
  std::size_t offset = 0;
  for (std::uint32_t size : geometry.ringSizes) {
    const FixedPoint* ring = geometry.points.data() + offset;
    double area = std::fabs(SignedArea(ring, size));
    if (area > largest) {
      largest = area;
      Geometry outline;
      outline.points.assign(ring, ring + size);
      box = Bounds(outline);
    }
    offset += size;
  }
  FixedPoint best = geometry.points[0];
  double bestWidth = -1;
  std::vector<double> crossings;
  // In a box from 0 to 100 the lines run at 10.5, 20.5 and so on to 90.5.
  for (int line = 0; line < kLabelLines; ++line) {
    // Half a unit off the grid of the points, so that no line runs through a vertex.
    double y = box.minLat + (static_cast<double>(box.maxLat) - box.minLat) *
                                (line + 1) / (kLabelLines + 1) + 0.5;
    // A box without height skips every line, which leaves the first point as the result.
    if (y >= box.maxLat) continue;
    crossings.clear();
    std::size_t start = 0;
    // Crossings come from all rings, not just the largest, so that a hole splits a stretch.
    for (std::uint32_t size : geometry.ringSizes) {
      const FixedPoint* ring = geometry.points.data() + start;
      for (std::size_t i = 0, j = size - 1; i < size; j = i++) {
        const FixedPoint& a = ring[i];
        const FixedPoint& b = ring[j];
        if ((a.lat > y) != (b.lat > y)) {
          crossings.push_back(a.lon + (y - a.lat) * (static_cast<double>(b.lon) - a.lon) /
                                          (static_cast<double>(b.lat) - a.lat));
        }
      }
      start += size;
    }
    std::sort(crossings.begin(), crossings.end());
    // The middle line wins over others of nearly the same width.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      double width = crossings[i + 1] - crossings[i];
      double middleBonus = line == kLabelLines / 2 ? 1.05 : 1.0;
      if (width * middleBonus > bestWidth) {
        bestWidth = width * middleBonus;
        best.lon = static_cast<std::int32_t>(std::lround((crossings[i] + crossings[i + 1]) / 2));
        best.lat = static_cast<std::int32_t>(std::floor(y));
      }
    }
  }
  return best;
}

}  // namespace QxHost
