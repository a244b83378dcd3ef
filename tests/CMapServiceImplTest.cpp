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
using ::testing::Mock;
using ::testing::Ref;
using ::testing::Return;
using ::testing::SetArgReferee;
using ::testing::StrEq;
using Velmor::CMapService;

// Fixture for the service tests. Calls go in through the interface reference, and the engine's
// side is played by the mock from the base fixture, so a test states which engine calls it expects
// and then calls the service.
class MapServiceTest : public ServiceFixture {
 protected:
  // An image on the service that is released with it.
  XEL_IMAGE Ready(HDC dc = nullptr) {
    // The image has to exist before its release can be expected, because the expectation matches
    // on this very handle.
    const XEL_IMAGE created = CreateImage(service, dc);
    // The expectation is met when TearDown drops the service. A test that clears the mock's
    // expectations half way would verify this one too early and must not use Ready.
    EXPECT_CALL(engine, XelImageDestroy(created));
    return created;
  }

  // The service goes before the fixture counts the engine objects left alive.
  void TearDown() override {
    // Dropping the service releases its image. Without this the service would live until the
    // fixture object is destroyed, after the base TearDown has run. From here on the reference
    // below dangles.
    impl.reset();
    ServiceFixture::TearDown();
  }

  // Must be declared before the reference, since members are initialised in declaration order and
  // the reference binds to the object held here.
  std::unique_ptr<Velmor::CMapServiceImpl> impl = std::make_unique<Velmor::CMapServiceImpl>();
  CMapService& service = *impl;
};

// The level answers show that creation also filled the scale table. A scale of 600 lies above the
// 500 of level 1 and gives level 2, and a level of -1 still gives a scale, 100, instead of
// failing.
TEST_F(MapServiceTest, CreateDrawsFromTheMapServiceCenter) {
  TestDC dc(4, 3, 32);
  const XEL_IMAGE image = Ready(dc.Get());
  EXPECT_EQ(service.GetImage(), image);
  EXPECT_EQ(service.GetLevelByScale(600.0), 2);
  EXPECT_EQ(service.GetScaleByLevel(-1), 100.0);
}

TEST_F(MapServiceTest, CreateHandsOnTheHandlesOfAnUnopenedCenter) {
  // The centre is shared and fetched by its identifier, so what is detached here is what the
  // service finds when it creates its image.
  Velmor::CDORVCenter& center = Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
  // After both Detach calls the centre holds null handles, which is why the creation below is
  // expected with a null first argument.
  center.GetMapReader().Detach();
  center.GetRoam().Detach();
  // A null area object is not set on the image; a failed creation reports 0.
  EXPECT_CALL(engine, XelImageCreate(nullptr, 0, 0)).WillOnce(Return(nullptr));
  // The call itself must still reach the engine: the null handle is passed along and the 0 comes
  // from the engine's failed creation.
  EXPECT_EQ(service.Create("map.cfg", "day", nullptr), 0);
  EXPECT_EQ(service.GetImage(), nullptr);
  // Without an image the scale query answers -1.0, a value that cannot be mistaken for a real
  // scale.
  EXPECT_EQ(service.GetScale(), -1.0);
}

// Runs the operations of the table against four engine answers. Where 1 or 0 is promised, 2 and -1
// both have to become 1, which catches a result that is passed through raw or tested with "greater
// than zero".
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
  // One operation: how to arm the mock for a given answer, how to call the service, and which kind
  // of result to expect.
  struct Case {
    const char* name;
    // Sets the expectation and must run before the call, as a mock expectation counts only calls
    // made after it.
    std::function<void(int)> engineAnswers;
    std::function<int()> call;
    bool oneOrZero;  // false: the engine's value is passed on
  };
  auto& e = engine;
  // The lambdas capture the locals above by reference, so those must outlive the loop. Both
  // SetSize rows expect the same engine call: the rectangle 0, 0, 20, 10 is turned into width 20
  // and height 10.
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
    // The value 2 tells a normalised result from a raw one, and -1 shows that a negative answer
    // counts as success for the normalising operations.
    for (int answer : {0, 1, 2, -1}) {
      // Each round adds a fresh expectation for one call. The mock tries the newest first, so the
      // used ones of earlier rounds do not get in the way.
      c.engineAnswers(answer);
      // Traced for the answer -1: Polyline gives 1, as the answer is not 0, while Nearest gives -1
      // unchanged.
      EXPECT_EQ(c.call(), c.oneOrZero ? (answer != 0 ? 1 : 0) : answer) << c.name << " " << answer;
    }
  }

  // No engine call is expected for the offset, so there is no engine result to turn into 1 or 0.
  EXPECT_EQ(service.SetOffset(-3, 9), 1) << "always 1";
  // Drawing leaves the dirty flag at 0, and SetDirty raises it again. The two checks need this
  // order, since the second would hide a flag that the draw had not cleared.
  EXPECT_CALL(engine, XelImageDrawMap(image, 0));
  service.DrawMap(0);
  EXPECT_EQ(service.IsDirty(), 0);
  service.SetDirty();
  EXPECT_EQ(service.IsDirty(), 1) << "exactly 1";
}

// POINT has no equality operator, so the default matcher cannot compare it. This one compares the
// coordinates and also works where the engine gets a copy and the address cannot be matched.
MATCHER_P2(IsPoint, x, y, "") { return arg.x == x && arg.y == y; }

// One row per operation that forwards to the drawing object: every argument and every
// engine answer is a value of its own, so that swapped, altered or dropped values show,
// and the answer comes back as 1/0 or unchanged as the interface promises.
TEST_F(MapServiceTest, ForwardingOperationsPassEachArgumentAndTheResult) {
  // Created without Ready, because the loop verifies and clears the mock after each row. An
  // expected release set here would be reported as missing after the first row, so it is set after
  // the loop.
  const XEL_IMAGE image = CreateImage(service, nullptr);
  tagLonLat points[3] = {};
  _XEL_FEATURE_ID id = {{7u, 8u, 9u, 10u}};
  _XEL_FEATURE_ID ids[4] = {};
  // Both values are exact in binary, so comparing them with == in the matchers is sound.
  const tagLonLat where = {116.25, 39.5};
  tagLonLat ll = {};
  double lon = 0.0, lat = 0.0, angle = 0.0;
  long x = 0, y = 0, z = 0;
  POINT pt = {};
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  int width = 0, height = 0;
  // Five points for the array conversions, of which a capacity of 3 converts three.
  const tagLonLat lls[5] = {{1.5, 2.5}, {3.5, 4.5}, {5.5, 6.5}, {7.5, 8.5}, {9.5, 10.5}};
  const POINT pts[5] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
  POINT screen[5] = {};
  tagLonLat geo[5] = {};
  POINT* screenOut = screen;
  tagLonLat* geoOut = geo;
  // The rows share one service and run from top to bottom. Some rely on state left by an earlier
  // one, so a row cannot be moved or removed without checking its neighbours.
  struct Case {
    const char* name;
    std::function<void()> expect;  // the engine calls, with their answers
    std::function<double()> call;  // the operation; 0 for those that return nothing
    // A double holds both the int results and the scales and angles exactly, so one comparison
    // serves the whole table.
    double result;
  };
  auto& e = engine;
  // Rows with an empty expectation are answered from the service's own state. GetSize packs two
  // values into one number: 321 and 123 give 321 * 1000 + 123 = 321123. The rectangle 10, 20, 330,
  // 260 becomes 320 by 240. GetCenter is expected to report 1 even where the engine answers 0.
  // Nearest relies on SetOffset just before it: 45 - 40 = 5 and 36 - 30 = 6.
  const Case cases[] = {
      {"GetImage", [] {}, [&] { return service.GetImage() == image ? 1 : 0; }, 1},
      {"DrawMap", [&] { EXPECT_CALL(e, XelImageDrawMap(image, 0xBEEF)); }, [&] { service.DrawMap(0xBEEF); return 0; }, 0},
      {"Polyline", [&] { EXPECT_CALL(e, XelImagePolyline(image, points, 2, 3, 0xC0FFEEul, 4)).WillOnce(Return(29)); },
       [&] { return service.Polyline(points, 2, 3, 0xC0FFEEul, 4); }, 1},
      {"Polygon", [&] { EXPECT_CALL(e, XelImagePolygon(image, points, 5, 6, 7ul, 8ul)).WillOnce(Return(30)); },
       [&] { return service.Polygon(points, 5, 6, 7ul, 8ul); }, 1},
      {"SetSize(RECT)", [&] { EXPECT_CALL(e, XelImageSetSize(image, 320, 240)).WillOnce(Return(5)); },
       [&] { return service.SetSize(RECT{10, 20, 330, 260}); }, 1},
      {"SetSize", [&] { EXPECT_CALL(e, XelImageSetSize(image, 321, 123)).WillOnce(Return(-11)); },
       [&] { return service.SetSize(321, 123, 0, 0); }, 1},
      {"GetSize", [] {}, [&] { service.GetSize(width, height); return width * 1000 + height; }, 321123},
      {"AdjustSize", [&] { EXPECT_CALL(e, XelImageAdjustSize(image, 654, 456)).WillOnce(Return(12)); },
       [&] { return service.AdjustSize(654, 456, 0, 0); }, 1},
      {"GetSize after AdjustSize", [] {}, [&] { service.GetSize(width, height); return width * 1000 + height; },
       654456},
      {"SetMaxSize", [&] { EXPECT_CALL(e, XelImageSetMaxSize(image, 640, 480)); }, [&] { service.SetMaxSize(640, 480); return 0; }, 0},
      {"SetMaxLabelNum", [&] { EXPECT_CALL(e, XelImageSetMaxLabelNum(image, 77)).WillOnce(Return(88)); },
       [&] { return service.SetMaxLabelNum(77); }, 88},
      {"SetCenter(ll)", [&] { EXPECT_CALL(e, XelImageSetCenter(image, 116.25, 39.5)).WillOnce(Return(14)); },
       [&] { return service.SetCenter(where); }, 1},
      {"SetCenter", [&] { EXPECT_CALL(e, XelImageSetCenter(image, 116.25, 39.5)).WillOnce(Return(-15)); },
       [&] { return service.SetCenter(116.25, 39.5); }, 1},
      {"GetCenter(ll)",
       [&] { EXPECT_CALL(e, XelImageGetCenter(image, Ref(ll.lon), Ref(ll.lat))).WillOnce(DoAll(SetArgReferee<1>(3.5), SetArgReferee<2>(4.5), Return(7))); },
       [&] { return service.GetCenter(ll) * 100 + ll.lon * 10 + ll.lat; }, 139.5},
      {"GetCenter",
       [&] { EXPECT_CALL(e, XelImageGetCenter(image, Ref(lon), Ref(lat))).WillOnce(DoAll(SetArgReferee<1>(1.5), SetArgReferee<2>(2.5), Return(0))); },
       [&] { return service.GetCenter(lon, lat) * 100 + lon * 10 + lat; }, 117.5},
      {"SetPosition", [&] { EXPECT_CALL(e, XelImageSetPosition(image, IsPoint(3, -4), Ref(where))).WillOnce(Return(13)); },
       [&] { return service.SetPosition(POINT{3, -4}, where); }, 1},
      {"SetScale", [&] { EXPECT_CALL(e, XelImageSetScale(image, 2500.0)); }, [&] { service.SetScale(2500.0); return 0; }, 0},
      {"GetScale", [&] { EXPECT_CALL(e, XelImageGetScale(image)).WillOnce(Return(1234.5)); }, [&] { return service.GetScale(); }, 1234.5},
      {"SetRotation", [&] { EXPECT_CALL(e, XelImageSetRotation(image, 33.0)); }, [&] { service.SetRotation(33.0); return 0; }, 0},
      {"GetRotation", [&] { EXPECT_CALL(e, XelImageGetRotation(image)).WillOnce(Return(44.5)); }, [&] { return service.GetRotation(); }, 44.5},
      {"CenterMap", [&] { EXPECT_CALL(e, XelImageCenterMap(image)); }, [&] { service.CenterMap(); return 0; }, 0},
      {"AdjustCenter", [&] { EXPECT_CALL(e, XelImageAdjustCenter(image, 7, -9)).WillOnce(Return(16)); },
       [&] { return service.AdjustCenter(7, -9); }, 1},
      {"AdjustScale", [&] { EXPECT_CALL(e, XelImageAdjustScale(image, 1.5)); }, [&] { service.AdjustScale(1.5); return 0; }, 0},
      {"AdjustRotation", [&] { EXPECT_CALL(e, XelImageAdjustRotation(image, -12.5)); },
       [&] { service.AdjustRotation(-12.5); return 0; }, 0},
      {"LL2XY(5 points, capacity 3)",
       [&] {
         // The sequence object lives until the lambda returns, which is enough: expectations join
         // the sequence when they are set, not when they are called.
         InSequence order;
         // Stops at the capacity of 3. Points 4 and 5 have no expectation, so converting them
         // would go against the limit the caller gave.
         for (int i = 0; i < 3; ++i) {
           // Ref compares addresses, so the engine must get the caller's own array elements, and
           // element i of the input has to be paired with element i of the output. The answers 40,
           // 41 and 42 are nonzero and end up as 1.
           EXPECT_CALL(e, XelImageLL2XY(image, Ref(lls[i]), Ref(screen[i]))).WillOnce(Return(40 + i));
         }
       },
       [&] { return service.LL2XY(lls, 5, screenOut, 3); }, 1},
      {"LL2XY", [&] { EXPECT_CALL(e, XelImageLL2XY(image, Ref(where), Ref(pt))).WillOnce(Return(32)); },
       [&] { return service.LL2XY(where, pt); }, 1},
      {"XY2LL(5 points, capacity 3)",
       [&] {
         // As above, the points have to be converted in index order.
         InSequence order;
         for (int i = 0; i < 3; ++i) {
           // The input points are compared by value and the outputs by address, because the engine
           // must write straight into the caller's array. The points are expected unchanged here,
           // unlike in the Nearest row, which runs with an offset.
           EXPECT_CALL(e, XelImageXY2LL(image, IsPoint(pts[i].x, pts[i].y), Ref(geo[i]))).WillOnce(Return(50 + i));
         }
       },
       [&] { return service.XY2LL(pts, 5, geoOut, 3); }, 1},
      {"XY2LL", [&] { EXPECT_CALL(e, XelImageXY2LL(image, IsPoint(8, -7), Ref(ll))).WillOnce(Return(33)); },
       [&] { return service.XY2LL(POINT{8, -7}, ll); }, 1},
      {"RescaleAndTranslateToFit(area)",
       [&] { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitAda(image, 0x89ABCDEFul, 4, 5)).WillOnce(Return(19)); },
       [&] { return service.RescaleAndTranslateToFit(0x89ABCDEFul, 4, 5); }, 1},
      {"RescaleAndTranslateToFit(box)",
       [&] { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitBox(image, 1.0, 2.0, 3.0, 4.0, 5.0, 200)).WillOnce(Return(18)); },
       [&] { return service.RescaleAndTranslateToFit(1.0, 2.0, 3.0, 4.0, 5.0, static_cast<unsigned char>(200)); }, 1},
      {"RescaleAndTranslateToFit(id)",
       [&] { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitId(image, &id, 3, 0.25, 250)).WillOnce(Return(17)); },
       [&] { return service.RescaleAndTranslateToFit(&id, 3, 0.25, static_cast<unsigned char>(250)); }, 1},
      {"Set3DMode(7)", [] {}, [&] { service.Set3DMode(7); return service.Get3DMode(); }, 7},
      {"Set3DMode(0)",
       [&] {
         // Leaving the 3D mode resets the eye position first and the perspective second, both to
         // zero. Mode 7 in the row before makes no engine call and is just remembered.
         InSequence order;
         EXPECT_CALL(e, XelImageSetEyePosition(image, 0, 0, 0));
         EXPECT_CALL(e, XelImageSetPerspective(image, 0.0, 0, 0));
       },
       [&] { service.Set3DMode(0); return service.Get3DMode(); }, 0},
      {"GetConfigId", [] {}, [&] { return service.GetConfigId(); }, -1},
      {"SetDrawPoint", [&] { EXPECT_CALL(e, XelImageSetDrawPoint(image, 2)).WillOnce(Return(21)); }, [&] { return service.SetDrawPoint(2); }, 1},
      {"SetDrawLine", [&] { EXPECT_CALL(e, XelImageSetDrawLine(image, 3)).WillOnce(Return(22)); }, [&] { return service.SetDrawLine(3); }, 1},
      {"SetDrawArea", [&] { EXPECT_CALL(e, XelImageSetDrawArea(image, 4)).WillOnce(Return(23)); }, [&] { return service.SetDrawArea(4); }, 1},
      {"SetDrawLight", [&] { EXPECT_CALL(e, XelImageSetDrawLight(image, 5)).WillOnce(Return(24)); }, [&] { return service.SetDrawLight(5); }, 1},
      {"SetDrawAda", [&] { EXPECT_CALL(e, XelImageSetDrawAda(image, 6)).WillOnce(Return(25)); }, [&] { return service.SetDrawAda(6); }, 1},
      {"SetPageCode", [&] { EXPECT_CALL(e, XelImageSetPageCode(image, 0xFEDCBA98ul)); },
       [&] { service.SetPageCode(0xFEDCBA98ul); return 0; }, 0},
      {"SetEyePosition", [&] { EXPECT_CALL(e, XelImageSetEyePosition(image, 11, -22, 33)); },
       [&] { service.SetEyePosition(11, -22, 33); return 0; }, 0},
      {"GetEyePosition", [&] { EXPECT_CALL(e, XelImageGetEyePosition(image, Ref(x), Ref(y), Ref(z))).WillOnce(Return(26)); },
       [&] { return service.GetEyePosition(x, y, z); }, 1},
      {"SetPerspective", [&] { EXPECT_CALL(e, XelImageSetPerspective(image, 0.75, 12, -13)); },
       [&] { service.SetPerspective(0.75, 12, -13); return 0; }, 0},
      {"GetPerspective", [&] { EXPECT_CALL(e, XelImageGetPerspective(image, Ref(angle), Ref(y), Ref(z))).WillOnce(Return(27)); },
       [&] { return service.GetPerspective(angle, y, z); }, 27},
      {"GetMap", [&] { EXPECT_CALL(e, XelImageGetMap(image, Ref(info), Ref(bits))).WillOnce(Return(28)); },
       [&] { return service.GetMap(info, bits); }, 1},
      {"GetLevelByScale", [] {}, [&] { return service.GetLevelByScale(600.0); }, 2},
      {"GetScaleByLevel", [] {}, [&] { return service.GetScaleByLevel(1); }, 500.0},
      // The offset reaches the drawing object in its order: Nearest asks for (5, 6).
      {"SetOffset", [] {}, [&] { return service.SetOffset(40, 30); }, 1},
      {"Nearest", [&] { EXPECT_CALL(e, XelImageNearest(image, IsPoint(5, 6), 9, ids, 10)).WillOnce(Return(31)); },
       [&] { return service.Nearest(POINT{45, 36}, 9, ids, 10); }, 31},
  };
  for (const Case& c : cases) {
    // Arms the mock for this row alone, before the operation runs.
    c.expect();
    EXPECT_EQ(c.call(), c.result) << c.name;
    // Verifying per row pins a missing call on the row that lacks it, and clearing keeps its
    // expectations from answering a later row. The assertion ends the test at the first failure,
    // since later rows build on the state of earlier ones.
    ASSERT_TRUE(Mock::VerifyAndClearExpectations(&engine)) << c.name;
  }
  // Set after the last clearing, so that it is still in force when TearDown drops the service.
  EXPECT_CALL(engine, XelImageDestroy(image));
}

TEST_F(MapServiceTest, SixteenBitValuesAreCutBeforeTheEngine) {
  const XEL_IMAGE image = Ready();
  // 65546 modulo 65536 is 10, and -1 keeps its low 16 bits as 65535. The maximum is thus unsigned,
  // and a negative value turns into a very large one.
  EXPECT_CALL(engine, XelImageSetMaxSize(image, 10, 65535));
  service.SetMaxSize(65536 + 10, -1);
  // The argument 65537 is cut to 1, but the result is not cut: 40000 has to come back as it is,
  // where a signed 16-bit value would read -25536.
  EXPECT_CALL(engine, XelImageSetMaxLabelNum(image, 1)).WillOnce(Return(40000));
  EXPECT_EQ(service.SetMaxLabelNum(65536 + 1), 40000) << "the engine's value";
}

// The view is read, the configuration applied if needed, and the view written back, in this order.
// Reading it after the configuration could pick up values that the configuration had changed.
TEST_F(MapServiceTest, SwitchConfigPutsTheViewBackAfterTheSwitch) {
  const XEL_IMAGE image = Ready();
  // Stands for the area object that belongs to the image. It is a handle of its own, so
  // configuring some other area object would show.
  const XEL_ROAM imageRoam = MockEngine::NewHandle<XEL_ROAM>();
  struct Case {
    const char* name;
    int id;
    // Whether the engine has to be configured. If not, the four configuration calls are not
    // expected at all.
    bool reconfigures;
    // The engine's answer when the centre is put back, which decides the result of the whole
    // switch.
    int centerAnswer;
  };
  // The first switch reconfigures whatever the id; the same id again only puts the view
  // back. The result is whether the centre could be set again.
  const Case cases[] = {
      {"first switch", 0, true, 3},
      {"current id", 0, false, 1},
      {"new id, centre refused", 2, true, 0},
  };
  // The rows depend on each other: the second repeats the id that the first one set, and the third
  // changes it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends with the round, so each round has its own sequence and the order is checked within one
    // switch.
    InSequence order;
    EXPECT_CALL(engine, XelImageGetRotation(image)).WillOnce(Return(30.0));
    EXPECT_CALL(engine, XelImageGetScale(image)).WillOnce(Return(5000.0));
    EXPECT_CALL(engine, XelImageGetCenter(image, _, _))
        .WillOnce(DoAll(SetArgReferee<1>(116.5), SetArgReferee<2>(39.75), Return(1)));
    // The image is configured before its area object is fetched, and both get the same file and
    // argument. The draw switches are read last, because the scale table has to come from the new
    // configuration.
    if (c.reconfigures) {
      EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq("night.cfg"), image, StrEq("n"))).WillOnce(Return(1));
      EXPECT_CALL(engine, XelImageRoam(image)).WillOnce(Return(imageRoam));
      EXPECT_CALL(engine, XelCfgConfigRoamHandle(StrEq("night.cfg"), imageRoam, StrEq("n"))).WillOnce(Return(1));
      EXPECT_CALL(engine, XelImageGetDrawSwitch(image, _)).WillOnce(DoAll(SetArgReferee<1>(levels), Return(2)));
    }
    // Rotation, scale and centre are expected with exactly the values read above, also when the id
    // is unchanged.
    EXPECT_CALL(engine, XelImageSetRotation(image, 30.0));
    EXPECT_CALL(engine, XelImageSetScale(image, 5000.0));
    EXPECT_CALL(engine, XelImageSetCenter(image, 116.5, 39.75)).WillOnce(Return(c.centerAnswer));
    // The centre answers 3, 1 and 0 give 1, 1 and 0. The configuration results have no part in
    // this comparison.
    EXPECT_EQ(service.SwitchConfig(c.id, "night.cfg", "n"), c.centerAnswer != 0 ? 1 : 0);
    // The new id is kept even when the centre is refused, as in the last row, so a result of 0
    // does not mean that the old configuration is still in use.
    EXPECT_EQ(service.GetConfigId(), c.id);
    EXPECT_EQ(service.IsDirty(), 1);
  }
  // The engine reported two entries, so the last index is 1, and a scale beyond the table ends
  // there.
  EXPECT_EQ(service.GetLevelByScale(1e9), 1) << "levels of the new configuration";
}


TEST_F(MapServiceTest, ViewBoundTakesEachExtremeOverTheFourCorners) {
  const XEL_IMAGE image = Ready();
  // A view of 101 x 61 pixels at screen offset (5, 7), its centre at image (50, 30):
  // the half sizes are 50 and 30, the corners image (0, 60), (100, 0), (0, 0) and
  // (100, 60). The map is rotated, so no corner holds two extremes.
  EXPECT_CALL(engine, XelImageSetSize(image, 101, 61)).WillOnce(Return(1));
  service.SetSize(101, 61, 5, 7);
  // The centre lies outside the range of the corners below. If it were used as a starting value
  // for the extremes, the largest longitude would come out as 10 instead of 5.
  EXPECT_CALL(engine, XelImageGetCenter(image, _, _))
      .WillOnce(DoAll(SetArgReferee<1>(10.0), SetArgReferee<2>(20.0), Return(1)));
  EXPECT_CALL(engine, XelImageLL2XY(image, _, _)).WillOnce(DoAll(SetArgReferee<2>(POINT{50, 30}), Return(1)));
  // The smallest longitude is at (100, 0), the smallest latitude at (0, 0), the largest longitude
  // at (100, 60) and the largest latitude at (0, 60). Leaving out one corner therefore spoils one
  // result. The keys are pairs because POINT has no ordering.
  const std::map<std::pair<LONG, LONG>, tagLonLat> corners = {
      {{0, 60}, {3.0, 9.0}}, {{100, 0}, {1.0, 4.0}}, {{0, 0}, {2.0, 1.0}}, {{100, 60}, {5.0, 2.0}}};
  // The engine has to be asked in image coordinates, so the screen offset (5, 7) must not show up
  // in the points.
  EXPECT_CALL(engine, XelImageXY2LL(image, _, _)).Times(4).WillRepeatedly(Invoke([&](XEL_IMAGE, const POINT& pt, tagLonLat& ll) {
    const auto it = corners.find({pt.x, pt.y});
    // A point outside the table is reported with its coordinates and answered with 0, as the
    // iterator must not be read at the end of the map.
    if (it == corners.end()) {
      ADD_FAILURE() << "not a corner: " << pt.x << "," << pt.y;
      return 0;
    }
    ll = it->second;
    return 1;
  }));
  tagLonLat first = {}, second = {};
  service.GetViewBound(first, second);
  // The first point collects the two minimums and the second the two maximums, so neither has to
  // be a real corner of the view.
  EXPECT_EQ(first.lon, 1.0);
  EXPECT_EQ(first.lat, 1.0);
  EXPECT_EQ(second.lon, 5.0);
  EXPECT_EQ(second.lat, 9.0);
}

// No size has been set, so both half sizes are 0 and the four corners fall on the same image
// point.
TEST_F(MapServiceTest, ViewBoundOfAnEmptyViewIsItsCentre) {
  const XEL_IMAGE image = Ready();
  EXPECT_CALL(engine, XelImageGetCenter(image, _, _))
      .WillOnce(DoAll(SetArgReferee<1>(10.0), SetArgReferee<2>(20.0), Return(1)));
  EXPECT_CALL(engine, XelImageLL2XY(image, _, _)).WillOnce(DoAll(SetArgReferee<2>(POINT{0, 0}), Return(1)));
  // The answer differs slightly from the centre given above, which shows that the bound comes from
  // the converted corners and not from the centre itself.
  EXPECT_CALL(engine, XelImageXY2LL(image, IsPoint(0, 0), _)).Times(4)
      .WillRepeatedly(DoAll(SetArgReferee<2>(tagLonLat{10.25, 19.75}), Return(1)));
  tagLonLat first = {}, second = {};
  service.GetViewBound(first, second);
  EXPECT_EQ(first.lon, 10.25);
  EXPECT_EQ(first.lat, 19.75);
  EXPECT_EQ(second.lon, 10.25);
  EXPECT_EQ(second.lat, 19.75);
}

// The context is 6 by 5 pixels and the map image 4 by 3, so the positions below show clipping on
// the right and on the left.
TEST_F(MapServiceTest, DrawToDCAndCopyToDCPutTheMapOnTheContext) {
  TestDC dc(6, 5, 16);
  TestBitmap bitmap(4, 3, 16, TestBitmap::kTopDown);
  const XEL_IMAGE image = Ready(dc.Get());
  // Repeated, because drawing and copying both fetch the bitmap from the engine.
  EXPECT_CALL(engine, XelImageGetMap(image, _, _))
      .WillRepeatedly(DoAll(SetArgReferee<1>(static_cast<const BITMAPINFO*>(bitmap.Info())),
                            SetArgReferee<2>(bitmap.Bits()), Return(1)));
  // Expected exactly once for the whole test: CopyToDC has to reuse the map already drawn, and the
  // call with a null context must not draw either.
  EXPECT_CALL(engine, XelImageDrawMap(image, 1));
  // The 100, 100 exceeds the image, yet the pixels are expected unscaled, so the image covers
  // columns 2 to 5 and rows 1 to 3.
  EXPECT_EQ(service.DrawToDC(dc.Get(), 2, 1, 100, 100, 1), 1);
  EXPECT_EQ(dc.Pixel(2, 1), bitmap.PixelAt(0, 0));
  // The last image pixel (3, 2) lands at (2 + 3, 1 + 2) = (5, 3).
  EXPECT_EQ(dc.Pixel(5, 3), bitmap.PixelAt(3, 2));
  // Just left of the drawn area, so it keeps the context's initial 0.
  EXPECT_EQ(dc.Pixel(1, 1), 0u);
  // A negative position cuts off the left part: image columns 0 to 2 fall outside, and column 3
  // lands on column 0 of the context.
  EXPECT_EQ(service.CopyToDC(dc.Get(), -3, 0), 1);
  EXPECT_EQ(dc.Pixel(0, 0), bitmap.PixelAt(3, 0));
  // Column 1 lies past the end of the shifted image, and the earlier draw began at row 1, so this
  // pixel is still untouched.
  EXPECT_EQ(dc.Pixel(1, 0), 0u);
  EXPECT_EQ(service.DrawToDC(nullptr, 0, 0, -1, -1, 1), 0);
}

}  // namespace
