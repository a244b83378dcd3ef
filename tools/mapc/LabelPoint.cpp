// Label points of the compiler's areas.
#include "LabelPoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "FixedBounds.h"
#include "Geodesy.h"

namespace QxHost {
namespace {

constexpr int kLabelLines = 9;

}  // namespace

FixedPoint LabelPoint::Of(const Geometry& geometry) {
  if (geometry.points.empty()) return FixedPoint{0, 0};
  // The lines run across the largest ring: an area of several rings (a country with
  // islands far away) is labelled on its main land.
  FixedBounds box;
  double largest = -1;
  std::size_t offset = 0;
  for (std::uint32_t size : geometry.ringSizes) {
    const FixedPoint* ring = geometry.points.data() + offset;
    double area = std::fabs(Geodesy::SignedArea(ring, size));
    if (area > largest && size > 0) {
      largest = area;
      box = FixedBounds::Of(ring, size);
    }
    offset += size;
  }
  FixedPoint best = geometry.points[0];
  double bestWidth = -1;
  std::vector<double> crossings;
  for (int line = 0; line < kLabelLines; ++line) {
    // Half a unit off the grid of the points, so that no line runs through a vertex.
    double y = box.minLat + (static_cast<double>(box.maxLat) - box.minLat) *
                                (line + 1) / (kLabelLines + 1) + 0.5;
    if (y >= box.maxLat) continue;
    crossings.clear();
    std::size_t start = 0;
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
