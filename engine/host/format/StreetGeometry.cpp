// Street line measures in a local plane around the line.
#include "StreetGeometry.h"

#include <algorithm>
#include <cmath>

#include "Geodesy.h"
#include "MapFormat.h"

namespace QxHost {
namespace {

// Metres per 1e-7 degree of latitude.
constexpr double kMetresPerUnit = Geodesy::kMetresPerDegree / kCoordScale;

struct Plane {
  double xScale;
  explicit Plane(std::int32_t lat)
      : xScale(Geodesy::MetresPerDegreeLon(ToDegrees(lat)) / kCoordScale) {}
  double X(const FixedPoint& p) const { return p.lon * xScale; }
  double Y(const FixedPoint& p) const { return p.lat * kMetresPerUnit; }
};

// A position in the fixed point, held to the globe: beside a line at the antimeridian or
// near a pole an offset can reach beyond it (or beyond 32 bits).
std::int32_t Round(double v, std::int32_t limit) {
  if (!(v > -limit)) return -limit;
  if (!(v < limit)) return limit;
  return static_cast<std::int32_t>(std::lround(v));
}

}  // namespace

double StreetGeometry::Distance(FixedPoint a, FixedPoint b) {
  Plane plane((a.lat / 2) + (b.lat / 2));
  double dx = static_cast<double>(Geodesy::LonDelta(b.lon, a.lon)) * plane.xScale;
  double dy = (static_cast<double>(a.lat) - b.lat) * kMetresPerUnit;
  return std::sqrt(dx * dx + dy * dy);
}

double StreetGeometry::Length(const std::vector<FixedPoint>& line) {
  double total = 0;
  for (std::size_t i = 1; i < line.size(); ++i) total += Distance(line[i - 1], line[i]);
  return total;
}

LineProjection StreetGeometry::Project(const std::vector<FixedPoint>& line, FixedPoint p) {
  LineProjection best;
  if (line.empty()) return best;
  if (line.size() == 1) {
    best.distance = Distance(line[0], p);
    return best;
  }
  Plane plane(p.lat);
  double walked = 0;
  best.distance = -1;
  for (std::size_t i = 1; i < line.size(); ++i) {
    double ax = static_cast<double>(Geodesy::LonDelta(p.lon, line[i - 1].lon)) * plane.xScale;
    double ay = (static_cast<double>(line[i - 1].lat) - p.lat) * kMetresPerUnit;
    double bx = static_cast<double>(Geodesy::LonDelta(p.lon, line[i].lon)) * plane.xScale;
    double by = (static_cast<double>(line[i].lat) - p.lat) * kMetresPerUnit;
    double dx = bx - ax;
    double dy = by - ay;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
    double fx = ax + t * dx;
    double fy = ay + t * dy;
    double dist = std::sqrt(fx * fx + fy * fy);
    double len = std::sqrt(len2);
    if (best.distance < 0 || dist < best.distance) {
      best.distance = dist;
      best.along = walked + t * len;
      // The point is at the origin: the cross product of the direction and the vector
      // from the line's start to the point says which side it is on.
      double cross = dx * (-ay) - dy * (-ax);
      best.offset = cross >= 0 ? dist : -dist;
    }
    walked += len;
  }
  return best;
}

FixedPoint StreetGeometry::PointAt(const std::vector<FixedPoint>& line, double along,
                                   double offset) {
  if (line.empty()) return FixedPoint{0, 0};
  if (line.size() == 1) return line[0];
  along = std::max(0.0, along);
  std::size_t i = 1;
  double walked = 0;
  for (; i < line.size(); ++i) {
    double len = Distance(line[i - 1], line[i]);
    if (walked + len >= along || i + 1 == line.size()) {
      double t = len > 0 ? std::clamp((along - walked) / len, 0.0, 1.0) : 0.0;
      const FixedPoint& a = line[i - 1];
      const FixedPoint& b = line[i];
      Plane plane(a.lat);
      double dx = static_cast<double>(Geodesy::LonDelta(a.lon, b.lon)) * plane.xScale;
      double dy = (static_cast<double>(b.lat) - a.lat) * kMetresPerUnit;
      double x = a.lon + t * static_cast<double>(Geodesy::LonDelta(a.lon, b.lon));
      double y = a.lat + t * (static_cast<double>(b.lat) - a.lat);
      if (len > 0 && offset != 0) {
        // The left normal of the direction (dx, dy) is (-dy, dx).
        x += -dy / len * offset / plane.xScale;
        y += dx / len * offset / kMetresPerUnit;
      }
      // Beside the antimeridian the point lies on the other side of it.
      if (x >= kMaxLon) x -= 2.0 * kMaxLon;
      if (x < -kMaxLon) x += 2.0 * kMaxLon;
      return FixedPoint{Round(x, kMaxLon), Round(y, kMaxLat)};
    }
    walked += len;
  }
  return line.back();
}

std::vector<FixedPoint> StreetGeometry::Cut(const std::vector<FixedPoint>& line, double from,
                                            double to) {
  std::vector<FixedPoint> stretch;
  if (line.empty()) return stretch;
  stretch.push_back(PointAt(line, from, 0));
  double walked = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    walked += Distance(line[i - 1], line[i]);
    if (walked > from && walked < to) stretch.push_back(line[i]);
  }
  stretch.push_back(PointAt(line, to, 0));
  return stretch;
}

}  // namespace QxHost
