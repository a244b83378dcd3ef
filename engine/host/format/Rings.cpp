// The even-odd point-in-ring rule.
#include "Rings.h"

namespace QxHost {

bool Rings::Crosses(FixedPoint a, FixedPoint b, FixedPoint p) {
  // An edge whose ends lie on the same side of p's latitude is dropped here, horizontal ones
  // included, so the division below never has a zero divisor.
  if ((a.lat > p.lat) == (b.lat > p.lat)) return false;
  // Doubles, because a longitude difference can reach 3.6e9 and overflow 32 bits.
  const double x = a.lon + (static_cast<double>(p.lat) - a.lat) *
                               (static_cast<double>(b.lon) - a.lon) /
                               (static_cast<double>(b.lat) - a.lat);
  return p.lon < x;
}

bool Rings::Hold(const FixedPoint* ring, std::size_t count, FixedPoint p) {
  bool inside = false;
  for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
    if (Crosses(ring[i], ring[j], p)) inside = !inside;
  }
  return count > 0 && inside;
}

bool Rings::Hold(const Geometry& geometry, FixedPoint p) {
  bool inside = false;
  std::size_t start = 0;
  for (std::uint32_t size : geometry.ringSizes) {
    // A ring size running past the points ends the walk; the rings before it still count.
    if (start + size > geometry.points.size()) break;
    if (size > 0 && Hold(geometry.points.data() + start, size, p)) inside = !inside;
    start += size;
  }
  return inside;
}

}  // namespace QxHost
