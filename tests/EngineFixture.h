// Test fixture over the probe engine: a strict mock installed for the test, and a check
// that the test leaves no engine object alive and releases none twice.
#ifndef QX_TESTS_ENGINE_FIXTURE_H
#define QX_TESTS_ENGINE_FIXTURE_H

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MockEngine.h"

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override { ProbeResetCounts(); }
  void TearDown() override {
    EXPECT_EQ(ProbeLiveObjects(), expectedLive) << "engine objects left alive";
    EXPECT_EQ(ProbeBadReleases(), 0) << "engine objects released twice or never created";
  }

  ::testing::StrictMock<MockEngine> engine;
  int expectedLive = 0;  // a test that keeps objects alive on purpose says how many
};

#endif  // QX_TESTS_ENGINE_FIXTURE_H
