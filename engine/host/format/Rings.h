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
};

}  // namespace QxHost

#endif  // QX_HOST_RINGS_H
