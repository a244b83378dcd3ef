// The host engine's map image called directly, as the library calls it: configuration
// refusals, bad arguments that leave the image usable, the draw-switch records, the
// overlay's Cairo surface and lines drawn onto the image.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Image.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"
#include "XelImageHost.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Cfg(const char* name) { return Env("QX_SOURCE_DIR") + "/tests/data/cfg/" + name; }
std::string SampleCfg() { return Env("QX_SOURCE_DIR") + "/data/sample/map.cfg"; }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr tagLonLat kOakland = {-122.3005, 37.8080};

// One image on West Oakland, 400 x 300 pixels at 32 bits, in the plain test style.
class HostImage : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = XelFilesCreate();
    ASSERT_NE(files_, nullptr);
    ASSERT_GT(XelFilesOpen(files_, (Env("QX_TEST_MAPS") + "/west-oakland.qxm").c_str(), 1), 0);
    reader_ = XelReaderCreate(files_);
    roam_ = XelRoamCreate(files_);
    image_ = XelImageCreate(reader_, 32, 0);
    ASSERT_NE(image_, nullptr);
    XelImageSetRoam(image_, roam_);
    ASSERT_EQ(XelCfgConfigImageHandle(Cfg("image-plain.cfg").c_str(), image_, "plain"), 1);
    ASSERT_EQ(XelImageSetSize(image_, 400, 300), 1);
    ASSERT_EQ(XelImageSetCenter(image_, kOakland.lon, kOakland.lat), 1);
    XelImageSetScale(image_, 2.0);
  }
  void TearDown() override {
    XelImageDestroy(image_);
    XelRoamDestroy(roam_);
    XelReaderDestroy(reader_);
    XelFilesDestroy(files_);
  }

  // The pixel at (x, y) of the last drawing, 0x00RRGGBB.
  std::uint32_t Pixel(int x, int y) {
    const BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    EXPECT_EQ(XelImageGetMap(image_, info, bits), 1);
    const int stride = info->bmiHeader.biWidth * 4;
    std::uint32_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(bits) + y * stride + x * 4, 4);
    return v & 0xFFFFFFu;
  }

  // True when the image still draws and converts after a refused call.
  void ExpectUsable() {
    XelImageDrawMap(image_, 0);
    const BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    ASSERT_EQ(XelImageGetMap(image_, info, bits), 1);
    POINT p{};
    EXPECT_EQ(XelImageLL2XY(image_, tagLonLat{kOakland.lon, kOakland.lat}, p), 1);
    tagLonLat back{};
    EXPECT_EQ(XelImageXY2LL(image_, p, back), 1);
    EXPECT_NEAR(back.lon, kOakland.lon, 1e-4);
  }

  XEL_FILES files_ = nullptr;
  XEL_READER reader_ = nullptr;
  XEL_ROAM roam_ = nullptr;
  XEL_IMAGE image_ = nullptr;
};

TEST_F(HostImage, RefusedConfigurationsLeaveTheImageAsItWas) {
  struct Case {
    const char* file;
    const char* style;
  };
  const Case cases[] = {
      {"image-21levels.cfg", "day"},     {"image-nolevels.cfg", "day"},
      {"image-unordered.cfg", "day"},    {"image-bad.cfg", "badcolor"},
      {"image-bad.cfg", "badproperty"},  {"image-bad.cfg", "loop"},
      {"image-bad.cfg", "hugez"},        {"image-bad.cfg", "halfz"},
      {"image-bad.cfg", "widewidth"},    {"image-bad.cfg", "nofont"},
      {"image-plain.cfg", "no-such"},    {"image-plain.cfg", "levels"},
      {"no-such-file.cfg", "day"},
  };
  tagDrawSwicth* before = nullptr;
  ASSERT_EQ(XelImageGetDrawSwitch(image_, before), 1);
  const double scale = before[0].scale;
  XelImageDrawMap(image_, 0);
  const std::uint32_t background = Pixel(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.style);
    EXPECT_EQ(XelCfgConfigImageHandle(Cfg(c.file).c_str(), image_, c.style), 0);
    tagDrawSwicth* table = nullptr;
    ASSERT_EQ(XelImageGetDrawSwitch(image_, table), 1);
    EXPECT_EQ(table[0].scale, scale);
    XelImageDrawMap(image_, 0);
    EXPECT_EQ(Pixel(0, 0), background);
  }
  EXPECT_EQ(XelCfgConfigImageHandle(nullptr, image_, "day"), 0);
  EXPECT_EQ(XelCfgConfigImageHandle(Cfg("image-plain.cfg").c_str(), nullptr, "plain"), 0);
  // Twenty levels are as many as an image takes.
  EXPECT_EQ(XelCfgConfigImageHandle(Cfg("image-20levels.cfg").c_str(), image_, "day"), 1);
  tagDrawSwicth* table = nullptr;
  EXPECT_EQ(XelImageGetDrawSwitch(image_, table), 20);
}

TEST_F(HostImage, DrawSwitchRecordsHoldTheLevelSettings) {
  ASSERT_EQ(XelCfgConfigImageHandle(SampleCfg().c_str(), image_, nullptr), 1);
  tagDrawSwicth* table = nullptr;
  const int n = XelImageGetDrawSwitch(image_, table);
  ASSERT_EQ(n, 13);
  for (int i = 1; i < n; ++i) EXPECT_GT(table[i].scale, table[i - 1].scale);
  // "level = 80, 60, 90, points lines areas ada labels, 60"
  EXPECT_EQ(table[7].scale, 80.0);
  EXPECT_EQ(table[7].settings[0], 1 | 2 | 4 | 16 | 32);
  EXPECT_EQ(table[7].settings[1], 60);
  EXPECT_EQ(table[7].settings[2], 90);
  EXPECT_EQ(table[7].settings[4] | (table[7].settings[5] << 8), 60);
  // The first level draws the light detail as well.
  EXPECT_EQ(table[0].settings[0], 1 | 2 | 4 | 8 | 16 | 32);
}

TEST_F(HostImage, BadArgumentsAreRefusedAndTheImageStaysUsable) {
  const double scale = XelImageGetScale(image_);
  for (const double bad : {0.0, -3.0, kNaN}) {
    XelImageSetScale(image_, bad);
    EXPECT_EQ(XelImageGetScale(image_), scale);
    XelImageAdjustScale(image_, bad);
    EXPECT_EQ(XelImageGetScale(image_), scale);
  }
  XelImageSetRotation(image_, kNaN);
  EXPECT_EQ(XelImageGetRotation(image_), 0.0);
  XelImageSetRotation(image_, -90.0);
  EXPECT_EQ(XelImageGetRotation(image_), 270.0);
  XelImageSetRotation(image_, 0.0);

  EXPECT_EQ(XelImageSetCenter(image_, kNaN, 37.0), 0);
  EXPECT_EQ(XelImageSetCenter(image_, -122.0, 91.0), 0);
  double lon = 0, lat = 0;
  ASSERT_EQ(XelImageGetCenter(image_, lon, lat), 1);
  EXPECT_EQ(lon, kOakland.lon);

  EXPECT_EQ(XelImageSetSize(image_, 0, 300), 0);
  EXPECT_EQ(XelImageSetSize(image_, 400, 0), 0);
  XelImageSetMaxSize(image_, 1000, 800);
  EXPECT_EQ(XelImageSetSize(image_, 1001, 300), 0);
  EXPECT_EQ(XelImageAdjustSize(image_, 400, 801), 0);
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  ASSERT_EQ(XelImageGetMap(image_, info, bits), 1);
  EXPECT_EQ(info->bmiHeader.biWidth, 400);
  EXPECT_EQ(info->bmiHeader.biHeight, -300);

  tagLonLat two[2] = {{kOakland.lon, kOakland.lat}, {kOakland.lon + 0.001, kOakland.lat}};
  EXPECT_EQ(XelImagePolyline(image_, two, 0, 3, 0x0000FF, 0), 0);
  EXPECT_EQ(XelImagePolyline(image_, two, 1, 3, 0x0000FF, 0), 0);
  EXPECT_EQ(XelImagePolyline(image_, nullptr, 2, 3, 0x0000FF, 0), 0);
  EXPECT_EQ(XelImagePolyline(image_, two, 2, 0, 0x0000FF, 0), 0);
  EXPECT_EQ(XelImagePolyline(image_, two, 2, 3, 0x0000FF, 7), 0);
  EXPECT_EQ(XelImagePolygon(image_, two, 2, 1, 0x0000FF, 0), 0);
  tagLonLat nan[2] = {{kNaN, 0}, {0, 0}};
  EXPECT_EQ(XelImagePolyline(image_, nan, 2, 3, 0x0000FF, 0), 0);
  POINT p{};
  EXPECT_EQ(XelImageLL2XY(image_, nan[0], p), 0);

  _XEL_FEATURE_ID ids[4];
  EXPECT_EQ(XelImageNearest(image_, POINT{10, 10}, 5, nullptr, 4), -1);
  EXPECT_EQ(XelImageNearest(image_, POINT{10, 10}, 5, ids, 0), -1);
  EXPECT_EQ(XelImageRescaleAndTranslateToFit(image_, kNaN, 0.0, 1.0, 1.0, 0.0, 0), 0);
  EXPECT_EQ(XelImageRescaleAndTranslateToFit(image_, 2.0, 0.0, 1.0, 1.0, 0.0, 0), 0);
  _XEL_FEATURE_ID none{};
  EXPECT_EQ(XelImageRescaleAndTranslateToFit(image_, &none, 1, 10.0, 0), 0);
  EXPECT_EQ(XelImageRescaleAndTranslateToFit(image_, 0xFFFFFFFFul, 10, 0), 0);
  XelImageSetExternalDrawOverlay(image_, nullptr, this);
  ExpectUsable();
  EXPECT_EQ(XelImageGetScale(image_), scale);
}

TEST_F(HostImage, FittingShowsTheWholeBox) {
  const double west = -122.3143312, south = 37.8040142, east = -122.290784, north = 37.8175832;
  for (const double rotation : {0.0, 30.0, 90.0}) {
    SCOPED_TRACE(rotation);
    XelImageSetRotation(image_, rotation);
    ASSERT_EQ(XelImageRescaleAndTranslateToFit(image_, west, south, east, north, 10.0, 0), 1);
    for (const tagLonLat corner : {tagLonLat{west, south}, tagLonLat{east, north},
                                   tagLonLat{west, north}, tagLonLat{east, south}}) {
      POINT p{};
      ASSERT_EQ(XelImageLL2XY(image_, corner, p), 1);
      EXPECT_TRUE(p.x >= 9 && p.x <= 391 && p.y >= 9 && p.y <= 291) << p.x << "," << p.y;
    }
  }
  // Keeping the scale only moves the centre.
  const double scale = XelImageGetScale(image_);
  ASSERT_EQ(XelImageRescaleAndTranslateToFit(image_, west, south, west, south, 0.0, 1), 1);
  EXPECT_EQ(XelImageGetScale(image_), scale);
  double lon = 0, lat = 0;
  XelImageGetCenter(image_, lon, lat);
  EXPECT_DOUBLE_EQ(lon, west);
  // The data set's root area.
  const unsigned long root = XelRoamRootAda(roam_);
  ASSERT_EQ(XelImageRescaleAndTranslateToFit(image_, root, 0, 0), 1);
  XelImageGetCenter(image_, lon, lat);
  EXPECT_NEAR(lon, (west + east) / 2, 1e-6);
}

TEST_F(HostImage, ViewOperationsMoveTheMapAsDocumented) {
  XelImageSetRotation(image_, 40.0);
  const tagLonLat target{kOakland.lon + 0.001, kOakland.lat - 0.0007};
  // SetPosition puts the position at the pixel.
  ASSERT_EQ(XelImageSetPosition(image_, POINT{30, 250}, target), 1);
  POINT p{};
  ASSERT_EQ(XelImageLL2XY(image_, target, p), 1);
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 250);
  // AdjustCenter moves the centre to what lay at the offset: the map moves the other way.
  tagLonLat at{};
  ASSERT_EQ(XelImageXY2LL(image_, POINT{200 + 50, 150 - 20}, at), 1);
  ASSERT_EQ(XelImageAdjustCenter(image_, 50, -20), 1);
  ASSERT_EQ(XelImageLL2XY(image_, at, p), 1);
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 150);
  double lon = 0, lat = 0;
  // AdjustSize keeps the map under the top left corner; SetSize keeps the centre.
  tagLonLat corner{};
  ASSERT_EQ(XelImageXY2LL(image_, POINT{0, 0}, corner), 1);
  ASSERT_EQ(XelImageAdjustSize(image_, 640, 400), 1);
  ASSERT_EQ(XelImageLL2XY(image_, corner, p), 1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  XelImageGetCenter(image_, lon, lat);
  ASSERT_EQ(XelImageSetSize(image_, 300, 200), 1);
  double lon2 = 0, lat2 = 0;
  XelImageGetCenter(image_, lon2, lat2);
  EXPECT_EQ(lon2, lon);
  EXPECT_EQ(lat2, lat);
  // CenterMap goes back to the middle of the data.
  XelImageCenterMap(image_);
  XelImageGetCenter(image_, lon, lat);
  EXPECT_NEAR(lon, (-122.3143312 + -122.290784) / 2, 1e-6);
}

TEST_F(HostImage, ThreeDCameraLooksAtTheCentreInPerspective) {
  double fov = -1;
  long far = -1, row = -1;
  EXPECT_EQ(XelImageGetPerspective(image_, fov, far, row), 1);
  XelImageSetEyePosition(image_, 0, 400, 300);
  XelImageSetPerspective(image_, 60.0, 0, 0);
  EXPECT_EQ(XelImageGetPerspective(image_, fov, far, row), 2);
  EXPECT_EQ(fov, 60.0);
  long x = 0, y = 0, z = 0;
  EXPECT_EQ(XelImageGetEyePosition(image_, x, y, z), 1);
  EXPECT_EQ(y, 400);
  POINT center{}, ahead{}, behind{};
  ASSERT_EQ(XelImageLL2XY(image_, kOakland, center), 1);
  EXPECT_EQ(center.x, 200);
  EXPECT_EQ(center.y, 150);
  // 100 m north lies ahead of the camera, 100 m south nearer to it: the same distance
  // takes fewer rows ahead than behind, and north is still up.
  const double dlat = 100.0 / 111319.49;
  ASSERT_EQ(XelImageLL2XY(image_, tagLonLat{kOakland.lon, kOakland.lat + dlat}, ahead), 1);
  ASSERT_EQ(XelImageLL2XY(image_, tagLonLat{kOakland.lon, kOakland.lat - dlat}, behind), 1);
  EXPECT_LT(ahead.y, center.y);
  EXPECT_GT(behind.y, center.y);
  EXPECT_LT(center.y - ahead.y, behind.y - center.y);
  // The top rows show sky: no ground to convert.
  XelImageSetPerspective(image_, 60.0, 1000, 0);
  tagLonLat ll{};
  EXPECT_EQ(XelImageXY2LL(image_, POINT{200, 0}, ll), 0);
  XelImageDrawMap(image_, 0);
  EXPECT_NE(Pixel(200, 0), 0xFFFFFFu);
  // Eye and field of view at 0 give the flat view back.
  XelImageSetEyePosition(image_, 0, 0, 0);
  XelImageSetPerspective(image_, 0.0, 0, 0);
  EXPECT_EQ(XelImageGetPerspective(image_, fov, far, row), 1);
  ASSERT_EQ(XelImageLL2XY(image_, tagLonLat{kOakland.lon, kOakland.lat + dlat}, ahead), 1);
  EXPECT_NEAR(center.y - ahead.y, 50, 1);  // 100 m at 2 m/px
}

TEST_F(HostImage, EveryPixelThatShowsGroundConvertsBackIn3D) {
  // A low eye far behind and a wide field of view: the bottom rows show ground close in
  // front of the eye, nearer than the drawing goes.
  XelImageSetEyePosition(image_, 0, 1200, 20);
  XelImageSetPerspective(image_, 120.0, 0, 0);
  int converted = 0;
  for (int y = 0; y < 300; y += 3) {
    for (int x = 0; x < 400; x += 7) {
      tagLonLat ll{};
      if (XelImageXY2LL(image_, POINT{x, y}, ll) != 1) continue;
      ++converted;
      POINT back{};
      ASSERT_EQ(XelImageLL2XY(image_, ll, back), 1) << "pixel " << x << "," << y;
      EXPECT_LE(std::abs(back.x - x), 1);
      EXPECT_LE(std::abs(back.y - y), 1);
    }
  }
  EXPECT_GT(converted, 1000);
}

TEST_F(HostImage, PositionThatNeedsACentreBeyondTheLimitIsRefused) {
  // At 40 km a pixel, 60 degrees north at the bottom row needs a centre 53 degrees
  // farther north than that, beyond the 85 degrees a view may be centred on.
  XelImageSetScale(image_, 40000.0);
  ASSERT_EQ(XelImageSetCenter(image_, 0.0, 80.0), 1);
  EXPECT_EQ(XelImageSetPosition(image_, POINT{200, 299}, tagLonLat{0.0, 60.0}), 0);
  double lon = -1, lat = -1;
  XelImageGetCenter(image_, lon, lat);
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(lat, 80.0);
  // Within reach, the position lands on its pixel.
  ASSERT_EQ(XelImageSetPosition(image_, POINT{200, 299}, tagLonLat{0.0, 10.0}), 1);
  POINT at{};
  ASSERT_EQ(XelImageLL2XY(image_, tagLonLat{0.0, 10.0}, at), 1);
  EXPECT_EQ(at.x, 200);
  EXPECT_EQ(at.y, 299);
}

// A street-level 3D view of the village, whose lines Cairo's quick rasteriser wrote past
// its own buffers for (seen under valgrind or glibc's malloc check, which this test runs
// clean under): the map is drawn with the rasteriser that draws it within them.
TEST(HostImageViews, StreetLevelThreeDViewDrawsWithinCairosBuffers) {
  XEL_FILES files = XelFilesCreate();
  ASSERT_GT(XelFilesOpen(files, (Env("QX_TEST_MAPS") + "/village.qxm").c_str(), 1), 0);
  XEL_READER reader = XelReaderCreate(files);
  XEL_ROAM roam = XelRoamCreate(files);
  XEL_IMAGE image = XelImageCreate(reader, 16, 0);
  ASSERT_NE(image, nullptr);
  XelImageSetRoam(image, roam);
  ASSERT_EQ(XelCfgConfigImageHandle(SampleCfg().c_str(), image, "day"), 1);
  ASSERT_EQ(XelImageSetSize(image, 114, 148), 1);
  ASSERT_EQ(XelImageSetCenter(image, 10.0693454, 48.1359853), 1);
  XelImageSetScale(image, 0.0160801);
  XelImageSetRotation(image, 79.4007);
  XelImageSetEyePosition(image, 290, 854, 555);
  XelImageSetPerspective(image, 56.7829, 14926, 84);
  for (int i = 0; i < 3; ++i) XelImageDrawMap(image, 0);
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  EXPECT_EQ(XelImageGetMap(image, info, bits), 1);
  XelImageDestroy(image);
  XelRoamDestroy(roam);
  XelReaderDestroy(reader);
  XelFilesDestroy(files);
}

void PaintCorner(SGSUR surface, void* param) {
  cairo_t* cr = reinterpret_cast<cairo_t*>(surface);
  ++*static_cast<int*>(param);
  // The overlay draws in image pixels on the image's own surface.
  EXPECT_EQ(cairo_image_surface_get_width(cairo_get_target(cr)), 400);
  cairo_set_source_rgb(cr, 0.0, 0.0, 1.0);
  cairo_rectangle(cr, 0, 0, 20, 10);
  cairo_fill(cr);
  cairo_translate(cr, 1000, 1000);  // put back after the call
}

TEST_F(HostImage, OverlayDrawsWithCairoOnTheImage) {
  int calls = 0;
  XelImageSetExternalDrawOverlay(image_, PaintCorner, &calls);
  XelImageDrawMap(image_, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
  EXPECT_EQ(Pixel(25, 5), 0xFFFFFFu);
  XelImageDrawMap(image_, 2 /* without the overlay */);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
  XelImageDrawMap(image_, 0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
}

TEST_F(HostImage, FollowsTheFilesOpenedAndClosed) {
  auto redPixels = [&] {
    XelImageDrawMap(image_, 0);
    int red = 0;
    for (int y = 0; y < 300; y += 2) {
      for (int x = 0; x < 400; x += 2) red += Pixel(x, y) == 0xFF0000u ? 1 : 0;
    }
    return red;
  };
  const int before = redPixels();
  EXPECT_GT(before, 100);
  // Closing the file leaves the ground only; opening it again brings the streets back.
  XelFilesCloseAll(files_);
  EXPECT_EQ(redPixels(), 0);
  ASSERT_GT(XelFilesOpen(files_, (Env("QX_TEST_MAPS") + "/west-oakland.qxm").c_str(), 1), 0);
  EXPECT_EQ(redPixels(), before);
}

TEST_F(HostImage, RouteLinesAndPolygonsDrawOntoThePixels) {
  XelImageDrawMap(image_, 0);
  tagLonLat route[3] = {};
  const POINT corners[3] = {{50, 250}, {350, 250}, {350, 50}};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(XelImageXY2LL(image_, corners[i], route[i]), 1);
  ASSERT_EQ(XelImagePolyline(image_, route, 3, 8, 0x00FF0000 /* blue */, 0), 1);
  EXPECT_EQ(Pixel(200, 250), 0x0000FFu);
  EXPECT_EQ(Pixel(350, 150), 0x0000FFu);
  EXPECT_EQ(Pixel(200, 150), 0xFFFFFFu);
  ASSERT_EQ(XelImagePolygon(image_, route, 3, 0, 0x0000FF00 /* green */, 0), 1);
  EXPECT_EQ(Pixel(300, 200), 0x00FF00u);
  // A line far outside the image draws nothing there and touches nothing else.
  tagLonLat far[2] = {{10.0, 50.0}, {11.0, 50.0}};
  EXPECT_EQ(XelImagePolyline(image_, far, 2, 4, 0x000000, 0), 1);
  EXPECT_EQ(Pixel(100, 100), 0xFFFFFFu);
}

// Picked features come nearest first: each street's distance to the point in pixels, its
// centre line's less half its 6 pixel width, grows down the list.
TEST_F(HostImage, PickedFeaturesComeNearestFirst) {
  const POINT at{200, 150};
  _XEL_FEATURE_ID ids[32];
  const int n = XelImageNearest(image_, at, 80, ids, 32);
  ASSERT_GE(n, 3);
  double last = -1.0;
  for (int i = 0; i < n; ++i) {
    tagLonLat* points = nullptr;
    const int count = XelFeaturePoints(reader_, ids[i], points);
    ASSERT_GE(count, 2);
    double best = 1e9;
    POINT a{};
    ASSERT_EQ(XelImageLL2XY(image_, points[0], a), 1);
    for (int k = 1; k < count; ++k) {
      POINT b{};
      ASSERT_EQ(XelImageLL2XY(image_, points[k], b), 1);
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((at.x - a.x) * dx + (at.y - a.y) * dy) / len2 : 0.0;
      t = std::max(0.0, std::min(1.0, t));
      best = std::min(best, std::hypot(at.x - (a.x + t * dx), at.y - (a.y + t * dy)));
      a = b;
    }
    const double distance = std::max(0.0, best - 3.0);
    // Positions come back as whole pixels: a pixel of slack.
    EXPECT_GE(distance, last - 1.0) << "result " << i;
    last = std::max(last, distance);
  }
}

TEST_F(HostImage, LayerSwitchesAndLabelLimit) {
  ASSERT_EQ(XelCfgConfigImageHandle(SampleCfg().c_str(), image_, "day"), 1);
  XelImageSetScale(image_, 1.0);
  EXPECT_EQ(XelImageSetMaxLabelNum(image_, 5), 256);
  XelImageDrawMap(image_, 0);
  const int labels = XelHostImageLabelCount(image_);
  EXPECT_GE(labels, 1);
  EXPECT_LE(labels, 5);
  XelImageDrawMap(image_, 1 /* without labels */);
  EXPECT_EQ(XelHostImageLabelCount(image_), 0);
  // The label shapes kept from one drawing to the next stay within the cache's limits,
  // set small here: four shapes, then 32 KiB (and the one shape made past them).
  EXPECT_EQ(XelImageSetMaxLabelNum(image_, 256), 5);
  for (const int shapes : {4, 0}) {
    ASSERT_EQ(XelHostImageSetLabelCacheLimits(image_, shapes, shapes > 0 ? 0 : 32 * 1024), 1);
    XelImageDrawMap(image_, 0);
    EXPECT_GE(XelHostImageLabelCount(image_), 5);
    long bytes = 0;
    const int held = XelHostImageLabelCache(image_, &bytes);
    if (shapes > 0) EXPECT_LE(held, shapes);
    else EXPECT_LE(bytes, 48 * 1024);
  }
  ASSERT_EQ(XelHostImageSetLabelCacheLimits(image_, 0, 0), 1);
  // With every layer off only the ground is left.
  for (auto set : {XelImageSetDrawPoint, XelImageSetDrawLine, XelImageSetDrawArea,
                   XelImageSetDrawLight, XelImageSetDrawAda}) {
    EXPECT_EQ(set(image_, 0), 1);
  }
  XelImageDrawMap(image_, 0);
  for (int y = 0; y < 300; y += 10) {
    for (int x = 0; x < 400; x += 10) ASSERT_EQ(Pixel(x, y), 0xF2EFE9u) << x << "," << y;
  }
  EXPECT_EQ(XelHostImageLabelCount(image_), 0);
  EXPECT_EQ(XelImageSetDrawLine(nullptr, 1), 0);
}

// A view that holds more than the drawing's limits keeps its most important features:
// those below a priority are let go, and the drawing stays within both limits.
TEST_F(HostImage, CrowdedViewKeepsItsMostImportantFeaturesWithinTheLimits) {
  ASSERT_EQ(XelCfgConfigImageHandle(SampleCfg().c_str(), image_, "day"), 1);
  XelImageSetScale(image_, 2.0);
  XelImageDrawMap(image_, 0);
  int allPoints = 0;
  int allLeast = 0;
  const int all = XelHostImageHeld(image_, &allPoints, &allLeast);
  ASSERT_GE(all, 20);
  struct Case {
    int features;
    int points;
  };
  for (const Case& limit : {Case{all - 1, 0}, Case{all / 3, 0}, Case{0, allPoints / 2}}) {
    ASSERT_EQ(XelHostImageSetHoldLimits(image_, limit.features, limit.points), 1);
    XelImageDrawMap(image_, 0);
    int points = 0;
    int least = 0;
    const int held = XelHostImageHeld(image_, &points, &least);
    SCOPED_TRACE(::testing::Message() << "limits " << limit.features << ", " << limit.points);
    EXPECT_GE(held, 1);
    EXPECT_LT(held, limit.features > 0 ? limit.features : all);
    EXPECT_LT(points, limit.points > 0 ? limit.points : allPoints + 1);
    EXPECT_GT(least, allLeast);
  }
  // The engine's own limits hold the whole view again.
  ASSERT_EQ(XelHostImageSetHoldLimits(image_, 0, 0), 1);
  XelImageDrawMap(image_, 0);
  EXPECT_EQ(XelHostImageHeld(image_, nullptr, nullptr), all);
  EXPECT_EQ(XelHostImageSetHoldLimits(nullptr, 1, 1), 0);
  EXPECT_EQ(XelHostImageHeld(nullptr, nullptr, nullptr), -1);
}

TEST(HostImageAreas, AreasDrawInTheColoursSetForThem) {
  XEL_FILES files = XelFilesCreate();
  ASSERT_GT(XelFilesOpen(files, (Env("QX_TEST_MAPS") + "/nested-boundaries.qxm").c_str(), 1), 0);
  XEL_READER reader = XelReaderCreate(files);
  XEL_ROAM roam = XelRoamCreate(files);
  XEL_IMAGE image = XelImageCreate(reader, 32, 0);
  ASSERT_NE(image, nullptr);
  XelImageSetRoam(image, roam);
  ASSERT_EQ(XelCfgConfigImageHandle(Cfg("image-ada.cfg").c_str(), image, "day"), 1);
  ASSERT_EQ(XelImageSetSize(image, 300, 200), 1);
  unsigned long codes[4] = {};
  ASSERT_EQ(XelRoamGetAdaID(roam, "Altstadt", codes, 4, 0), 1);
  ASSERT_EQ(XelRoamSetAdaColor(roam, codes[0], 0x000000FF /* red */), 1);
  ASSERT_EQ(XelImageRescaleAndTranslateToFit(image, codes[0], 20, 0), 1);
  auto pixel = [&](int x, int y) {
    const BITMAPINFO* info = nullptr;
    void* bits = nullptr;
    EXPECT_EQ(XelImageGetMap(image, info, bits), 1);
    std::uint32_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(bits) + y * 300 * 4 + x * 4, 4);
    return v & 0xFFFFFFu;
  };
  XelImageDrawMap(image, 0);
  // Half red over white inside; the outline in red; white outside, where no area has a
  // colour.
  const std::uint32_t inside = pixel(150, 100);
  EXPECT_EQ(inside >> 16, 0xFFu);
  EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 128, 3);
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);
  int red = 0;
  for (int x = 0; x < 300; ++x) red += pixel(x, 100) == 0xFF0000u ? 1 : 0;
  EXPECT_GE(red, 2);  // both sides of the outline
  ASSERT_EQ(XelImageSetDrawAda(image, 0), 1);
  XelImageDrawMap(image, 0);
  EXPECT_EQ(pixel(150, 100), 0xFFFFFFu);
  XelImageDestroy(image);
  XelRoamDestroy(roam);
  XelReaderDestroy(reader);
  XelFilesDestroy(files);
}

}  // namespace
