// The map service over the probe engine: creation on the map data center, results
// turned into 1 or 0, values cut to 16 bits, configuration switches that keep the view,
// the view bound, and the map on a real device context. Calls go through the
// interface's virtual table, as the application's do.
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MapService/CMapServiceImpl.h"
#include "ServiceFixture.h"
#include "TestBitmap.h"
#include "TestDC.h"

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::SetArgReferee;
using ::testing::StrEq;
using Velmor::CMapService;

class MapServiceTest : public ServiceFixture {
 protected:
  // An image on the service that is released with it.
  XEL_IMAGE Ready(HDC dc = nullptr) {
    const XEL_IMAGE created = CreateImage(service, dc);
    EXPECT_CALL(engine, XelImageDestroy(created));
    return created;
  }

  // The service goes before the fixture counts the engine objects left alive.
  void TearDown() override {
    impl.reset();
    ServiceFixture::TearDown();
  }

  std::unique_ptr<Velmor::CMapServiceImpl> impl = std::make_unique<Velmor::CMapServiceImpl>();
  CMapService& service = *impl;
};

TEST_F(MapServiceTest, CreateDrawsFromTheMapServiceCenter) {
  TestDC dc(4, 3, 32);
  const XEL_IMAGE image = Ready(dc.Get());
  EXPECT_EQ(service.GetImage(), image);
  EXPECT_EQ(service.GetLevelByScale(600.0), 2);
  EXPECT_EQ(service.GetScaleByLevel(-1), 100.0);
}

TEST_F(MapServiceTest, CreateHandsOnTheHandlesOfAnUnopenedCenter) {
  Velmor::CDORVCenter& center = Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
  center.GetMapReader().Detach();
  center.GetRoam().Detach();
  // A null area object is not set on the image; a failed creation reports 0.
  EXPECT_CALL(engine, XelImageCreate(nullptr, 0, 0)).WillOnce(Return(nullptr));
  EXPECT_EQ(service.Create("map.cfg", "day", nullptr), 0);
  EXPECT_EQ(service.GetImage(), nullptr);
  EXPECT_EQ(service.GetScale(), -1.0);
}

TEST_F(MapServiceTest, ResultsAreOneOrZeroWherePromisedAndPassedOtherwise) {
  const XEL_IMAGE image = Ready();
  tagLonLat ll = {1.0, 2.0};
  tagLonLat points[2] = {};
  POINT pt = {3, 4};
  _XEL_FEATURE_ID id = {};
  long l = 0;
  double d = 0;
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  struct Case {
    const char* name;
    std::function<void(int)> engineAnswers;
    std::function<int()> call;
    bool oneOrZero;  // false: the engine's value is passed on
  };
  auto& e = engine;
  const Case cases[] = {
      {"Polyline", [&](int r) { EXPECT_CALL(e, XelImagePolyline(image, points, 2, 1, 7ul, 0)).WillOnce(Return(r)); },
       [&] { return service.Polyline(points, 2, 1, 7, 0); }, true},
      {"Polygon", [&](int r) { EXPECT_CALL(e, XelImagePolygon(image, points, 2, 1, 7ul, 8ul)).WillOnce(Return(r)); },
       [&] { return service.Polygon(points, 2, 1, 7, 8); }, true},
      {"SetSize(RECT)", [&](int r) { EXPECT_CALL(e, XelImageSetSize(image, 20, 10)).WillOnce(Return(r)); },
       [&] { return service.SetSize(RECT{0, 0, 20, 10}); }, true},
      {"SetSize", [&](int r) { EXPECT_CALL(e, XelImageSetSize(image, 20, 10)).WillOnce(Return(r)); },
       [&] { return service.SetSize(20, 10, 0, 0); }, true},
      {"AdjustSize", [&](int r) { EXPECT_CALL(e, XelImageAdjustSize(image, 20, 10)).WillOnce(Return(r)); },
       [&] { return service.AdjustSize(20, 10, 0, 0); }, true},
      {"SetCenter(ll)", [&](int r) { EXPECT_CALL(e, XelImageSetCenter(image, 1.0, 2.0)).WillOnce(Return(r)); },
       [&] { return service.SetCenter(ll); }, true},
      {"SetCenter", [&](int r) { EXPECT_CALL(e, XelImageSetCenter(image, 1.0, 2.0)).WillOnce(Return(r)); },
       [&] { return service.SetCenter(1.0, 2.0); }, true},
      {"SetPosition", [&](int r) { EXPECT_CALL(e, XelImageSetPosition(image, _, _)).WillOnce(Return(r)); },
       [&] { return service.SetPosition(pt, ll); }, true},
      {"AdjustCenter", [&](int r) { EXPECT_CALL(e, XelImageAdjustCenter(image, 5, 6)).WillOnce(Return(r)); },
       [&] { return service.AdjustCenter(5, 6); }, true},
      {"XY2LL", [&](int r) { EXPECT_CALL(e, XelImageXY2LL(image, _, _)).WillOnce(Return(r)); },
       [&] { return service.XY2LL(pt, ll); }, true},
      {"RescaleAndTranslateToFit(area)",
       [&](int r) { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitAda(image, 0xFFFFFFFFul, 1, 2)).WillOnce(Return(r)); },
       [&] { return service.RescaleAndTranslateToFit(0xFFFFFFFFul, 1, 2); }, true},
      {"RescaleAndTranslateToFit(box)",
       [&](int r) { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitBox(image, 1, 2, 3, 4, 5, 255)).WillOnce(Return(r)); },
       [&] { return service.RescaleAndTranslateToFit(1, 2, 3, 4, 5, static_cast<unsigned char>(255)); }, true},
      {"RescaleAndTranslateToFit(id)",
       [&](int r) { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitId(image, &id, 3, 0.5, 200)).WillOnce(Return(r)); },
       [&] { return service.RescaleAndTranslateToFit(&id, 3, 0.5, static_cast<unsigned char>(200)); }, true},
      {"SetDrawPoint", [&](int r) { EXPECT_CALL(e, XelImageSetDrawPoint(image, 1)).WillOnce(Return(r)); },
       [&] { return service.SetDrawPoint(1); }, true},
      {"SetDrawLine", [&](int r) { EXPECT_CALL(e, XelImageSetDrawLine(image, 1)).WillOnce(Return(r)); },
       [&] { return service.SetDrawLine(1); }, true},
      {"SetDrawArea", [&](int r) { EXPECT_CALL(e, XelImageSetDrawArea(image, 0)).WillOnce(Return(r)); },
       [&] { return service.SetDrawArea(0); }, true},
      {"SetDrawLight", [&](int r) { EXPECT_CALL(e, XelImageSetDrawLight(image, 1)).WillOnce(Return(r)); },
       [&] { return service.SetDrawLight(1); }, true},
      {"SetDrawAda", [&](int r) { EXPECT_CALL(e, XelImageSetDrawAda(image, 1)).WillOnce(Return(r)); },
       [&] { return service.SetDrawAda(1); }, true},
      {"GetEyePosition", [&](int r) { EXPECT_CALL(e, XelImageGetEyePosition(image, _, _, _)).WillOnce(Return(r)); },
       [&] { return service.GetEyePosition(l, l, l); }, true},
      {"GetMap", [&](int r) { EXPECT_CALL(e, XelImageGetMap(image, _, _)).WillOnce(Return(r)); },
       [&] { return service.GetMap(info, bits); }, true},
      {"Nearest", [&](int r) { EXPECT_CALL(e, XelImageNearest(image, _, 4, &id, 1)).WillOnce(Return(r)); },
       [&] { return service.Nearest(pt, 4, &id, 1); }, false},
      {"GetPerspective", [&](int r) { EXPECT_CALL(e, XelImageGetPerspective(image, _, _, _)).WillOnce(Return(r)); },
       [&] { return service.GetPerspective(d, l, l); }, false},
  };
  for (const Case& c : cases) {
    for (int answer : {0, 1, 2, -1}) {
      c.engineAnswers(answer);
      EXPECT_EQ(c.call(), c.oneOrZero ? (answer != 0 ? 1 : 0) : answer) << c.name << " " << answer;
    }
  }

  EXPECT_EQ(service.SetOffset(-3, 9), 1) << "always 1";
  EXPECT_CALL(engine, XelImageDrawMap(image, 0));
  service.DrawMap(0);
  EXPECT_EQ(service.IsDirty(), 0);
  service.SetDirty();
  EXPECT_EQ(service.IsDirty(), 1) << "exactly 1";
}

TEST_F(MapServiceTest, SixteenBitValuesAreCutBeforeTheEngine) {
  const XEL_IMAGE image = Ready();
  EXPECT_CALL(engine, XelImageSetMaxSize(image, 10, 65535));
  service.SetMaxSize(65536 + 10, -1);
  EXPECT_CALL(engine, XelImageSetMaxLabelNum(image, 1)).WillOnce(Return(40000));
  EXPECT_EQ(service.SetMaxLabelNum(65536 + 1), 40000) << "the engine's value";
}

TEST_F(MapServiceTest, SwitchConfigPutsTheViewBackAfterTheSwitch) {
  const XEL_IMAGE image = Ready();
  const XEL_ROAM imageRoam = MockEngine::NewHandle<XEL_ROAM>();
  struct Case {
    const char* name;
    int id;
    bool reconfigures;
    int centerAnswer;
  };
  // The first switch reconfigures whatever the id; the same id again only puts the view
  // back. The result is whether the centre could be set again.
  const Case cases[] = {
      {"first switch", 0, true, 3},
      {"current id", 0, false, 1},
      {"new id, centre refused", 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InSequence order;
    EXPECT_CALL(engine, XelImageGetRotation(image)).WillOnce(Return(30.0));
    EXPECT_CALL(engine, XelImageGetScale(image)).WillOnce(Return(5000.0));
    EXPECT_CALL(engine, XelImageGetCenter(image, _, _))
        .WillOnce(DoAll(SetArgReferee<1>(116.5), SetArgReferee<2>(39.75), Return(1)));
    if (c.reconfigures) {
      EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq("night.cfg"), image, StrEq("n"))).WillOnce(Return(1));
      EXPECT_CALL(engine, XelImageRoam(image)).WillOnce(Return(imageRoam));
      EXPECT_CALL(engine, XelCfgConfigRoamHandle(StrEq("night.cfg"), imageRoam, StrEq("n"))).WillOnce(Return(1));
      EXPECT_CALL(engine, XelImageGetDrawSwitch(image, _)).WillOnce(DoAll(SetArgReferee<1>(levels), Return(2)));
    }
    EXPECT_CALL(engine, XelImageSetRotation(image, 30.0));
    EXPECT_CALL(engine, XelImageSetScale(image, 5000.0));
    EXPECT_CALL(engine, XelImageSetCenter(image, 116.5, 39.75)).WillOnce(Return(c.centerAnswer));
    EXPECT_EQ(service.SwitchConfig(c.id, "night.cfg", "n"), c.centerAnswer != 0 ? 1 : 0);
    EXPECT_EQ(service.GetConfigId(), c.id);
    EXPECT_EQ(service.IsDirty(), 1);
  }
  EXPECT_EQ(service.GetLevelByScale(1e9), 1) << "levels of the new configuration";
}

MATCHER_P2(IsPoint, x, y, "") { return arg.x == x && arg.y == y; }

TEST_F(MapServiceTest, ViewBoundTakesEachExtremeOverTheFourCorners) {
  const XEL_IMAGE image = Ready();
  // A view of 101 x 61 pixels at screen offset (5, 7), its centre at image (50, 30):
  // the half sizes are 50 and 30, the corners image (0, 60), (100, 0), (0, 0) and
  // (100, 60). The map is rotated, so no corner holds two extremes.
  EXPECT_CALL(engine, XelImageSetSize(image, 101, 61)).WillOnce(Return(1));
  service.SetSize(101, 61, 5, 7);
  EXPECT_CALL(engine, XelImageGetCenter(image, _, _))
      .WillOnce(DoAll(SetArgReferee<1>(10.0), SetArgReferee<2>(20.0), Return(1)));
  EXPECT_CALL(engine, XelImageLL2XY(image, _, _)).WillOnce(DoAll(SetArgReferee<2>(POINT{50, 30}), Return(1)));
  const std::map<std::pair<LONG, LONG>, tagLonLat> corners = {
      {{0, 60}, {3.0, 9.0}}, {{100, 0}, {1.0, 4.0}}, {{0, 0}, {2.0, 1.0}}, {{100, 60}, {5.0, 2.0}}};
  EXPECT_CALL(engine, XelImageXY2LL(image, _, _)).Times(4).WillRepeatedly(Invoke([&](XEL_IMAGE, const POINT& pt, tagLonLat& ll) {
    const auto it = corners.find({pt.x, pt.y});
    if (it == corners.end()) {
      ADD_FAILURE() << "not a corner: " << pt.x << "," << pt.y;
      return 0;
    }
    ll = it->second;
    return 1;
  }));
  tagLonLat first = {}, second = {};
  service.GetViewBound(first, second);
  EXPECT_EQ(first.lon, 1.0);
  EXPECT_EQ(first.lat, 1.0);
  EXPECT_EQ(second.lon, 5.0);
  EXPECT_EQ(second.lat, 9.0);
}

TEST_F(MapServiceTest, ViewBoundOfAnEmptyViewIsItsCentre) {
  const XEL_IMAGE image = Ready();
  EXPECT_CALL(engine, XelImageGetCenter(image, _, _))
      .WillOnce(DoAll(SetArgReferee<1>(10.0), SetArgReferee<2>(20.0), Return(1)));
  EXPECT_CALL(engine, XelImageLL2XY(image, _, _)).WillOnce(DoAll(SetArgReferee<2>(POINT{0, 0}), Return(1)));
  EXPECT_CALL(engine, XelImageXY2LL(image, IsPoint(0, 0), _)).Times(4)
      .WillRepeatedly(DoAll(SetArgReferee<2>(tagLonLat{10.25, 19.75}), Return(1)));
  tagLonLat first = {}, second = {};
  service.GetViewBound(first, second);
  EXPECT_EQ(first.lon, 10.25);
  EXPECT_EQ(first.lat, 19.75);
  EXPECT_EQ(second.lon, 10.25);
  EXPECT_EQ(second.lat, 19.75);
}

TEST_F(MapServiceTest, DrawToDCAndCopyToDCPutTheMapOnTheContext) {
  TestDC dc(6, 5, 16);
  TestBitmap bitmap(4, 3, 16, TestBitmap::kTopDown);
  const XEL_IMAGE image = Ready(dc.Get());
  EXPECT_CALL(engine, XelImageGetMap(image, _, _))
      .WillRepeatedly(DoAll(SetArgReferee<1>(static_cast<const BITMAPINFO*>(bitmap.Info())),
                            SetArgReferee<2>(bitmap.Bits()), Return(1)));
  EXPECT_CALL(engine, XelImageDrawMap(image, 1));
  EXPECT_EQ(service.DrawToDC(dc.Get(), 2, 1, 100, 100, 1), 1);
  EXPECT_EQ(dc.Pixel(2, 1), bitmap.PixelAt(0, 0));
  EXPECT_EQ(dc.Pixel(5, 3), bitmap.PixelAt(3, 2));
  EXPECT_EQ(dc.Pixel(1, 1), 0u);
  EXPECT_EQ(service.CopyToDC(dc.Get(), -3, 0), 1);
  EXPECT_EQ(dc.Pixel(0, 0), bitmap.PixelAt(3, 0));
  EXPECT_EQ(dc.Pixel(1, 0), 0u);
  EXPECT_EQ(service.DrawToDC(nullptr, 0, 0, -1, -1, 1), 0);
}

}  // namespace
