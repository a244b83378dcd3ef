// Test fixture for the map service: the probe engine, the map data center the service
// draws from (with attached reader and area handles), and an image made by Create.
#ifndef QX_TESTS_SERVICE_FIXTURE_H
#define QX_TESTS_SERVICE_FIXTURE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "LogCapture.h"
#include "MapData/CDORVCenter.h"
#include "MapService/CMapService.h"

class ServiceFixture : public EngineFixture {
 protected:
  // The center keeps the handles attached, so it never releases them.
  void SetUp() override {
    EngineFixture::SetUp();
    Velmor::CDORVCenter& center = Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
    center.GetMapReader().Attach(reader);
    center.GetRoam().Attach(roam);
  }
  void TearDown() override {
    Velmor::CDORVCenter& center = Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
    center.GetMapReader().Detach();
    center.GetRoam().Detach();
    EngineFixture::TearDown();
  }

  // Creates the service's image for `dc` with draw levels of scales 100, 500 and 2000;
  // the image is released by the next Create or when the service goes.
  XEL_IMAGE CreateImage(Velmor::CMapService& service, HDC dc) {
    using ::testing::_;
    using ::testing::DoAll;
    using ::testing::Return;
    using ::testing::SetArgReferee;
    using ::testing::StrEq;
    const XEL_IMAGE image = MockEngine::NewHandle<XEL_IMAGE>();
    const auto bits = static_cast<unsigned short>(GetDeviceCaps(dc, BITSPIXEL));
    EXPECT_CALL(engine, XelImageCreate(reader, bits, 0)).WillOnce(Return(image));
    EXPECT_CALL(engine, XelImageSetRoam(image, roam));
    if (dc != nullptr) EXPECT_CALL(engine, XelImageInit(image, dc)).WillOnce(Return(1));
    EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq("map.cfg"), image, StrEq("day")))
        .WillOnce(Return(1));
    EXPECT_CALL(engine, XelImageGetDrawSwitch(image, _))
        .WillOnce(DoAll(SetArgReferee<1>(levels), Return(3)));
    EXPECT_EQ(service.Create("map.cfg", "day", dc), 1);
    return image;
  }

  // Releases the service's image through a Create that fails at once.
  void ReleaseImage(Velmor::CMapService& service, XEL_IMAGE image) {
    using ::testing::_;
    using ::testing::Return;
    EXPECT_CALL(engine, XelImageDestroy(image));
    EXPECT_CALL(engine, XelImageCreate(_, _, _)).WillOnce(Return(nullptr));
    EXPECT_EQ(service.Create("map.cfg", "day", nullptr), 0);
  }

  const XEL_READER reader = MockEngine::NewHandle<XEL_READER>();
  const XEL_ROAM roam = MockEngine::NewHandle<XEL_ROAM>();
  tagDrawSwicth levels[3] = {{100.0, {}}, {500.0, {}}, {2000.0, {}}};
  LogCapture log;  // keeps the creation lines off the console
};

#endif  // QX_TESTS_SERVICE_FIXTURE_H
