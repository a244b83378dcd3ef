// The soak's verdict on its memory curve: the rise of the warm-up and the ups and downs of
// single samples are not growth; a steady climb after the warm-up is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "RssCurve.h"

namespace {

TEST(RssCurveTest, GrowthIsJudgedAfterTheWarmUpOnAverages) {
  // Samples every 1,000 of 20,000 operations, in KiB: a function of the operation count.
  const struct Case {
    const char* what;
    long (*kib)(std::size_t operations, std::size_t index);
    bool flat;
  } cases[] = {
      {"rise over the first 4,000 operations, then level",
       [](std::size_t ops, std::size_t) { return ops < 4000 ? 12000 + static_cast<long>(ops) * 3 : 24000L; },
       true},
      {"level with samples 3 MiB apart",
       [](std::size_t, std::size_t i) { return i % 2 ? 22000L : 25000L; }, true},
      {"a last sample above the others",
       [](std::size_t ops, std::size_t) { return ops == 20000 ? 28000L : 24000L; }, true},
      {"a steady climb after the warm-up",
       [](std::size_t ops, std::size_t) { return 20000 + static_cast<long>(ops) / 4; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QxSoak::RssCurve curve;
    for (std::size_t i = 0; i <= 20; ++i) curve.Add(i * 1000, c.kib(i * 1000, i));
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(curve.PrintVerdict(sink, 5000, 0.1, 10.0), c.flat);
    std::fclose(sink);
  }
}

TEST(RssCurveTest, RunWithoutEnoughSamplesAfterTheWarmUpIsNotJudged) {
  QxSoak::RssCurve curve;
  for (std::size_t i = 0; i <= 10; ++i) curve.Add(i * 100, 10000 + static_cast<long>(i) * 1000);
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  EXPECT_TRUE(curve.PrintVerdict(sink, 5000, 0.1, 10.0));
  std::fclose(sink);
}

}  // namespace
