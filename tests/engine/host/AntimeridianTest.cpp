// The engine across longitude ±180: nearest features, area bounds, fitting, drawing and
// picking on islands that OpenStreetMap cuts at the antimeridian (antimeridian.osm).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Image.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"
#include "XelReadHost.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

class HostAntimeridian : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = XelFilesCreate();
    ASSERT_GT(XelFilesOpen(files_, (Env("QX_TEST_MAPS") + "/antimeridian.qxm").c_str(), 1), 0);
    reader_ = XelReaderCreate(files_);
    roam_ = XelRoamCreate(files_);
    image_ = XelImageCreate(reader_, 32, 0);
    ASSERT_NE(image_, nullptr);
    XelImageSetRoam(image_, roam_);
    ASSERT_EQ(XelCfgConfigImageHandle((Env("QX_SOURCE_DIR") + "/data/sample/map.cfg").c_str(),
                                      image_, "day"),
              1);
    ASSERT_EQ(XelImageSetSize(image_, 800, 480), 1);
  }
  void TearDown() override {
    XelImageDestroy(image_);
    XelRoamDestroy(roam_);
    XelReaderDestroy(reader_);
    XelFilesDestroy(files_);
  }

  std::string NameOf(const _XEL_FEATURE_ID& id) {
    char name[256] = {0};
    EXPECT_EQ(XelHostFeatureTexts(reader_, &id, name, nullptr, nullptr), 1);
    return name;
  }
  unsigned long Fidschi() {
    unsigned long codes[4] = {0};
    EXPECT_EQ(XelRoamGetAdaID(roam_, "Fidschi", codes, 4, 0), 1);
    return codes[0];
  }
  std::uint32_t Pixel(int x, int y) {
    const BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    EXPECT_EQ(XelImageGetMap(image_, info, bits), 1);
    std::uint32_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(bits) + (y * 800 + x) * 4, 4);
    return v & 0xFFFFFFu;
  }

  XEL_FILES files_ = nullptr;
  XEL_READER reader_ = nullptr;
  XEL_ROAM roam_ = nullptr;
  XEL_IMAGE image_ = nullptr;
};

TEST_F(HostAntimeridian, NearestFindsFeaturesOnBothSides) {
  _XEL_FEATURE_ID ids[8];
  const int found = XelFeatureNearest(reader_, tagLonLat{179.99995, -16.5}, 100.0, ids, 8);
  std::set<std::string> names;
  for (int i = 0; i < found; ++i) names.insert(NameOf(ids[i]));
  // Both cafés, 21 m apart (0.0002 degrees at 16.5 south), and the islands around them.
  EXPECT_EQ(names, (std::set<std::string>{"Westcafé", "Ostcafé", "Fidschi"}));
}

TEST_F(HostAntimeridian, AreaAcrossItHasItsWestEdgeEastOfItsEastEdge) {
  tagLonLat sw{}, ne{};
  ASSERT_EQ(XelRoamAdaBound(roam_, Fidschi(), sw, ne), 1);
  EXPECT_DOUBLE_EQ(sw.lon, 179.0);
  EXPECT_DOUBLE_EQ(ne.lon, -179.5);
  EXPECT_DOUBLE_EQ(sw.lat, -17.0);
  EXPECT_DOUBLE_EQ(ne.lat, -16.0);
  // The data set's root spans every longitude, as its bounds say.
  ASSERT_EQ(XelRoamAdaBound(roam_, XelRoamRootAda(roam_), sw, ne), 1);
  EXPECT_DOUBLE_EQ(sw.lon, -180.0);
  EXPECT_DOUBLE_EQ(ne.lon, 180.0);
}

TEST_F(HostAntimeridian, FittingTheAreaFramesItsExtentAcrossIt) {
  ASSERT_EQ(XelImageRescaleAndTranslateToFit(image_, Fidschi(), 0, 0), 1);
  double lon = 0, lat = 0;
  XelImageGetCenter(image_, lon, lat);
  EXPECT_NEAR(lon, 179.75, 1e-6);
  EXPECT_NEAR(lat, -16.5, 1e-6);
  // One degree of latitude in 480 pixels (the 1.5 degrees of longitude, 160 km, take
  // less of 800), not the whole world.
  EXPECT_NEAR(XelImageGetScale(image_), 111195.0 / 480, 0.5);
}

TEST_F(HostAntimeridian, ViewAcrossItDrawsAndPicksBothSides) {
  ASSERT_EQ(XelImageSetCenter(image_, 180.0, -16.5), 1);
  XelImageSetScale(image_, 20.0);
  // East of the centre lie the first longitudes of the western hemisphere, west of it
  // the last of the eastern: 0.03 degrees are 160 pixels here.
  POINT east{}, west{};
  ASSERT_EQ(XelImageLL2XY(image_, tagLonLat{-179.97, -16.5}, east), 1);
  ASSERT_EQ(XelImageLL2XY(image_, tagLonLat{179.97, -16.5}, west), 1);
  EXPECT_NEAR(east.x, 400 + 160, 2);
  EXPECT_NEAR(west.x, 400 - 160, 2);
  tagLonLat back{};
  ASSERT_EQ(XelImageXY2LL(image_, east, back), 1);
  EXPECT_NEAR(back.lon, -179.97, 1e-4);
  XelImageDrawMap(image_, 0);
  // Both lakes are filled, the one east of ±180 as well as the one west of it.
  EXPECT_EQ(Pixel(east.x, east.y), 0xAAD3DFu);
  EXPECT_EQ(Pixel(west.x, west.y), 0xAAD3DFu);
  _XEL_FEATURE_ID ids[8];
  const int picked = XelImageNearest(image_, east, 2, ids, 8);
  std::set<std::string> names;
  for (int i = 0; i < picked; ++i) names.insert(NameOf(ids[i]));
  EXPECT_EQ(names.count("Ostsee"), 1u);
}

}  // namespace
