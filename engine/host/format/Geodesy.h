// The engine's one Earth: its radius, metres per degree, longitudes wrapped across ±180,
// distances, line lengths and ring areas on positions in the file's fixed point.
#ifndef QX_HOST_GEODESY_H
#define QX_HOST_GEODESY_H

#include <cstddef>
#include <cstdint>

#include "FixedPoint.h"
#include "GeometryCodec.h"

namespace QxHost {

class Geodesy {
 public:
  // The Earth's mean radius (metres), the sphere of every distance and projection.
  static constexpr double kEarthRadius = 6371008.8;
  static constexpr double kPi = 3.14159265358979323846;
  // Metres per degree of latitude, and of longitude at the equator, on that sphere.
  static constexpr double kMetresPerDegree = kEarthRadius * kPi / 180.0;

  // `degrees` of longitude wrapped into [-180, 180).
  static double WrapLon(double degrees);
  // The difference `to - from` of two fixed-point longitudes, wrapped into
  // [-180, 180) degrees, so that two positions beside ±180 are close.
  static std::int64_t LonDelta(std::int32_t from, std::int32_t to);
  // Metres east of a longitude per degree at latitude `lat` (degrees), at least `least`.
  static double MetresPerDegreeLon(double lat, double least = 0.0);

  // Great-circle distance in metres.
  static double Distance(FixedPoint a, FixedPoint b);
  // Length of a line in metres.
  static double LineLength(const FixedPoint* points, std::size_t count);
  // Signed area of a ring in square metres on the WGS 84 ellipsoid: positive when it runs
  // counter-clockwise. Exact for rings of any size to well within 0.1%: large rings on the
  // sphere of equal area, small ones on the local plane of the ellipsoid.
  static double SignedArea(const FixedPoint* points, std::size_t count);
  // Area of an area geometry (outer rings less holes) in square metres.
  static double Area(const Geometry& geometry);

  // Metres east and north of an origin, on the flat projection about it; longitudes are
  // compared across ±180.
  struct Local {
    Local(double lon, double lat);
    double X(FixedPoint p) const;
    double Y(FixedPoint p) const;
    double lon0;
    double lat0;
    double metresPerUnitX;
  };
};

}  // namespace QxHost

#endif  // QX_HOST_GEODESY_H
