// The probe engine itself: failure values without a probe, distinct handles and the
// live-object count that every other test relies on.
#include <gtest/gtest.h>

#include "EngineFixture.h"

TEST(ProbeEngineTest, WithoutProbeEveryFunctionFails) {
  // The failure values below hold only while no mock is installed, so a leftover one ends the test
  // here.
  ASSERT_EQ(ProbeInstalled(), nullptr);
  EXPECT_EQ(XelFilesCreate(), nullptr);
  EXPECT_EQ(XelReaderCreate(nullptr), nullptr);
  EXPECT_EQ(XelImageCreate(nullptr, 16, 0), nullptr);
  EXPECT_EQ(XelCfgConfigRoamHandle("cfg", nullptr, nullptr), 0);
  EXPECT_EQ(XelRoamRootAda(nullptr), 0ul);
  EXPECT_EQ(XelImageGetScale(nullptr), 0.0);
}

TEST_F(EngineFixture, CreatingFunctionsHandOutDistinctHandlesAndCountThem) {
  // The fixture's mock is strict, so the releases need expectations as much as the creations.
  EXPECT_CALL(engine, XelFilesCreate()).Times(2);
  EXPECT_CALL(engine, XelFilesDestroy(::testing::_)).Times(2);
  XEL_FILES a = XelFilesCreate();
  XEL_FILES b = XelFilesCreate();
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(ProbeLiveObjects(), 2);
  // Both must go before TearDown, which expects a live count of 0.
  XelFilesDestroy(a);
  XelFilesDestroy(b);
}

// Stays off EngineFixture, whose TearDown would fail on the bad release made here.
TEST(ProbeEngineTest, SecondReleaseIsCounted) {
  ProbeResetCounts();
  ::testing::NiceMock<MockEngine> engine;
  XEL_ROAM roam = XelRoamCreate(nullptr);
  XelRoamDestroy(roam);
  XelRoamDestroy(roam);
  // One creation against two releases: only the second counts as bad.
  EXPECT_EQ(ProbeBadReleases(), 1);
  ProbeResetCounts();
}
