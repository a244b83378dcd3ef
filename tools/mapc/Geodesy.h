// Measures and point tests on geometry in the file's fixed point: lengths in metres,
// areas in square metres (a local equirectangular approximation), ring orientation,
// inside tests and label points.
#ifndef QX_MAPC_GEODESY_H
#define QX_MAPC_GEODESY_H

#include <cstdint>
#include <vector>

#include "GeometryCodec.h"

namespace QxHost {

struct Box {
  std::int32_t minLon = 0;
  std::int32_t minLat = 0;
  std::int32_t maxLon = 0;
  std::int32_t maxLat = 0;
  bool Contains(FixedPoint p) const {
    return p.lon >= minLon && p.lon <= maxLon && p.lat >= minLat && p.lat <= maxLat;
  }
};

class Geodesy {
 public:
  // Length of a line in metres.
  static double LineLength(const FixedPoint* points, std::size_t count);
  // Signed area of a ring in square metres: positive when it runs counter-clockwise.
  static double SignedArea(const FixedPoint* points, std::size_t count);
  // Area of an area geometry (outer rings less holes) in square metres.
  static double Area(const Geometry& geometry);
  // The bounds of all points.
  static Box Bounds(const Geometry& geometry);
  // True when `p` lies inside the rings (even-odd rule, so holes are outside).
  static bool Inside(const Geometry& geometry, FixedPoint p);
  // A point inside the area where a label goes: the middle of the widest stretch inside
  // the area on one of several horizontal lines across its largest ring; the first
  // point for rings that enclose nothing.
  static FixedPoint LabelPoint(const Geometry& geometry);
};

}  // namespace QxHost

#endif  // QX_MAPC_GEODESY_H
