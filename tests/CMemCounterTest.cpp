// The memory counter of the drawing object: its snapshots and the text it formats.
#include <cstring>

#include <gtest/gtest.h>

#include "MapService/MapDraw/CMemCounter.h"

namespace {

using Velmor::CMemCounter;

// The growth is divided by 1024 and rounded down: 5 * 1024 + 1023 bytes give 5 and 2047 bytes give
// 1. For 2048 before and 1024 after, the wrapped difference 4294966272 gives 4194303.
TEST(CMemCounterTest, FormatsTheGrowthInKilobytes) {
  struct Case {
    std::uint32_t physBefore, physAfter, virtBefore, virtAfter;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "PhsMem:0KB VirMem:0KB"},
      {1000, 1000 + 5 * 1024 + 1023, 0, 2047, "PhsMem:5KB VirMem:1KB"},
      {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, "PhsMem:4194303KB VirMem:4194303KB"},
      // Less in use after than before wraps as an unsigned 32-bit difference.
      {2048, 1024, 0, 0, "PhsMem:4194303KB VirMem:0KB"},
  };
  for (const Case& c : cases) {
    CMemCounter counter;
    counter.physBefore = c.physBefore;
    counter.physAfter = c.physAfter;
    counter.virtBefore = c.virtBefore;
    counter.virtAfter = c.virtAfter;
    // Has to hold the longest text, 33 characters with two seven-digit numbers, plus the
    // terminator.
    char text[CMemCounter::kTextSize];
    EXPECT_EQ(counter.Format(text), text);
    EXPECT_STREQ(text, c.expected);
  }
  // A null buffer is handed back as null without being written to.
  EXPECT_EQ(CMemCounter().Format(nullptr), nullptr);
}

TEST(CMemCounterTest, SnapshotsRecordMemoryInUse) {
  CMemCounter counter;
  EXPECT_EQ(counter.status.dwLength, sizeof(MEMORYSTATUS));
  EXPECT_EQ(counter.physBefore + counter.physAfter + counter.virtBefore + counter.virtAfter, 0u);
  counter.SnapshotBefore();
  // Both snapshots refill the same status structure, so these comparisons have to run before
  // SnapshotAfter replaces it.
  EXPECT_EQ(counter.physBefore, counter.status.dwTotalPhys - counter.status.dwAvailPhys);
  EXPECT_EQ(counter.virtBefore, counter.status.dwTotalVirtual - counter.status.dwAvailVirtual);
  // Still 0, so the first snapshot leaves the other pair alone.
  EXPECT_EQ(counter.physAfter, 0u);
  counter.SnapshotAfter();
  EXPECT_EQ(counter.physAfter, counter.status.dwTotalPhys - counter.status.dwAvailPhys);
  EXPECT_EQ(counter.virtAfter, counter.status.dwTotalVirtual - counter.status.dwAvailVirtual);
}

}  // namespace
