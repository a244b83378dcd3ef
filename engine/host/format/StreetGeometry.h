// Measures along a street's line in a local plane: projecting a point onto the line,
// finding the point at a distance along it and offset to one side, cutting a stretch out.
// Shared by the compiler's search pass and the geocoder.
#ifndef QX_HOST_STREET_GEOMETRY_H
#define QX_HOST_STREET_GEOMETRY_H

#include <cstddef>
#include <vector>

#include "GeometryCodec.h"

namespace QxHost {

// Where a point lies from a line: metres along the line to its foot, signed metres from
// the line (positive on the left of the line's direction) and the plain distance.
struct LineProjection {
  double along = 0;
  double offset = 0;
  double distance = 0;
};

class StreetGeometry {
 public:
  // Metres between two points (equirectangular; exact enough within a town).
  static double Distance(FixedPoint a, FixedPoint b);
  static double Length(const std::vector<FixedPoint>& line);
  // The projection of `p` onto `line` (at least one point).
  static LineProjection Project(const std::vector<FixedPoint>& line, FixedPoint p);
  // The point `along` metres along `line` (clamped to its ends), moved `offset` metres to
  // the left (negative: to the right) of the line's direction there, held to the globe.
  static FixedPoint PointAt(const std::vector<FixedPoint>& line, double along, double offset);
  // The stretch of `line` from `from` to `to` metres along it (from <= to).
  static std::vector<FixedPoint> Cut(const std::vector<FixedPoint>& line, double from, double to);
};

}  // namespace QxHost

#endif  // QX_HOST_STREET_GEOMETRY_H
