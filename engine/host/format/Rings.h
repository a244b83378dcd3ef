// Point-in-ring tests on rings in the file's fixed point, the even-odd rule over every
// ring of a geometry, so that a point in a hole is outside.
#ifndef QX_HOST_RINGS_H
#define QX_HOST_RINGS_H

#include <cstddef>

#include "FixedPoint.h"
#include "GeometryCodec.h"

namespace QxHost {

class Rings {
 public:
  // True when the ray from `p` towards growing longitude crosses the edge a-b (half-open
  // in latitude, so that a vertex on the ray counts once).
  static bool Crosses(FixedPoint a, FixedPoint b, FixedPoint p);
  // True when `p` lies inside the ring of `count` points, closed or not.
  static bool Hold(const FixedPoint* ring, std::size_t count, FixedPoint p);
  // True when `p` lies inside the geometry's rings, holes excluded.
  static bool Hold(const Geometry& geometry, FixedPoint p);
  // The same rule for a ring of points with `x` and `y` on a plane (an image's).
  template <class P>
  static bool HoldPlane(const P* ring, std::size_t count, const P& p) {
    bool inside = false;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
      const P& a = ring[i];
      const P& b = ring[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) {
        inside = !inside;
      }
    }
    return count > 0 && inside;
  }
};

}  // namespace QxHost

#endif  // QX_HOST_RINGS_H
