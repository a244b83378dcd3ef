// The engine's Earth: ring areas on the WGS 84 ellipsoid for rings of any size, lengths,
// longitudes compared across ±180, and boxes split there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FixedBounds.h"
#include "Geodesy.h"

namespace {

using QxHost::FixedBounds;
using QxHost::FixedPoint;
using QxHost::Geodesy;

// A ring through the corners (degrees), each edge cut into `steps` pieces, closed.
std::vector<FixedPoint> Ring(const std::vector<std::pair<double, double>>& corners, int steps) {
  std::vector<FixedPoint> ring;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const auto& a = corners[i];
    const auto& b = corners[(i + 1) % corners.size()];
    // Longitudes run the short way round, across ±180 too.
    const double dLon = Geodesy::WrapLon(b.first - a.first);
    for (int k = 0; k < steps; ++k) {
      const double t = static_cast<double>(k) / steps;
      ring.push_back({QxHost::ToFixed(Geodesy::WrapLon(a.first + dLon * t)),
                      QxHost::ToFixed(a.second + (b.second - a.second) * t)});
    }
  }
  ring.push_back(ring.front());
  return ring;
}

TEST(HostGeodesy, RingAreasAreTheEllipsoidsForRingsOfAnySize) {
  // WGS 84: the whole surface is 510,065,621.7 km²; an octant (the equator and two
  // meridians, all geodesics) is an eighth of it. A degree square at the equator is
  // 12,308.5 km², one at 60 N 6,123.1 km² (the quadrangle's area on the ellipsoid).
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> corners;
    int steps;
    double squareKm;
  };
  const Case cases[] = {
      {"octant", {{0, 0}, {90, 0}, {0, 90}}, 1, 510065621.7 / 8},
      {"octant, dense", {{0, 0}, {90, 0}, {90, 90}, {0, 90}}, 200, 510065621.7 / 8},
      {"degree at the equator", {{10, 0}, {11, 0}, {11, 1}, {10, 1}}, 100, 12308.46},
      {"degree at 60 N", {{10, 60}, {11, 60}, {11, 61}, {10, 61}}, 100, 6123.14},
      {"across the antimeridian", {{179.5, 0}, {-179.5, 0}, {-179.5, 1}, {179.5, 1}}, 100, 12308.46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FixedPoint> ring = Ring(c.corners, c.steps);
    const double area = Geodesy::SignedArea(ring.data(), ring.size()) / 1e6;
    EXPECT_NEAR(area, c.squareKm, c.squareKm * 0.001);
  }
  // A small ring, measured on the local plane: 100 m by 100 m at 45 N within 0.1%.
  const double dLat = 100.0 / 111132.95, dLon = 100.0 / 78846.8;
  const std::vector<FixedPoint> small = Ring({{8, 45}, {8 + dLon, 45}, {8 + dLon, 45 + dLat}, {8, 45 + dLat}}, 1);
  EXPECT_NEAR(Geodesy::SignedArea(small.data(), small.size()), 10000.0, 10.0);
  // Clockwise is negative.
  const std::vector<FixedPoint> clockwise(small.rbegin(), small.rend());
  EXPECT_LT(Geodesy::SignedArea(clockwise.data(), clockwise.size()), 0.0);
}

TEST(HostGeodesy, LongitudesAndBoxesRunOnAcrossTheAntimeridian) {
  EXPECT_EQ(Geodesy::LonDelta(1799999000, -1799999000), 2000);
  EXPECT_EQ(Geodesy::LonDelta(-1799999000, 1799999000), -2000);
  EXPECT_NEAR(Geodesy::Distance({1799999000, -165000000}, {-1799999000, -165000000}), 21.3, 0.1);
  EXPECT_DOUBLE_EQ(Geodesy::WrapLon(190.0), -170.0);
  EXPECT_DOUBLE_EQ(Geodesy::WrapLon(-180.0), -180.0);
  EXPECT_DOUBLE_EQ(Geodesy::WrapLon(180.0), -180.0);

  FixedBounds boxes[2];
  ASSERT_EQ(FixedBounds::OnGlobe(179.0, -17.0, 181.0, -16.0, boxes), 2);
  EXPECT_EQ(boxes[0].minLon, 1790000000);
  EXPECT_EQ(boxes[0].maxLon, 1800000000);
  EXPECT_EQ(boxes[1].minLon, -1800000000);
  EXPECT_EQ(boxes[1].maxLon, -1790000000);
  ASSERT_EQ(FixedBounds::OnGlobe(-181.0, -17.0, -179.0, -16.0, boxes), 2);
  EXPECT_EQ(boxes[0].minLon, 1790000000);
  EXPECT_EQ(boxes[1].maxLon, -1790000000);
  ASSERT_EQ(FixedBounds::OnGlobe(10.0, 91.0, 11.0, 95.0, boxes), 1);
  EXPECT_EQ(boxes[0].maxLat, 900000000);
  ASSERT_EQ(FixedBounds::OnGlobe(-500.0, -1.0, 500.0, 1.0, boxes), 1);
  EXPECT_EQ(boxes[0].minLon, -1800000000);
  EXPECT_EQ(boxes[0].maxLon, 1800000000);
}

}  // namespace
