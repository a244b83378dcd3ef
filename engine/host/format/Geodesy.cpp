// Distances, lengths and areas on the engine's Earth.
#include "Geodesy.h"

#include <algorithm>
#include <cmath>

namespace QxHost {
namespace {

constexpr double kRadiansPerUnit = Geodesy::kPi / 180.0 / kCoordScale;
constexpr std::int64_t kFullTurn = 2 * static_cast<std::int64_t>(kMaxLon);

// WGS 84: the semi-major axis (metres) and the square of the eccentricity.
constexpr double kSemiMajor = 6378137.0;
constexpr double kEccentricity2 = 6.69437999014e-3;

// Rings whose latitudes and longitudes span less than this (radians) are measured on the
// local plane; larger ones on the sphere, whose sums lose precision on tiny rings.
constexpr double kPlaneSpan = 0.01;

// q of the authalic latitude (Snyder, Map Projections, 3-12).
double AuthalicQ(double sinLat) {
  const double e = std::sqrt(kEccentricity2);
  return (1 - kEccentricity2) *
         (sinLat / (1 - kEccentricity2 * sinLat * sinLat) -
          std::log((1 - e * sinLat) / (1 + e * sinLat)) / (2 * e));
}

double PoleQ() { return AuthalicQ(1.0); }

// The sphere of the ellipsoid's area, on which authalic latitudes keep every area.
double AuthalicRadius() { return kSemiMajor * std::sqrt(PoleQ() / 2); }

double AuthalicLat(double lat) {
  return std::asin(std::max(-1.0, std::min(1.0, AuthalicQ(std::sin(lat)) / PoleQ())));
}

// The spherical excess of a ring with great-circle edges, in steradians, counter-clockwise
// positive: for each edge the signed area of the triangle it makes with a pole.
double SphereArea(const FixedPoint* points, std::size_t count) {
  double sum = 0;
  double half0 = AuthalicLat(points[0].lat * kRadiansPerUnit) / 2 + Geodesy::kPi / 4;
  double cos0 = std::cos(half0), sin0 = std::sin(half0);
  for (std::size_t i = 1; i < count; ++i) {
    const double dLon = Geodesy::LonDelta(points[i - 1].lon, points[i].lon) * kRadiansPerUnit;
    const double half = AuthalicLat(points[i].lat * kRadiansPerUnit) / 2 + Geodesy::kPi / 4;
    const double c = std::cos(half), s = std::sin(half);
    const double k = sin0 * s;
    sum += std::atan2(k * std::sin(dLon), cos0 * c + k * std::cos(dLon));
    cos0 = c;
    sin0 = s;
  }
  return -2 * sum;
}

// The area on the plane that touches the ellipsoid at the ring's middle latitude, with
// its meridian and prime vertical radii of curvature there.
double PlaneArea(const FixedPoint* points, std::size_t count, double meanLat) {
  const double s = std::sin(meanLat);
  const double w = std::sqrt(1 - kEccentricity2 * s * s);
  const double meridian = kSemiMajor * (1 - kEccentricity2) / (w * w * w);
  const double primeVertical = kSemiMajor / w;
  const double scaleX = primeVertical * std::cos(meanLat) * kRadiansPerUnit;
  const double scaleY = meridian * kRadiansPerUnit;
  // Relative to the first point, so that large coordinates lose no precision.
  double sum = 0;
  double x1 = 0, y1 = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const double x2 = Geodesy::LonDelta(points[0].lon, points[i].lon) * scaleX;
    const double y2 = (static_cast<double>(points[i].lat) - points[0].lat) * scaleY;
    sum += x1 * y2 - x2 * y1;
    x1 = x2;
    y1 = y2;
  }
  return sum / 2;
}

}  // namespace

double Geodesy::WrapLon(double degrees) {
  double d = std::fmod(degrees + 180.0, 360.0);
  if (d < 0) d += 360.0;
  return d - 180.0;
}

std::int64_t Geodesy::LonDelta(std::int32_t from, std::int32_t to) {
  std::int64_t d = static_cast<std::int64_t>(to) - from;
  if (d >= kMaxLon) d -= kFullTurn;
  else if (d < -static_cast<std::int64_t>(kMaxLon)) d += kFullTurn;
  return d;
}

double Geodesy::MetresPerDegreeLon(double lat, double least) {
  return std::max(least, std::cos(lat * kPi / 180.0)) * kMetresPerDegree;
}

double Geodesy::Distance(FixedPoint a, FixedPoint b) {
  const double lat1 = a.lat * kRadiansPerUnit;
  const double lat2 = b.lat * kRadiansPerUnit;
  const double dLat = lat2 - lat1;
  const double dLon = LonDelta(a.lon, b.lon) * kRadiansPerUnit;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

double Geodesy::LineLength(const FixedPoint* points, std::size_t count) {
  double total = 0;
  for (std::size_t i = 1; i < count; ++i) total += Distance(points[i - 1], points[i]);
  return total;
}

double Geodesy::SignedArea(const FixedPoint* points, std::size_t count) {
  if (count < 3) return 0;
  double minLat = points[0].lat, maxLat = minLat, meanLat = 0;
  std::int64_t east = 0, minEast = 0, maxEast = 0;
  for (std::size_t i = 0; i < count; ++i) {
    minLat = std::min<double>(minLat, points[i].lat);
    maxLat = std::max<double>(maxLat, points[i].lat);
    meanLat += points[i].lat;
    if (i > 0) east += LonDelta(points[i - 1].lon, points[i].lon);
    minEast = std::min(minEast, east);
    maxEast = std::max(maxEast, east);
  }
  meanLat = meanLat / static_cast<double>(count) * kRadiansPerUnit;
  const bool small = (maxLat - minLat) * kRadiansPerUnit < kPlaneSpan &&
                     static_cast<double>(maxEast - minEast) * kRadiansPerUnit < kPlaneSpan;
  if (small) return PlaneArea(points, count, meanLat);
  const double r = AuthalicRadius();
  // An open ring is closed by its last edge.
  double steradians = SphereArea(points, count);
  if (points[0].lon != points[count - 1].lon || points[0].lat != points[count - 1].lat) {
    const FixedPoint edge[2] = {points[count - 1], points[0]};
    steradians += SphereArea(edge, 2);
  }
  return steradians * r * r;
}

double Geodesy::Area(const Geometry& geometry) {
  double total = 0;
  std::size_t start = 0;
  for (std::uint32_t size : geometry.ringSizes) {
    total += SignedArea(geometry.points.data() + start, size);
    start += size;
  }
  return std::fabs(total);
}

Geodesy::Local::Local(double lon, double lat)
    : lon0(lon), lat0(lat),
      metresPerUnitX(MetresPerDegreeLon(lat) / kCoordScale) {}

double Geodesy::Local::X(FixedPoint p) const {
  return WrapLon(ToDegrees(p.lon) - lon0) * metresPerUnitX * kCoordScale;
}

double Geodesy::Local::Y(FixedPoint p) const {
  return (ToDegrees(p.lat) - lat0) * kMetresPerDegree;
}

}  // namespace QxHost
