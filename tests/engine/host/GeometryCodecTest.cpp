// The geometry blob of the map format at its limits: the largest blob the format allows
// decodes (in time linear in its size), and one ring or one point more is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GeometryCodec.h"
#include "MapFormat.h"

namespace {

using QxHost::GeometryCodec;

// An area of `rings` rings of `perRing` points each, every point a small step on.
QxHost::Geometry Rings(std::uint32_t rings, std::uint32_t perRing) {
  QxHost::Geometry g;
  for (std::uint32_t r = 0; r < rings; ++r) {
    for (std::uint32_t i = 0; i < perRing; ++i) {
      g.points.push_back({static_cast<std::int32_t>(r % 1000) * 100 + static_cast<std::int32_t>(i),
                          static_cast<std::int32_t>(r / 1000) * 100});
    }
    g.ringSizes.push_back(perRing);
  }
  return g;
}

TEST(GeometryCodecTest, BlobsAtTheLimitsDecodeAndBeyondThemAreRefused) {
  constexpr std::uint32_t kPerRing = QxHost::kMaxPoints / QxHost::kMaxRings;
  const struct Case {
    const char* what;
    std::uint32_t rings;
    std::uint32_t perRing;
    std::uint32_t extraPoints;  // added to the last ring
    bool decodes;
  } cases[] = {
      {"most rings and points", QxHost::kMaxRings, kPerRing, 0, true},
      {"one ring more", QxHost::kMaxRings + 1, 1, 0, false},
      {"one point more", QxHost::kMaxRings, kPerRing, 1, false},
      {"one ring of the most points", 1, QxHost::kMaxPoints, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QxHost::Geometry g = Rings(c.rings, c.perRing);
    for (std::uint32_t i = 0; i < c.extraPoints; ++i) g.points.push_back(g.points.back());
    g.ringSizes.back() += c.extraPoints;
    std::vector<std::uint8_t> blob;
    GeometryCodec::Encode(g, blob);
    EXPECT_LT(blob.size(), QxHost::kMaxValueBytes);
    QxHost::Geometry decoded;
    ASSERT_EQ(GeometryCodec::Decode(blob.data(), blob.size(), decoded), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(decoded.ringSizes, g.ringSizes);
      EXPECT_EQ(decoded.points.size(), g.points.size());
      EXPECT_EQ(decoded.points.back().lon, g.points.back().lon);
    }
  }
}

}  // namespace
