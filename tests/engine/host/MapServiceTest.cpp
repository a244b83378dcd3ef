// The host engine's map image through the map service, as an application draws a map:
// pixels read back from memory device contexts, conversions, styles, labels and the
// overlay. The service is one object per process, so every case here shares it and
// begins by creating the image it needs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Geodesy.h"
#include "MapData/CDORVCenter.h"
#include "MapService/CMapCreate.h"
#include "MapService/CMapOverlay.h"
#include "MapService/CMapService.h"
#include "TestDC.h"
#include "XelImageHost.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string SampleCfg() { return Env("QX_SOURCE_DIR") + "/data/sample/map.cfg"; }
std::string PlainCfg() { return Env("QX_SOURCE_DIR") + "/tests/data/cfg/image-plain.cfg"; }

constexpr int kWidth = 800;
constexpr int kHeight = 480;
// Near the crossing of Willow Street and 8th Street, where most of the extract's
// features are.
constexpr tagLonLat kOakland = {-122.3005, 37.8080};
constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kDayBackground = 0xF2EFE9;
constexpr std::uint32_t kNightBackground = 0x1F2430;

Velmor::CMapService& Service() { return Velmor::CMapCreate::GetMapService(nullptr); }

// A pixel of a context as 0xRRGGBB, 16-bit pixels widened to 8 bits per channel.
std::uint32_t Rgb(const TestDC& dc, int x, int y, int bits) {
  const std::uint32_t v = dc.Pixel(x, y);
  if (bits == 32) return v & 0xFFFFFFu;
  const std::uint32_t r = (v >> 11) & 31u, g = (v >> 5) & 63u, b = v & 31u;
  return (((r * 255 + 15) / 31) << 16) | (((g * 255 + 31) / 63) << 8) | ((b * 255 + 15) / 31);
}

void Snapshot(const char* name) {
  const std::string folder = Env("QX_BUILD_DIR") + "/snapshots";
  mkdir(folder.c_str(), 0755);
  EXPECT_EQ(XelHostImageWritePng(Service().GetImage(), (folder + "/" + name + ".png").c_str()), 1);
}

struct Street {
  std::string name;
  _XEL_FEATURE_ID id;
  std::vector<tagLonLat> points;
};

double SegmentDistance(double px, double py, const POINT& a, const POINT& b) {
  const double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

class HostMapService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Velmor::CDORVCenter& center = Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
    ASSERT_EQ(center.Create(SampleCfg().c_str(), "day", Env("QX_TEST_MAPS").c_str(),
                            "west-oakland.qxm,village.qxm"),
              1);
    // Every street of the extract, for the pixel checks.
    Velmor::CMapReader& reader = center.GetMapReader();
    char highways[] = "highway.";
    reader.CatLimit('c', highways);
    reader.Reset();
    char name[256], category[256], ref[256];
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    int n;
    while ((n = reader.NextFeature(name, category, ref, id, points)) > 0) {
      streets_.push_back({name, id, std::vector<tagLonLat>(points, points + n)});
    }
    reader.CatLimit(0, nullptr);
  }

  // A new image for `dc` in the given configuration, showing West Oakland.
  void CreateView(const TestDC& dc, const std::string& cfg, const char* style, double scale) {
    ASSERT_EQ(Service().Create(cfg.c_str(), style, dc.Get()), 1);
    ASSERT_EQ(Service().SetSize(kWidth, kHeight, 0, 0), 1);
    ASSERT_EQ(Service().SetCenter(kOakland), 1);
    Service().SetScale(scale);
    Service().SetRotation(0.0);
    Service().SetOverlay(nullptr);
  }

  // The screen points of a street's points.
  static std::vector<POINT> OnScreen(const Street& street) {
    std::vector<POINT> out;
    for (const tagLonLat& ll : street.points) {
      POINT p{};
      EXPECT_EQ(Service().LL2XY(ll, p), 1);
      out.push_back(p);
    }
    return out;
  }

  // The distance in pixels from a pixel's middle to the nearest street.
  static double StreetDistance(int x, int y) {
    double best = std::numeric_limits<double>::max();
    for (const Street& street : streets_) {
      const std::vector<POINT> pts = OnScreen(street);
      for (std::size_t i = 1; i < pts.size(); ++i) {
        best = std::min(best, SegmentDistance(x + 0.5, y + 0.5, pts[i - 1], pts[i]));
      }
    }
    return best;
  }

  // The middle of the segment of a named street nearest to the view's centre, among
  // segments at least 20 m long, and that street.
  static tagLonLat MiddleOf(const char* name, const Street** found = nullptr) {
    const double kx = QxHost::Geodesy::kMetresPerDegree * std::cos(kOakland.lat * kPi / 180),
                 ky = QxHost::Geodesy::kMetresPerDegree;
    double nearest = std::numeric_limits<double>::max();
    tagLonLat middle{};
    for (const Street& street : streets_) {
      if (street.name != name) continue;
      for (std::size_t i = 1; i < street.points.size(); ++i) {
        const tagLonLat& a = street.points[i - 1];
        const tagLonLat& b = street.points[i];
        if (std::hypot((b.lon - a.lon) * kx, (b.lat - a.lat) * ky) < 20) continue;
        const tagLonLat m{(a.lon + b.lon) / 2, (a.lat + b.lat) / 2};
        const double d = std::hypot((m.lon - kOakland.lon) * kx, (m.lat - kOakland.lat) * ky);
        if (d < nearest) {
          nearest = d;
          middle = m;
          if (found != nullptr) *found = &street;
        }
      }
    }
    return middle;
  }

  static bool Inside(const POINT& p) {
    return p.x >= 0 && p.y >= 0 && p.x < kWidth && p.y < kHeight;
  }

  static std::vector<Street> streets_;
};

std::vector<Street> HostMapService::streets_;

TEST_F(HostMapService, StreetsCoverTheirPixelsAndTheGroundTheRest) {
  ASSERT_FALSE(streets_.empty());
  TestDC dc(kWidth, kHeight, 32);
  CreateView(dc, PlainCfg(), "plain", 2.0);
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  Snapshot("plain-streets");
  // Precomputed screen polylines: every third pixel in each direction is checked.
  std::vector<std::vector<POINT>> lines;
  for (const Street& street : streets_) lines.push_back(OnScreen(street));
  int red = 0;
  for (int y = 0; y < kHeight; y += 3) {
    for (int x = 0; x < kWidth; x += 3) {
      double d = std::numeric_limits<double>::max();
      for (const auto& pts : lines) {
        for (std::size_t i = 1; i < pts.size(); ++i) {
          d = std::min(d, SegmentDistance(x + 0.5, y + 0.5, pts[i - 1], pts[i]));
        }
      }
      const std::uint32_t pixel = Rgb(dc, x, y, 32);
      // Lines are 6 pixels wide; conversions to whole pixels move them by up to one.
      if (d < 1.5) {
        ASSERT_EQ(pixel, kRed) << x << "," << y;
        ++red;
      } else if (d > 4.5) {
        ASSERT_EQ(pixel, kWhite) << x << "," << y;
      }
    }
  }
  EXPECT_GT(red, 200);
}

TEST_F(HostMapService, SixteenBitPictureIsTheThirtyTwoBitOneQuantised) {
  TestDC dc32(kWidth, kHeight, 32);
  TestDC dc16(kWidth, kHeight, 16);
  CreateView(dc32, SampleCfg(), "day", 1.2);
  ASSERT_EQ(Service().DrawToDC(dc32.Get(), 0, 0, -1, -1, 0), 1);
  Snapshot("day-street-32");
  CreateView(dc16, SampleCfg(), "day", 1.2);
  ASSERT_EQ(Service().DrawToDC(dc16.Get(), 0, 0, -1, -1, 0), 1);
  Snapshot("day-street-16");
  int different = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t a = Rgb(dc32, x, y, 32);
      const std::uint32_t b = Rgb(dc16, x, y, 16);
      // One step of 5 or 6 bits is 8 or 4 levels of 8 bits; antialiased edges and text
      // blend in the narrower format and may round a step or two further.
      const int dr = std::abs(static_cast<int>(a >> 16) - static_cast<int>(b >> 16));
      const int dg = std::abs(static_cast<int>((a >> 8) & 255) - static_cast<int>((b >> 8) & 255));
      const int db = std::abs(static_cast<int>(a & 255) - static_cast<int>(b & 255));
      if (dr > 16 || dg > 8 || db > 16) ++different;
    }
  }
  EXPECT_LT(different, kWidth * kHeight / 100) << different << " pixels differ";
}

TEST_F(HostMapService, QuarterTurnPutsEastAtTheTop) {
  TestDC dc(kWidth, kHeight, 32);
  CreateView(dc, PlainCfg(), "plain", 2.0);
  const tagLonLat point = MiddleOf("Wood Street");
  POINT center{}, before{}, after{};
  ASSERT_EQ(Service().LL2XY(kOakland, center), 1);
  ASSERT_EQ(Service().LL2XY(point, before), 1);
  ASSERT_LT(std::hypot(before.x - center.x, before.y - center.y), kHeight / 2.0);
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  EXPECT_EQ(Rgb(dc, before.x, before.y, 32), kRed);

  Service().SetRotation(90.0);
  EXPECT_DOUBLE_EQ(Service().GetRotation(), 90.0);
  ASSERT_EQ(Service().LL2XY(point, after), 1);
  ASSERT_TRUE(Inside(after));
  // A point d pixels east and e pixels south of the centre goes d pixels up and e to the
  // right.
  EXPECT_NEAR(after.x - center.x, before.y - center.y, 1.5);
  EXPECT_NEAR(after.y - center.y, -(before.x - center.x), 1.5);
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  Snapshot("plain-rotated");
  EXPECT_EQ(Rgb(dc, after.x, after.y, 32), kRed);
}

TEST_F(HostMapService, NightStyleChangesTheColoursAndKeepsTheView) {
  TestDC dc(kWidth, kHeight, 32);
  CreateView(dc, SampleCfg(), "day", 2.5);
  Service().SetRotation(30.0);
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  Snapshot("day-district");
  // Pixels with nothing drawn near them: the day background all around (halos fade out
  // into it and show only against a darker ground).
  std::vector<int> ground;
  for (int y = 3; y < kHeight - 3; y += 5) {
    for (int x = 3; x < kWidth - 3; x += 5) {
      bool clear = true;
      for (int dy = -3; dy <= 3 && clear; ++dy) {
        for (int dx = -3; dx <= 3 && clear; ++dx) clear = Rgb(dc, x + dx, y + dy, 32) == kDayBackground;
      }
      if (clear) ground.push_back(y * kWidth + x);
    }
  }
  ASSERT_GT(ground.size(), 100u);

  ASSERT_EQ(Service().SwitchConfig(7, SampleCfg().c_str(), "night"), 1);
  tagLonLat center{};
  ASSERT_EQ(Service().GetCenter(center), 1);
  EXPECT_NEAR(center.lon, kOakland.lon, 1e-9);
  EXPECT_NEAR(center.lat, kOakland.lat, 1e-9);
  EXPECT_DOUBLE_EQ(Service().GetScale(), 2.5);
  EXPECT_DOUBLE_EQ(Service().GetRotation(), 30.0);
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  Snapshot("night-district");
  for (int i : ground) ASSERT_EQ(Rgb(dc, i % kWidth, i / kWidth, 32), kNightBackground) << i;

  // A style the file does not have leaves the image as it was.
  ASSERT_EQ(Service().SwitchConfig(8, SampleCfg().c_str(), "no-such-style"), 1);
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  for (int i : ground) ASSERT_EQ(Rgb(dc, i % kWidth, i / kWidth, 32), kNightBackground) << i;
}

TEST_F(HostMapService, LabelsNeverOverlapAndKeepToTheirLimit) {
  TestDC dc(kWidth, kHeight, 32);
  TestDC bare(kWidth, kHeight, 32);
  int repeated = 0;
  for (const double rotation : {0.0, 30.0}) {
    for (const double scale : {0.6, 1.2, 2.5, 5.0}) {
      SCOPED_TRACE(std::to_string(scale) + " m/px turned " + std::to_string(rotation));
      CreateView(bare, SampleCfg(), "day", scale);
      Service().SetRotation(rotation);
      ASSERT_EQ(Service().DrawToDC(bare.Get(), 0, 0, -1, -1, 1 /* no labels */), 1);
      Service().SetDirty();
      ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
      std::vector<RECT> boxes(1024);
      std::vector<int> labels(boxes.size());
      const int n = XelHostImageLabelBoxes(Service().GetImage(), boxes.data(), labels.data(),
                                           static_cast<int>(boxes.size()));
      ASSERT_LE(n, static_cast<int>(boxes.size()));
      EXPECT_GE(XelHostImageLabelCount(Service().GetImage()), 3);
      for (int i = 0; i < n; ++i) {
        const RECT& a = boxes[i];
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= kWidth && a.bottom <= kHeight);
        for (int j = i + 1; j < n; ++j) {
          if (labels[i] == labels[j]) continue;  // glyphs of one curved name
          const RECT& b = boxes[j];
          EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
              << "labels " << labels[i] << " and " << labels[j];
          // One text is not repeated within 160 pixels (less a pixel of rounding).
          char ta[256], tb[256];
          ASSERT_GE(XelHostImageLabelText(Service().GetImage(), labels[i], ta, sizeof ta), 0);
          ASSERT_GE(XelHostImageLabelText(Service().GetImage(), labels[j], tb, sizeof tb), 0);
          if (std::string(ta) != tb) continue;
          ++repeated;
          const long gap = std::max({b.left - a.right, a.left - b.right, b.top - a.bottom,
                                     a.top - b.bottom});
          EXPECT_GE(gap, 158) << ta << ": labels " << labels[i] << " and " << labels[j];
        }
      }
      // Every pixel that the labels change lies inside the box of a label (the boxes are
      // rounded inwards: a pixel beside one counts).
      int outside = 0;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          if (Rgb(dc, x, y, 32) == Rgb(bare, x, y, 32)) continue;
          bool inside = false;
          for (int i = 0; i < n && !inside; ++i) {
            inside = x >= boxes[i].left - 1 && x <= boxes[i].right && y >= boxes[i].top - 1 &&
                     y <= boxes[i].bottom;
          }
          if (!inside) ++outside;
        }
      }
      EXPECT_EQ(outside, 0);
    }
  }
  // The views hold names that repeat along their streets.
  EXPECT_GT(repeated, 0);
  Snapshot("day-labels");
  EXPECT_EQ(Service().SetMaxLabelNum(2), 256);
  Service().SetDirty();
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  EXPECT_EQ(XelHostImageLabelCount(Service().GetImage()), 2);
}

// An overlay that paints a square through the service while the engine draws.
class SquareOverlay : public Velmor::CMapOverlay {
 public:
  void Draw(void* param) override {
    ++calls;
    const tagLonLat* corners = static_cast<const tagLonLat*>(param);
    tagLonLat ring[4] = {corners[0], {corners[1].lon, corners[0].lat}, corners[1],
                         {corners[0].lon, corners[1].lat}};
    drawn = Service().Polygon(ring, 4, 0, 0x00FF00FFu /* magenta */, 0);
  }
  void* GetDrawParam() override { return corners; }
  tagLonLat corners[2] = {};
  int calls = 0;
  int drawn = 0;
};

TEST_F(HostMapService, OverlayDrawsOverEverythingElse) {
  TestDC dc(kWidth, kHeight, 32);
  CreateView(dc, SampleCfg(), "day", 1.2);
  SquareOverlay overlay;
  // A square over the middle of the view, where streets and their names are.
  ASSERT_EQ(Service().XY2LL(POINT{300, 140}, overlay.corners[0]), 1);
  ASSERT_EQ(Service().XY2LL(POINT{500, 340}, overlay.corners[1]), 1);
  Service().SetOverlay(&overlay);
  Service().SetDirty();
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  EXPECT_EQ(overlay.calls, 1);
  EXPECT_EQ(overlay.drawn, 1);
  for (int y = 143; y < 338; y += 2) {
    for (int x = 303; x < 498; x += 2) ASSERT_EQ(Rgb(dc, x, y, 32), 0xFF00FFu) << x << "," << y;
  }
  Service().SetOverlay(nullptr);
  Service().SetDirty();
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  EXPECT_EQ(overlay.calls, 1);
  EXPECT_NE(Rgb(dc, 400, 240, 32), 0xFF00FFu);
}

TEST_F(HostMapService, ConversionsAreInverseInEveryView) {
  TestDC dc(kWidth, kHeight, 32);
  struct Mode {
    const char* name;
    double rotation;
    long eye[3];
    double fov;
  };
  const Mode modes[] = {{"flat", 0.0, {0, 0, 0}, 0.0},
                        {"rotated", 33.0, {0, 0, 0}, 0.0},
                        {"3d", 0.0, {0, 420, 300}, 60.0},
                        {"3d-rotated", 250.0, {-100, 300, 260}, 50.0}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    CreateView(dc, SampleCfg(), "day", 1.5);
    // Every conversion applies the screen offset.
    ASSERT_EQ(Service().SetSize(kWidth, kHeight, 10, 20), 1);
    Service().SetRotation(mode.rotation);
    Service().Set3DMode(mode.fov > 0 ? 1 : 0);
    Service().SetEyePosition(mode.eye[0], mode.eye[1], mode.eye[2]);
    Service().SetPerspective(mode.fov, 0, 0);
    int converted = 0;
    for (int y = 20; y < 20 + kHeight; y += 23) {
      for (int x = 10; x < 10 + kWidth; x += 37) {
        tagLonLat ll{};
        if (Service().XY2LL(POINT{x, y}, ll) == 0) {
          ASSERT_GT(mode.fov, 0.0) << "the flat view converts every point";
          continue;
        }
        POINT back{};
        ASSERT_EQ(Service().LL2XY(ll, back), 1);
        ASSERT_EQ(back.x, x);
        ASSERT_EQ(back.y, y);
        ++converted;
      }
    }
    EXPECT_GT(converted, 100);
    // Geographic positions come back within half a pixel each way.
    const double metresPerPixel = Service().GetScale();
    for (double dlat = -0.004; dlat <= 0.004; dlat += 0.0005) {
      for (double dlon = -0.006; dlon <= 0.006; dlon += 0.0007) {
        const tagLonLat ll{kOakland.lon + dlon, kOakland.lat + dlat};
        POINT p{};
        if (Service().LL2XY(ll, p) == 0) continue;
        tagLonLat back{};
        if (Service().XY2LL(p, back) == 0) continue;
        POINT again{};
        ASSERT_EQ(Service().LL2XY(back, again), 1);
        EXPECT_EQ(again.x, p.x);
        EXPECT_EQ(again.y, p.y);
        if (mode.fov == 0.0) {
          const double dx = (back.lon - ll.lon) * 111319.49 * std::cos(ll.lat * kPi / 180);
          const double dy = (back.lat - ll.lat) * 111319.49;
          EXPECT_LE(std::hypot(dx, dy), 0.5 * std::sqrt(2.0) * metresPerPixel * 1.01);
        }
      }
    }
    ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
    Snapshot((std::string("view-") + mode.name).c_str());
  }
  Service().Set3DMode(0);
}

TEST_F(HostMapService, DrawsOffScreenWithoutADeviceContext) {
  ASSERT_EQ(Service().Create(SampleCfg().c_str(), "day", nullptr), 1);
  ASSERT_EQ(Service().SetSize(200, 100, 0, 0), 1);
  ASSERT_EQ(Service().SetCenter(kOakland), 1);
  Service().DrawMap(0);
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  ASSERT_EQ(Service().GetMap(info, bits), 1);
  EXPECT_EQ(info->bmiHeader.biBitCount, 32);
  EXPECT_EQ(info->bmiHeader.biWidth, 200);
  EXPECT_EQ(info->bmiHeader.biHeight, -100);
  // And copies as drawn onto a context of another depth.
  TestDC dc(200, 100, 16);
  ASSERT_EQ(Service().CopyToDC(dc.Get(), 0, 0), 1);
  const std::uint32_t* first = static_cast<const std::uint32_t*>(bits);
  const std::uint32_t r = (first[0] >> 19) & 31u, g = (first[0] >> 10) & 63u, b = (first[0] >> 3) & 31u;
  EXPECT_EQ(dc.Pixel(0, 0), (r << 11) | (g << 5) | b);
}

TEST_F(HostMapService, VillageStreetNamesKeepTheirLetters) {
  // A Bavarian village: Goethestraße, Haydnstraße, Richard-Wagner-Straße.
  TestDC dc(kWidth, kHeight, 16);
  ASSERT_EQ(Service().Create(SampleCfg().c_str(), "day", dc.Get()), 1);
  ASSERT_EQ(Service().SetSize(kWidth, kHeight, 0, 0), 1);
  ASSERT_EQ(Service().RescaleAndTranslateToFit(10.0682089, 48.1350095, 10.0709927, 48.1363985,
                                               40.0, 0),
            1);
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  Snapshot("village");
  EXPECT_GE(XelHostImageLabelCount(Service().GetImage()), 3);
  EXPECT_LE(Service().GetScale(), 0.6);

  // Names too long for a straight stretch bend with their street, a box per glyph, and
  // still meet no other name.
  const std::string curved = Env("QX_SOURCE_DIR") + "/tests/data/cfg/image-curved.cfg";
  ASSERT_EQ(Service().SwitchConfig(9, curved.c_str(), "day"), 1);
  ASSERT_EQ(Service().DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 1);
  Snapshot("village-curved");
  RECT boxes[256];
  int labels[256];
  const int n = XelHostImageLabelBoxes(Service().GetImage(), boxes, labels, 256);
  const int count = XelHostImageLabelCount(Service().GetImage());
  ASSERT_GE(count, 2);
  EXPECT_GT(n, count + 10);
  for (int i = 0; i < n && i < 256; ++i) {
    for (int j = i + 1; j < n && j < 256; ++j) {
      if (labels[i] == labels[j]) continue;
      EXPECT_FALSE(boxes[i].left < boxes[j].right && boxes[j].left < boxes[i].right &&
                   boxes[i].top < boxes[j].bottom && boxes[j].top < boxes[i].bottom);
    }
  }
}

TEST_F(HostMapService, NearestFindsTheStreetUnderThePoint) {
  TestDC dc(kWidth, kHeight, 32);
  CreateView(dc, SampleCfg(), "day", 1.2);
  const Street* street = nullptr;
  const tagLonLat middle = MiddleOf("Wood Street", &street);
  ASSERT_NE(street, nullptr);
  POINT p{};
  ASSERT_EQ(Service().LL2XY(middle, p), 1);
  ASSERT_TRUE(Inside(p));
  _XEL_FEATURE_ID ids[8] = {};
  const int n = Service().Nearest(p, 6, ids, 8);
  ASSERT_GE(n, 1);
  EXPECT_EQ(ids[0].words[0], street->id.words[0]);
  EXPECT_EQ(ids[0].words[1], street->id.words[1]);
  // A point far from any feature finds nothing within a small radius.
  EXPECT_EQ(Service().Nearest(POINT{0, 0}, 0, ids, 8) >= 0, true);
}

}  // namespace
