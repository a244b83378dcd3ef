// The process-wide map service: the stand-in while it cannot be allocated, one object
// for every caller afterwards, and the overlay callback that the engine calls on it.
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AllocationFaults.h"
#include "MapService/CMapCreate.h"
#include "MapService/CMapServiceImpl.h"
#include "ServiceFixture.h"
#include "TestBitmap.h"
#include "TestDC.h"

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::SaveArg;
using ::testing::SetArgReferee;
using Velmor::CMapCreate;
using Velmor::CMapService;

// Tests the single map service, which outlives every test here, so the order of tests and the
// state they leave behind matter. The first test needs a process in which the service has not been
// made yet; its last run makes it, and the others use that object. Overlay tests let the mock
// engine play the drawing side by capturing the registered callback and calling it. They remove
// their local overlay before returning, since the service would otherwise keep a pointer to a dead
// object.
class MapCreateTest : public ServiceFixture {};

// Must run before any other test of this program asks for the service.
TEST_F(MapCreateTest, WithoutMemoryAStandInFailsEverythingAndTheNextCallAllocates) {
  ASSERT_EQ(Velmor::CMapServiceImpl::Instance(), nullptr) << "the service was made before";
  TestDC dc(2, 2, 16);
  const int faults = RunWithEachAllocationFailing([&] {
    CMapService& service = CMapCreate::GetMapService(nullptr);
    if (!Velmor::AllocationFailed()) return;
    EXPECT_EQ(Velmor::CMapServiceImpl::Instance(), nullptr);
    // The strict engine proves that the stand-in calls nothing.
    tagLonLat ll = {7.0, 8.0};
    POINT pt = {1, 2};
    int width = 9, height = 9;
    tagLonLat first = {1.0, 1.0}, second = {2.0, 2.0};
    EXPECT_EQ(service.GetImage(), nullptr);
    EXPECT_EQ(service.Create("map.cfg", "day", dc.Get()), 0);
    EXPECT_EQ(service.DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 0);
    EXPECT_EQ(service.CopyToDC(dc.Get(), 0, 0), 0);
    EXPECT_EQ(dc.Pixel(0, 0), 0u);
    EXPECT_EQ(service.SetOffset(1, 1), 0);
    EXPECT_EQ(service.SetCenter(ll), 0);
    EXPECT_EQ(service.GetCenter(ll), 0);
    EXPECT_EQ(service.LL2XY(ll, pt), 0);
    EXPECT_EQ(service.XY2LL(pt, ll), 0);
    // Scale, rotation, level and configuration id report failure as -1, while the calls that
    // return a status use 0.
    EXPECT_EQ(service.GetScale(), -1.0);
    EXPECT_EQ(service.GetRotation(), -1.0);
    EXPECT_EQ(service.GetLevelByScale(100.0), -1);
    EXPECT_EQ(service.GetScaleByLevel(0), -1.0);
    EXPECT_EQ(service.GetConfigId(), -1);
    EXPECT_EQ(service.SwitchConfig(1, "night.cfg", nullptr), 0);
    EXPECT_EQ(service.IsDirty(), 0);
    service.GetSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    service.GetViewBound(first, second);
    EXPECT_EQ(first.lon, 0.0);
    EXPECT_EQ(second.lat, 0.0);
    service.SetOverlay(nullptr);
    service.DrawMap(0);
  });
  EXPECT_EQ(faults, 1);
  // The run without a fault made the service; later calls keep giving it.
  ASSERT_NE(Velmor::CMapServiceImpl::Instance(), nullptr);
  EXPECT_EQ(&CMapCreate::GetMapService(nullptr), Velmor::CMapServiceImpl::Instance());
}

TEST_F(MapCreateTest, EveryCallGivesTheSameService) {
  int anything = 0;
  CMapService& service = CMapCreate::GetMapService(nullptr);
  // A different argument must not lead to a second service; the pointer has no influence on which
  // object is returned.
  EXPECT_EQ(&CMapCreate::GetMapService(&anything), &service);
  EXPECT_EQ(&service, Velmor::CMapServiceImpl::Instance());
}

// Hands out the parameter it was built with and records what each Draw receives, so a test can
// compare the two ends of the callback path.
class RecordingOverlay : public Velmor::CMapOverlay {
 public:
  explicit RecordingOverlay(void* param) : param_(param) {}
  void Draw(void* param) override { drawn.push_back(param); }
  void* GetDrawParam() override { return param_; }

  std::vector<void*> drawn;

 private:
  void* param_;
};

TEST_F(MapCreateTest, EngineOverlayCallsReachTheOverlayUntilItIsRemoved) {
  CMapService& service = CMapCreate::GetMapService(nullptr);
  TestDC dc(4, 3, 16);
  TestBitmap bitmap(4, 3, 16);
  const XEL_IMAGE image = CreateImage(service, dc.Get());
  EXPECT_CALL(engine, XelImageGetMap(image, _, _))
      .WillRepeatedly(DoAll(SetArgReferee<1>(static_cast<const BITMAPINFO*>(bitmap.Info())),
                            SetArgReferee<2>(bitmap.Bits()), Return(1)));

  // The engine keeps what was registered and calls it while it draws the map.
  XEL_OVERLAY_CALLBACK callback = nullptr;
  void* registered = nullptr;
  // Two registrations, one for setting and one for removing the overlay. SaveArg overwrites, so
  // both variables show the latest.
  EXPECT_CALL(engine, XelImageSetExternalDrawOverlay(image, _, _))
      .Times(2)
      .WillRepeatedly(DoAll(SaveArg<1>(&callback), SaveArg<2>(&registered)));
  const SGSUR surface = MockEngine::NewHandle<SGSUR>();
  // Stands in for the engine's drawing. Each of the three DrawToDC calls must draw the map once;
  // SetDirty comes before the second and the third.
  EXPECT_CALL(engine, XelImageDrawMap(image, 0)).Times(3).WillRepeatedly(Invoke([&](XEL_IMAGE, unsigned short) {
    if (callback != nullptr) callback(surface, registered);
  }));

  int marker = 0;
  RecordingOverlay overlay(&marker);
  service.SetOverlay(&overlay);
  ASSERT_NE(callback, nullptr);
  // What is registered is the result of GetDrawParam, not the overlay's own address.
  EXPECT_EQ(registered, &marker);
  service.DrawToDC(dc.Get(), 0, 0, -1, -1, 0);
  service.SetDirty();
  service.DrawToDC(dc.Get(), 0, 0, -1, -1, 0);
  EXPECT_THAT(overlay.drawn, ::testing::ElementsAre(&marker, &marker));

  service.SetOverlay(nullptr);
  EXPECT_EQ(registered, nullptr) << "the callback stays registered, without a parameter";
  service.SetDirty();
  service.DrawToDC(dc.Get(), 0, 0, -1, -1, 0);
  // The callback was still called on the third draw, now with a null parameter, and must return
  // without touching the old overlay.
  EXPECT_EQ(overlay.drawn.size(), 2u) << "no overlay, no drawing";

  ReleaseImage(service, image);
}

TEST_F(MapCreateTest, NewImageHasNoOverlayUntilItIsSetAgain) {
  CMapService& service = CMapCreate::GetMapService(nullptr);
  const XEL_IMAGE first = CreateImage(service, nullptr);
  int marker = 0;
  RecordingOverlay overlay(&marker);
  EXPECT_CALL(engine, XelImageSetExternalDrawOverlay(first, _, &marker));
  service.SetOverlay(&overlay);

  // The strict engine proves that the new image gets no registration from Create.
  EXPECT_CALL(engine, XelImageDestroy(first));
  // Creating again destroys the first image, and the registration made on it does not carry over.
  // Callers have to repeat SetOverlay after each Create.
  const XEL_IMAGE second = CreateImage(service, nullptr);
  EXPECT_CALL(engine, XelImageSetExternalDrawOverlay(second, _, &marker));
  service.SetOverlay(&overlay);

  // `overlay` is local while the service lives on, so it has to be taken out before this test
  // returns.
  EXPECT_CALL(engine, XelImageSetExternalDrawOverlay(second, _, nullptr));
  service.SetOverlay(nullptr);
  ReleaseImage(service, second);
}

}  // namespace
