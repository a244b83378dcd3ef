// Measures along a street's line as the geocoder places house numbers with them: points
// beside a line stay on the globe, also at the antimeridian and near the poles, and keep
// their distance from the line elsewhere.
#include <gtest/gtest.h>

#include <vector>

#include "MapFormat.h"
#include "StreetGeometry.h"

namespace {

using QxHost::FixedPoint;
using QxHost::StreetGeometry;

TEST(HostStreetGeometry, PointsBesideALineStayOnTheGlobe) {
  struct Case {
    const char* what;
    std::vector<FixedPoint> line;
    double offset;
  };
  const Case cases[] = {
      {"north along the antimeridian, to the right", {{QxHost::kMaxLon - 10, 0}, {QxHost::kMaxLon - 10, 1000}}, -100},
      {"south along the antimeridian, to the left", {{-QxHost::kMaxLon + 10, 1000}, {-QxHost::kMaxLon + 10, 0}}, -100},
      {"east next to the north pole", {{0, QxHost::kMaxLat - 5}, {1000000, QxHost::kMaxLat - 5}}, 100},
      {"north onto the south pole", {{0, -QxHost::kMaxLat + 1000}, {0, -QxHost::kMaxLat}}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double length = StreetGeometry::Length(c.line);
    for (double along : {0.0, length / 2, length}) {
      for (double offset : {c.offset, -c.offset}) {
        const FixedPoint p = StreetGeometry::PointAt(c.line, along, offset);
        EXPECT_LE(p.lon, QxHost::kMaxLon);
        EXPECT_GE(p.lon, -QxHost::kMaxLon);
        EXPECT_LE(p.lat, QxHost::kMaxLat);
        EXPECT_GE(p.lat, -QxHost::kMaxLat);
      }
    }
  }
}

TEST(HostStreetGeometry, PointsBesideATownStreetKeepTheirDistance) {
  // A street in Oakland running east: 8 metres to the left is 8 metres north of it.
  const std::vector<FixedPoint> line = {{-1223005000, 378080000}, {-1222995000, 378080000}};
  const double length = StreetGeometry::Length(line);
  const FixedPoint left = StreetGeometry::PointAt(line, length / 2, 8);
  EXPECT_NEAR(StreetGeometry::Distance(left, StreetGeometry::PointAt(line, length / 2, 0)), 8.0, 0.05);
  EXPECT_GT(left.lat, line[0].lat);
  EXPECT_NEAR(StreetGeometry::Project(line, left).offset, 8.0, 0.05);
}

}  // namespace
