// The host engine's feature reader through the library: the walk within limits,
// attributes, nearest features, the identifier scan and reversed identifiers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MapData/CDORVCenter.h"
#include "MapData/XEL_Read.h"

namespace {

using ::testing::ElementsAreArray;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Room of the texts of NextFeature (docs/host-engine.md) and a guard behind it.
constexpr std::size_t kTextRoom = 256;
constexpr std::size_t kGuard = 16;
constexpr std::size_t kValueRoom = 301;

// A caller's text buffer with guard bytes behind its room, to catch writes past it.
struct Guarded {
  char bytes[kTextRoom + kGuard];
  Guarded() { std::memset(bytes, '#', sizeof bytes); }
  char* Text() { return bytes; }
  bool GuardIntact() const {
    for (std::size_t i = kTextRoom; i < sizeof bytes; ++i) {
      if (bytes[i] != '#') return false;
    }
    return true;
  }
};

// The named streets of the West Oakland extract: name and number of ways, as the source
// data holds them (osmium: ways with highway=* and name=*).
const std::map<std::string, int> kOaklandStreets = {
    {"7th Street", 5}, {"8th Street", 3},     {"9th Street", 1},
    {"Campbell Street", 1}, {"Campbell Village Court", 2}, {"Chase Street", 2},
    {"Goss Street", 1}, {"Willow Street", 1}, {"Wood Street", 4},
};

class HostMapReader : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string cfg = Env("QX_SOURCE_DIR") + "/tests/data/cfg/data-dataset.cfg";
    ASSERT_EQ(center_.Create(cfg.c_str(), "day", Env("QX_TEST_MAPS").c_str(),
                             "west-oakland.qxm,directions.qxm"),
              1);
  }

  Velmor::CMapReader& Reader() { return center_.GetMapReader(); }

  void LimitToOakland() {
    Reader().RectLimit(tagLonLat{-122.3143312, 37.8040142}, tagLonLat{-122.290784, 37.8175832});
  }

  // The first feature of the walk with that name; its identifier, or none.
  _XEL_FEATURE_ID Find(const char* wanted) {
    char name[kTextRoom], category[kTextRoom], ref[kTextRoom];
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    Reader().CatLimit(0, nullptr);
    Reader().Reset();
    while (Reader().NextFeature(name, category, ref, id, points) > 0) {
      if (std::strcmp(name, wanted) == 0) return id;
    }
    return _XEL_FEATURE_ID{};
  }

  Velmor::CDORVCenter center_;
};

TEST_F(HostMapReader, WalkListsTheNamedStreetsOfWestOakland) {
  LimitToOakland();
  char highways[] = "highway.";
  Reader().CatLimit('c', highways);
  Reader().Reset();
  Guarded name, category, ref;
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  double length = -1;
  std::map<std::string, int> streets;
  int n;
  while ((n = Reader().NextFeature(name.Text(), category.Text(), ref.Text(), id, points, length)) > 0) {
    EXPECT_EQ(std::strncmp(category.Text(), "highway.", 8), 0) << category.Text();
    EXPECT_GE(n, 2);
    ASSERT_NE(points, nullptr);
    EXPECT_GT(length, 0);
    EXPECT_NE(id.words[0], 0u);
    EXPECT_NE(id.words[0], 0xFFFFFFFFu);
    if (name.Text()[0] != '\0') ++streets[name.Text()];
  }
  EXPECT_EQ(streets, kOaklandStreets);
  EXPECT_TRUE(name.GuardIntact() && category.GuardIntact() && ref.GuardIntact());
  // The end of the walk stays the end.
  EXPECT_EQ(Reader().NextFeature(name.Text(), category.Text(), ref.Text(), id, points), 0);
}

// A name longer than the room of a text is cut before the character that would not fit.
TEST_F(HostMapReader, LongNamesAreCutWithinTheBuffer) {
  Guarded name, category, ref;
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  Reader().Reset();
  bool found = false;
  while (Reader().NextFeature(name.Text(), category.Text(), ref.Text(), id, points) > 0) {
    if (std::strncmp(name.Text(), "\xC3\x84", 2) != 0) continue;
    found = true;
    // 150 two-byte letters in the data; 127 of them fit in 255 bytes.
    EXPECT_EQ(std::strlen(name.Text()), 254u);
    EXPECT_EQ(name.Text()[252], '\xC3');
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(name.GuardIntact());
}

// A walk by name takes the names that begin with the whole prefix, byte for byte.
TEST_F(HostMapReader, WalkByNamePrefixComparesEveryByte) {
  struct Case {
    const char* prefix;
    int least;  // features found at least (0: none may be)
  };
  const Case cases[] = {{"Willow", 1}, {"Wood Street", 1}, {"Wo", 1}, {"Wood Streex", 0},
                        {"Wx", 0}, {"willow", 0}};
  char name[kTextRoom], category[kTextRoom], ref[kTextRoom];
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    XelReaderReset(Reader(), c.prefix, 0 /* every feature */);
    int found = 0;
    while (XelReaderNextFeature(Reader(), name, category, ref, id, points) > 0) {
      ++found;
      EXPECT_EQ(std::strncmp(name, c.prefix, std::strlen(c.prefix)), 0) << name;
    }
    if (c.least == 0) EXPECT_EQ(found, 0);
    else EXPECT_GE(found, c.least);
  }
}

TEST_F(HostMapReader, LimitsNarrowTheWalk) {
  // A corner of the area, given north-east first: the reader takes any two corners.
  Reader().RectLimit(tagLonLat{-122.300, 37.810}, tagLonLat{-122.310, 37.805});
  tagLonLat sw{}, ne{};
  ASSERT_EQ(Reader().Rect(sw, ne), 1);
  EXPECT_NEAR(sw.lon, -122.310, 1e-7);
  EXPECT_NEAR(ne.lat, 37.810, 1e-7);

  struct Case {
    char code;
    const char* text;
    char low, high;
  };
  const Case cases[] = {{'k', "p", 0, 127}, {'k', "a", 0, 127}, {'c', "highway.secondary", 0, 127},
                        {0, nullptr, 80, 127}};
  char name[kTextRoom], category[kTextRoom], ref[kTextRoom];
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.code ? c.code : '0') + (c.text ? c.text : ""));
    Reader().CatLimit(0, nullptr);
    std::string text = c.text != nullptr ? c.text : "";
    Reader().CatLimit(c.code, c.text != nullptr ? &text[0] : nullptr);
    Reader().PriLimit(c.low, c.high);
    Reader().Reset();
    int seen = 0;
    int n;
    while ((n = Reader().NextFeature(name, category, ref, id, points)) > 0) {
      ++seen;
      // Every feature meets the rectangle.
      bool meets = false;
      double minLon = 1e9, maxLon = -1e9, minLat = 1e9, maxLat = -1e9;
      for (int i = 0; i < n; ++i) {
        minLon = std::min(minLon, points[i].lon);
        maxLon = std::max(maxLon, points[i].lon);
        minLat = std::min(minLat, points[i].lat);
        maxLat = std::max(maxLat, points[i].lat);
      }
      meets = maxLon >= -122.310 && minLon <= -122.300 && maxLat >= 37.805 && minLat <= 37.810;
      EXPECT_TRUE(meets) << name;
      if (c.code == 'k' && c.text[0] == 'p') {
        EXPECT_EQ(n, 1);
      }
      if (c.code == 'k' && c.text[0] == 'a') {
        EXPECT_EQ(points[0].lon, points[n - 1].lon);  // a closed ring
      }
      if (c.code == 'c') {
        EXPECT_STREQ(category, "highway.secondary");
      }
    }
    EXPECT_GT(seen, 0);
  }
}

TEST_F(HostMapReader, AttributesInOrderAndByName) {
  const _XEL_FEATURE_ID street = Find("Willow Street");
  ASSERT_NE(street.words[0], 0u);

  char first[6], name[21], value[kValueRoom];
  std::vector<std::string> names;
  for (int i = 0; Reader().FeatureOneAttr(street, i, first, name, value) != 0; ++i) {
    EXPECT_EQ(std::strlen(first), 4u);
    names.push_back(name);
  }
  // NextAttr walks the same attributes of the feature the walk delivered last.
  std::vector<std::string> walked;
  while (Reader().NextAttr(first, name, value) != 0) walked.push_back(name);
  EXPECT_THAT(walked, ElementsAreArray(names));

  char found[kValueRoom] = "unchanged";
  EXPECT_EQ(Reader().FeatureOneAttr(street, "HighWay", found, 0), 1);
  EXPECT_STREQ(found, "residential");
  EXPECT_EQ(Reader().FeatureOneAttr(street, "highway", found, 1), 1);  // holds both ways
  std::strcpy(found, "unchanged");
  EXPECT_EQ(Reader().FeatureOneAttr(street, "no such key", found, 0), 0);
  EXPECT_STREQ(found, "unchanged");
}

TEST_F(HostMapReader, NearestGivesTheClosestFeatureFirst) {
  const _XEL_FEATURE_ID willow = Find("Willow Street");
  tagLonLat* points = nullptr;
  const int n = Reader().FeaturePoints(willow, points);
  ASSERT_GE(n, 2);
  // Halfway along a segment in the street's middle, away from its crossings.
  const int s = n / 2;
  const tagLonLat near{(points[s - 1].lon + points[s].lon) / 2, (points[s - 1].lat + points[s].lat) / 2};

  char streets[] = "highway.";
  Reader().CatLimit('c', streets);
  _XEL_FEATURE_ID ids[8] = {};
  const int found = Reader().FeatureNearest(near, 100.0, ids, 8);
  ASSERT_GE(found, 1);
  EXPECT_LE(found, 8);
  EXPECT_EQ(Reader().IsSameFeature(ids[0], willow), 1);

  EXPECT_EQ(Reader().FeatureNearest(near, 100.0, ids, 1), 1);
  EXPECT_EQ(Reader().FeatureNearest(tagLonLat{0, 0}, 100.0, ids, 8), 0);

  // A position inside an area is at distance 0 from it: found with a distance of 0.
  Reader().CatLimit(0, nullptr);
  char areas[] = "a";
  Reader().CatLimit('k', areas);
  ASSERT_GE(Reader().FeatureNearest(tagLonLat{-122.3015, 37.8085}, 30.0, ids, 1), 1);
  const _XEL_FEATURE_ID building = ids[0];
  tagLonLat* ring = nullptr;
  const int corners = Reader().FeaturePoints(building, ring) - 1;  // closed: last is first
  ASSERT_GE(corners, 3);
  tagLonLat inside{0, 0};
  for (int i = 0; i < corners; ++i) {
    inside.lon += ring[i].lon / corners;
    inside.lat += ring[i].lat / corners;
  }
  ASSERT_GE(Reader().FeatureNearest(inside, 0.0, ids, 8), 1);
  EXPECT_EQ(Reader().IsSameFeature(ids[0], building), 1);
}

// A search over the whole map keeps only the closest `count`: every shorter answer is the
// start of the longer one, whatever the distance takes in.
TEST_F(HostMapReader, NearestOverTheWholeMapKeepsTheClosestInOrder) {
  const tagLonLat middle{-122.3025, 37.8108};
  constexpr int kAll = 128;
  _XEL_FEATURE_ID all[kAll] = {};
  const int found = Reader().FeatureNearest(middle, 1e7, all, kAll);
  ASSERT_GE(found, 40);
  std::set<std::pair<std::uint32_t, std::uint32_t>> distinct;
  for (int i = 0; i < found; ++i) distinct.insert({all[i].words[0], all[i].words[1]});
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(found));
  for (int count : {1, 2, 5, 17, found - 1}) {
    std::vector<_XEL_FEATURE_ID> some(static_cast<std::size_t>(count));
    ASSERT_EQ(Reader().FeatureNearest(middle, 1e7, some.data(), count), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(Reader().IsSameFeature(some[static_cast<std::size_t>(i)], all[i]), 1)
          << "count " << count << ", place " << i;
    }
  }
}

TEST_F(HostMapReader, ScanDeliversEveryFeatureOnce) {
  Reader().ScanAllIDs();
  _XEL_FEATURE_ID id{};
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  while (Reader().NextID(id) != 0) {
    EXPECT_NE(id.words[0], 0u);
    EXPECT_NE(id.words[0], 0xFFFFFFFFu);
    EXPECT_TRUE(seen.insert({id.words[0], id.words[1]}).second);
  }
  // West Oakland's 79 features and the street and the cafe of the directions fixture.
  EXPECT_EQ(seen.size(), 81u);
}

TEST_F(HostMapReader, ReversedIdentifierTurnsPointsAndDirections) {
  const _XEL_FEATURE_ID along = Find("Hill Road");
  ASSERT_NE(along.words[0], 0u);
  _XEL_FEATURE_ID against = along;
  Reader().ReverseFeature(against);
  EXPECT_EQ(Reader().IsReverseFeature(along), 0);
  EXPECT_EQ(Reader().IsReverseFeature(against), 1);
  EXPECT_EQ(Reader().IsSameFeature(along, against), 1);

  tagLonLat* points = nullptr;
  const int n = Reader().FeaturePoints(along, points);
  ASSERT_EQ(n, 3);
  std::vector<tagLonLat> forward(points, points + n);
  ASSERT_EQ(Reader().FeaturePoints(against, points), 3);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(points[i].lon, forward[static_cast<std::size_t>(n - 1 - i)].lon);
    EXPECT_EQ(points[i].lat, forward[static_cast<std::size_t>(n - 1 - i)].lat);
  }

  struct Case {
    const char* key;
    const char* along;
    const char* against;
  };
  const Case cases[] = {{"oneway", "yes", "-1"},
                        {"maxspeed:forward", "50", "30"},
                        {"maxspeed:backward", "30", "50"},
                        {"maxspeed", "40", "40"}};
  char value[kValueRoom];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(Reader().FeatureOneAttr(along, c.key, value, 0), 1);
    EXPECT_STREQ(value, c.along);
    ASSERT_EQ(Reader().FeatureOneAttr(against, c.key, value, 0), 1);
    EXPECT_STREQ(value, c.against);
  }
  // Attribute by index: the one along the points turns into the one against them, its
  // first text's direction mark with it.
  char first[6], name[21];
  int index = 0;
  while (Reader().FeatureOneAttr(along, index, first, name, value) != 0 &&
         std::strcmp(name, "maxspeed:forward") != 0) {
    ++index;
  }
  ASSERT_STREQ(name, "maxspeed:forward");
  EXPECT_EQ(first[3], '>');
  ASSERT_EQ(Reader().FeatureOneAttr(against, index, first, name, value), 1);
  EXPECT_STREQ(name, "maxspeed:backward");
  EXPECT_EQ(first[3], '<');
  EXPECT_STREQ(value, "50");
  // The speed in the direction of travel, whichever way the identifier runs.
  ASSERT_EQ(Reader().FeatureOneAttr(along, "maxspeed:backward", "maxspeed:forward", value), 1);
  EXPECT_STREQ(value, "50");
  ASSERT_EQ(Reader().FeatureOneAttr(against, "maxspeed:backward", "maxspeed:forward", value), 1);
  EXPECT_STREQ(value, "30");
}

TEST_F(HostMapReader, IdentifiersOfAClosedFileNameNoFeature) {
  _XEL_FEATURE_ID along = Find("Hill Road");
  ASSERT_NE(along.words[0], 0u);
  _XEL_FEATURE_ID unknown = along;
  unknown.words[1] = 0x7FFFFFF0u;  // a feature number the file does not hold
  EXPECT_EQ(Reader().IsSameFeature(unknown, unknown), 0);
  center_.GetMapFile().CloseFile(static_cast<int>(along.words[0] & 0xFFu));
  tagLonLat* points = nullptr;
  EXPECT_EQ(Reader().FeaturePoints(along, points), 0);
  EXPECT_EQ(Reader().IsSameFeature(along, along), 0);
  const _XEL_FEATURE_ID before = along;
  Reader().ReverseFeature(along);
  EXPECT_EQ(std::memcmp(along.words, before.words, sizeof along.words), 0);
}

}  // namespace
