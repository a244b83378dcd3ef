// The drawing object over the probe engine: creation with its log lines, drawing only
// when the view changed, pixels copied onto a real device context, the screen offset in
// conversions, draw levels and configuration switches.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/mman.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AllocationFaults.h"
#include "EngineFixture.h"
#include "LogCapture.h"
#include "MapService/MapDraw/CMapDraw.h"
#include "TestBitmap.h"
#include "TestDC.h"

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::ElementsAre;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::MatchesRegex;
using ::testing::Mock;
using ::testing::Ref;
using ::testing::Return;
using ::testing::SetArgReferee;
using ::testing::StrEq;
using Velmor::CMapDraw;

// The tests compare these two names with StrEq, by content, so an operation may hand on the
// pointer it got or a copy of the text.
constexpr const char* kCfg = "map.cfg";
constexpr const char* kArg = "night";

// The fixture plays the engine's side of each conversation: its handles and level table are the
// answers given to CMapDraw, and its helpers set up the calls that must follow. A test lists the
// expected engine calls first and runs the operation afterwards, since gMock expectations have to
// exist before the call they describe.
class MapDrawTest : public EngineFixture {
 protected:
  // All records get a scale first, then the first three are overwritten, so the table rises
  // throughout: 100, 500, 2000, 40000, 50000 and so on. Because of that, asking for the level of a
  // huge scale such as 1e9 gives the last index loaded, which tells the tests how many records
  // were taken.
  MapDrawTest() {
    for (int i = 0; i < kMaxLevels; ++i) levels[i].scale = 10000.0 * (i + 1);
    levels[0].scale = 100.0;
    levels[1].scale = 500.0;
    levels[2].scale = 2000.0;
  }

  // The engine answers the draw-level request with the first `count` of `levels`.
  void ExpectDrawSwitches(XEL_IMAGE image, int count) {
    // WillOnce allows a single request, so loading the levels twice for one expectation fails the
    // test. The out argument receives the address of the fixture's own array, which lives as long
    // as the test.
    EXPECT_CALL(engine, XelImageGetDrawSwitch(image, _))
        .WillOnce(DoAll(SetArgReferee<1>(levels), Return(count)));
  }

  // Creates `draw` ready for use on `dc`, with three levels (scales 100, 500, 2000),
  // and expects its image to be released once unless told otherwise.
  XEL_IMAGE MakeReady(CMapDraw& draw, HDC dc, bool expectRelease = true) {
    // All engine calls of a successful Create are listed here, without an order between them. The
    // order is checked in CreateMakesConfiguresAndLoadsLevelsAndLogsTimeAndMemory.
    const XEL_IMAGE image = MockEngine::NewHandle<XEL_IMAGE>();
    // The depth is asked of the context rather than fixed, because a context may report another
    // depth than the one requested for it. For a null context the tests expect 0.
    const auto bits = static_cast<unsigned short>(GetDeviceCaps(dc, BITSPIXEL));
    EXPECT_CALL(engine, XelImageCreate(reader, bits, 0)).WillOnce(Return(image));
    // An expectation without an action or a count means exactly one call, so a missing or repeated
    // hand-over of the area object is reported.
    EXPECT_CALL(engine, XelImageSetRoam(image, roam));
    // The Init call is tied to the presence of a context: without one there is nothing to
    // initialise the image for, and no expectation is set.
    if (dc != nullptr) EXPECT_CALL(engine, XelImageInit(image, dc)).WillOnce(Return(1));
    EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq(kCfg), image, StrEq(kArg)))
        .WillOnce(Return(1));
    ExpectDrawSwitches(image, 3);
    // Callers pass false when they must place the release themselves, either inside a sequence or
    // after their expectations have been verified and cleared.
    if (expectRelease) EXPECT_CALL(engine, XelImageDestroy(image));
    // EXPECT rather than ASSERT is used because the helper returns a value, and the ASSERT macros
    // can only return from functions of type void.
    EXPECT_EQ(draw.Create(dc, reader, roam, kCfg, kArg), 1);
    return image;
  }

  // The engine hands out `bitmap` as the image's pixels.
  void ServeBitmap(XEL_IMAGE image, TestBitmap& bitmap) {
    // WillRepeatedly accepts any number of requests, including none. The engine hands out
    // addresses, not copies, so a later change of the bitmap's pixels is seen by the next copy,
    // and the bitmap must outlive the drawing that uses it.
    EXPECT_CALL(engine, XelImageGetMap(image, _, _))
        .WillRepeatedly(DoAll(SetArgReferee<1>(static_cast<const BITMAPINFO*>(bitmap.Info())),
                              SetArgReferee<2>(bitmap.Bits()), Return(1)));
  }

  // One more than the 20 levels that CMapDraw accepts, so the same table serves both the largest
  // accepted count and the first refused one.
  static constexpr int kMaxLevels = 21;
  tagDrawSwicth levels[kMaxLevels] = {};
  const XEL_READER reader = MockEngine::NewHandle<XEL_READER>();
  const XEL_ROAM roam = MockEngine::NewHandle<XEL_ROAM>();
  LogCapture log;
};

// Log lines of Create, as "<line> <message>" patterns after the common prefix.
std::string CreateLine(int line, const std::string& message) {
  // Each backslash passes through two layers, the C++ literal and the regular expression: four in
  // the source become an escaped pair in the pattern and match one in the log. The leading ".*"
  // covers the common prefix, which is needed because MatchesRegex has to match the whole line.
  // The message is itself a pattern, so special characters in it need escaping.
  return ".* INFO \\[init\\] \\.\\.\\\\source\\\\MapService\\\\MapDraw:" + std::to_string(line) +
         " Velmor::CMapDraw::Create: " + message;
}
// One digit in the regular expressions of GoogleTest, which knows only simple ones on
// Windows.
#if defined(GTEST_USES_SIMPLE_RE)
const std::string kDigit = "\\d";
#else
const std::string kDigit = "[0-9]";
#endif
// Matches times such as "12.345 ms": any number of digits, a point and exactly three decimals. The
// digit is written out three times because the simple expressions have no repeat counts. kDigit
// must stay above this line, since constants of one source file are initialised in the order of
// their definition.
const std::string kTime = kDigit + "+\\." + kDigit + kDigit + kDigit + " ms";
// Digits alone are accepted, so a negative difference in memory would fail the match.
const std::string kMemory = "PhsMem:" + kDigit + "+KB VirMem:" + kDigit + "+KB";

// Both depths go through the full life of an object, from creation to the release by the
// destructor at the end of each round.
TEST_F(MapDrawTest, CreateMakesConfiguresAndLoadsLevelsAndLogsTimeAndMemory) {
  for (int bitsPerPixel : {16, 32}) {
    SCOPED_TRACE(bitsPerPixel);
    // A capture made anew in each round holds the lines of that round, which lets the check below
    // name the complete list.
    LogCapture lines;
    TestDC dc(8, 6, bitsPerPixel);
    const XEL_IMAGE image = MockEngine::NewHandle<XEL_IMAGE>();
    {
      // The sequence is attached to expectations when they are written, not when they are met. The
      // scope may therefore close before Create runs, and the release at the end of the round
      // still has to come last.
      InSequence order;
      // A Windows memory context reports the depth of the screen, the stand-in its own.
      const int depth = GetDeviceCaps(dc.Get(), BITSPIXEL);
      EXPECT_CALL(engine, XelImageCreate(reader, depth, 0)).WillOnce(Return(image));
      EXPECT_CALL(engine, XelImageSetRoam(image, roam));
      EXPECT_CALL(engine, XelImageInit(image, dc.Get())).WillOnce(Return(1));
      // The answer 7 is neither 0 nor 1: Create takes any value but 0 as success and still returns
      // 1 itself. It also shows that the answer is not stored as the configuration id, which stays
      // -1.
      EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq(kCfg), image, StrEq(kArg)))
          .WillOnce(Return(7));
      ExpectDrawSwitches(image, 3);
      EXPECT_CALL(engine, XelImageDestroy(image));
    }
    CMapDraw draw;
    ASSERT_EQ(draw.Create(dc.Get(), reader, roam, kCfg, kArg), 1);
    EXPECT_EQ(draw.GetImage(), image);
    EXPECT_EQ(draw.GetConfigId(), -1) << "Create leaves the configuration id alone";
    // Index 2 for a scale beyond the table proves that all three records were loaded.
    EXPECT_EQ(draw.GetLevelByScale(1e9), 2);
    // ElementsAre demands exactly these four lines in this order: time and memory of the creation,
    // then time and memory of the configuration. The numbers 57 and 65 are part of the expected
    // log text and do not refer to this test.
    EXPECT_THAT(lines.Lines(), ElementsAre(MatchesRegex(CreateLine(57, "Create image time: " + kTime)),
                                           MatchesRegex(CreateLine(57, "Create image memory: " + kMemory)),
                                           MatchesRegex(CreateLine(65, "Config image time: " + kTime)),
                                           MatchesRegex(CreateLine(65, "Config image memory: " + kMemory))));
  }
}

// The configuration lines show what the configuration took: a configuration that waits
// and maps address space is seen on its own lines, not on the lines of the creation.
TEST_F(MapDrawTest, ConfigurationLinesMeasureTheConfigurationStep) {
  // sleep_for blocks for at least the time asked, so this is a lower bound for the logged time; a
  // busy machine can only make it longer.
  constexpr int kWaitMs = 20;
  // 64 MiB, which is 65536 in the KB of the log line, large enough to stand out from what the
  // process maps on its own.
  constexpr std::size_t kMappedBytes = std::size_t{64} << 20;
  LogCapture lines;
  const XEL_IMAGE image = MockEngine::NewHandle<XEL_IMAGE>();
  void* mapped = nullptr;
  // Without a device context the depth is 0 and the Init call drops out, which leaves the
  // configuration as the one step that takes noticeable time.
  EXPECT_CALL(engine, XelImageCreate(reader, 0, 0)).WillOnce(Return(image));
  EXPECT_CALL(engine, XelImageSetRoam(image, roam));
  EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq(kCfg), image, StrEq(kArg)))
      .WillOnce(Invoke([&](const char*, XEL_IMAGE, const char*) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
#if !defined(_WIN32)
        // PROT_NONE reserves address space without making it accessible. The virtual figure grows,
        // while hardly any physical memory is used.
        mapped = mmap(nullptr, kMappedBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mapping is turned into null, so one null test below decides both whether growth
        // can be expected and whether there is something to unmap.
        if (mapped == MAP_FAILED) mapped = nullptr;
#endif
        return 1;
      }));
  ExpectDrawSwitches(image, 3);
  EXPECT_CALL(engine, XelImageDestroy(image));
  CMapDraw draw;
  ASSERT_EQ(draw.Create(nullptr, reader, roam, kCfg, kArg), 1);
  const auto text = lines.Lines();
  ASSERT_EQ(text.size(), 4u);

  double configMs = -1.0;
  const std::size_t time = text[2].find("Config image time: ");
  ASSERT_NE(time, std::string::npos);
  ASSERT_EQ(std::sscanf(text[2].c_str() + time, "Config image time: %lf ms", &configMs), 1);
  EXPECT_GE(configMs, kWaitMs);

#if !defined(_WIN32)
  // The stand-in counts the address space the process maps, within the 4 GB that 32 bits
  // can show; a process that maps more (as under the address sanitizer) shows no growth.
  MEMORYSTATUS status = {};
  GlobalMemoryStatus(&status);
  // The check runs only if the mapping succeeded and more than 128 MiB of the visible range is
  // still free afterwards. With less left, the figure may have reached its limit and the growth
  // would not show.
  if (mapped != nullptr && status.dwAvailVirtual > 2 * kMappedBytes) {
    unsigned long configKb = 0;
    const std::size_t memory = text[3].find("VirMem:");
    ASSERT_NE(memory, std::string::npos);
    ASSERT_EQ(std::sscanf(text[3].c_str() + memory, "VirMem:%luKB", &configKb), 1);
    // 64 << 20 bytes shifted right by 10 gives 65536 KB. The test asks for at least that much,
    // because other parts of the process may map memory during the same step.
    EXPECT_GE(configKb, kMappedBytes >> 10);
  }
  // The mapping is released only now, because the status read above must still count it.
  if (mapped != nullptr) munmap(mapped, kMappedBytes);
#else
  // Windows reports its own memory figures; only the time is checked there.
  static_cast<void>(kMappedBytes);
  static_cast<void>(mapped);
#endif
}

// The cases stop Create one step later each time, and the calls expected for a case end with the
// step that fails.
TEST_F(MapDrawTest, CreateFailsAndReleasesTheImage) {
  struct Case {
    const char* name;
    bool imageCreated;
    int init;
    int config;
    int levelCount;  // records of the engine's table
    // Lines written before the failure. The creation pair appears only once the image is
    // initialised, and the configuration pair only once the configuration is accepted. The levels
    // are loaded after that, so a bad table still leaves all four lines.
    size_t logLines;
  };
  const Case cases[] = {
      {"image not created", false, 1, 1, 3, 0},
      {"image not initialised", true, 0, 1, 3, 0},
      {"configuration rejected", true, 1, 0, 3, 2},
      {"no draw levels", true, 1, 1, 0, 4},
      {"too many draw levels", true, 1, 1, 21, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture lines;
    TestDC dc(8, 6, 16);
    const XEL_IMAGE image = c.imageCreated ? MockEngine::NewHandle<XEL_IMAGE>() : nullptr;
    EXPECT_CALL(engine, XelImageCreate(reader, GetDeviceCaps(dc.Get(), BITSPIXEL), 0))
        .WillOnce(Return(image));
    // These conditions mirror the order of the steps: nothing after a failing step is expected,
    // but an image that was created must be released once, whichever later step failed.
    if (c.imageCreated) {
      EXPECT_CALL(engine, XelImageSetRoam(image, roam));
      EXPECT_CALL(engine, XelImageInit(image, dc.Get())).WillOnce(Return(c.init));
      if (c.init != 0) {
        EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq(kCfg), image, StrEq(kArg)))
            .WillOnce(Return(c.config));
      }
      if (c.init != 0 && c.config != 0) ExpectDrawSwitches(image, c.levelCount);
      EXPECT_CALL(engine, XelImageDestroy(image));
    }
    CMapDraw draw;
    EXPECT_EQ(draw.Create(dc.Get(), reader, roam, kCfg, kArg), 0);
    EXPECT_EQ(draw.GetImage(), nullptr);
    // After a failure the object looks like a new one: no image, no levels and a pending redraw.
    EXPECT_EQ(draw.IsDirty(), 1);
    EXPECT_EQ(draw.GetLevelByScale(1.0), -1);
    EXPECT_EQ(lines.Lines().size(), c.logLines);
    // The count is taken while the object still exists, so the release has to come from Create
    // itself and cannot be left to the destructor.
    EXPECT_EQ(ProbeLiveObjects(), 0);
  }
}

TEST_F(MapDrawTest, CreateSurvivesEveryAllocationFailure) {
  CMapDraw draw;
  // The helper runs the block with an allocation failing and finally without a failure. The same
  // object serves all runs, which also shows that Create works again after a failed attempt.
  const int faults = RunWithEachAllocationFailing([&] {
    const XEL_IMAGE image = MockEngine::NewHandle<XEL_IMAGE>();
    EXPECT_CALL(engine, XelImageCreate(reader, 0, 0)).WillOnce(Return(image));
    EXPECT_CALL(engine, XelImageSetRoam(image, roam));
    EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq(kCfg), image, StrEq(kArg))).WillOnce(Return(1));
    ExpectDrawSwitches(image, 3);
    // Both kinds of run meet this expectation: a failed Create releases the image at once, and the
    // image of the successful run is released by Destroy at the end of the test.
    EXPECT_CALL(engine, XelImageDestroy(image));
    const int created = draw.Create(nullptr, reader, roam, kCfg, kArg);
    // This tells the runs apart. After a failed allocation Create must report 0 and leave neither
    // image nor levels, although the engine answered every request with success.
    if (Velmor::AllocationFailed()) {
      EXPECT_EQ(created, 0);
      EXPECT_EQ(draw.GetImage(), nullptr);
      EXPECT_EQ(draw.GetScaleByLevel(0), -1.0);
      EXPECT_EQ(ProbeLiveObjects(), 0);
    } else {
      EXPECT_EQ(created, 1);
      EXPECT_EQ(draw.GetScaleByLevel(2), 2000.0);
    }
  });
  // One fault means that Create makes a single allocation that can fail. Another allocation in
  // Create would raise this number.
  EXPECT_EQ(faults, 1);
  // The last run left a ready image behind, which is released here to meet its expectation.
  draw.Destroy();
}

TEST_F(MapDrawTest, CreateWithoutDeviceContextLeavesTheImageUninitialised) {
  CMapDraw draw;
  // A null context has no colour depth, and no Init call follows.
  MakeReady(draw, nullptr);
  EXPECT_NE(draw.GetImage(), nullptr);
}

TEST_F(MapDrawTest, CreateReplacesTheImageOfAReadyObject) {
  CMapDraw draw;
  // The release is not expected by the helper, because it has to take its place in the sequence
  // below.
  const XEL_IMAGE first = MakeReady(draw, nullptr, false);
  const XEL_IMAGE second = MockEngine::NewHandle<XEL_IMAGE>();
  InSequence order;
  // The old image must be gone before the new one is requested, so the object never owns two
  // images at once.
  EXPECT_CALL(engine, XelImageDestroy(first));
  EXPECT_CALL(engine, XelImageCreate(reader, 0, 0)).WillOnce(Return(second));
  EXPECT_CALL(engine, XelImageDestroy(second));
  // CreateImage covers only the image step: no configuration and no level request is expected.
  // Dropping the old levels matters because they described the released image.
  EXPECT_EQ(draw.CreateImage(nullptr, reader, nullptr), 1) << "a null area object is not set";
  EXPECT_EQ(draw.GetLevelByScale(1.0), -1) << "the old levels went with the old image";
}

// One copy to a context, with the arguments of the drawing and the rectangle and source pixel they
// must lead to.
struct CopyCase {
  const char* name;
  int dcBits;
  TestBitmap::Rows rows;
  // Size given to SetSize before the drawing. It decides the copied size when the drawing passes
  // -1 for width and height.
  unsigned short viewWidth, viewHeight;
  // Arguments of DrawToDC. The size is cut to the bitmap and to the context: a 4 x 3 view placed
  // at (3, 3) on the 6 x 5 context leaves 3 columns and 2 rows, the area from (3, 3) up to but not
  // including (6, 5).
  int x, y, width, height;
  // The area of the context that receives pixels, and the bitmap pixel (from the top
  // left) that lands on its top left corner.
  int left, top, right, bottom;
  // An image at x = -2 loses its two left columns, so bitmap column 2 lands on context column 0.
  // For a bottom-up bitmap, copying 2 of its 3 rows starts at row 3 - 2 = 1 from the top.
  int srcX, srcY;
};

// The bitmap is 4 x 3 pixels, the context 6 x 5. A bottom-up bitmap shows its bottom
// rows when fewer rows are copied than it has: scan lines count from the bottom.
const CopyCase kCopyCases[] = {
    {"view size, top-down", 16, TestBitmap::kTopDown, 2, 2, 1, 1, -1, -1, 1, 1, 3, 3, 0, 0},
    {"view size, bottom-up", 32, TestBitmap::kBottomUp, 2, 2, 1, 1, -1, -1, 1, 1, 3, 3, 0, 1},
    {"view larger than bitmap", 16, TestBitmap::kBottomUp, 320, 240, 0, 0, -1, -1, 0, 0, 4, 3, 0, 0},
    {"size larger than bitmap", 32, TestBitmap::kBottomUp, 0, 0, 0, 0, 100, 100, 0, 0, 4, 3, 0, 0},
    {"size larger than top-down bitmap", 16, TestBitmap::kTopDown, 0, 0, 0, 0, 100, 100, 0, 0, 4, 3, 0, 0},
    {"clipped by the context", 16, TestBitmap::kTopDown, 4, 3, 3, 3, -1, -1, 3, 3, 6, 5, 0, 0},
    {"left of the context", 32, TestBitmap::kBottomUp, 0, 0, -2, 0, 4, 3, 0, 0, 2, 3, 2, 0},
    {"width only", 32, TestBitmap::kTopDown, 0, 0, 0, 0, 3, 100, 0, 0, 3, 3, 0, 0},
    {"view wider than tall", 16, TestBitmap::kTopDown, 3, 2, 1, 1, -1, -1, 1, 1, 4, 3, 0, 0},
    {"view taller than wide", 32, TestBitmap::kTopDown, 2, 3, 1, 1, -1, -1, 1, 1, 3, 4, 0, 0},
};

TEST_F(MapDrawTest, DrawToDCCopiesTheClippedImageOntoTheContext) {
  for (const CopyCase& c : kCopyCases) {
    SCOPED_TRACE(c.name);
    TestDC dc(6, 5, c.dcBits);
    // The bitmap has the depth of the context, so pixels can be compared as plain numbers without
    // conversion.
    TestBitmap bitmap(4, 3, c.dcBits, c.rows);
    CMapDraw draw;
    const XEL_IMAGE image = MakeReady(draw, dc.Get());
    // Expects the view size unchanged; the zero offsets of the SetSize call below keep the target
    // position equal to x and y.
    EXPECT_CALL(engine, XelImageSetSize(image, c.viewWidth, c.viewHeight)).WillOnce(Return(1));
    draw.SetSize(c.viewWidth, c.viewHeight, 0, 0);
    // The option 3 given to DrawToDC must arrive at the engine unchanged.
    EXPECT_CALL(engine, XelImageDrawMap(image, 3));
    ServeBitmap(image, bitmap);
    EXPECT_EQ(draw.DrawToDC(dc.Get(), c.x, c.y, c.width, c.height, 3 /* option */), 1);
    for (int y = 0; y < dc.Height(); ++y) {
      for (int x = 0; x < dc.Width(); ++x) {
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        // Pixels inside the rectangle are traced back to the bitmap: in the case "left of the
        // context", context pixel (1, 0) must equal bitmap pixel (2 + 1 - 0, 0) = (3, 0). All
        // others must still be 0, which catches copies that are too large or misplaced.
        ASSERT_EQ(dc.Pixel(x, y), inside ? bitmap.PixelAt(c.srcX + x - c.left, c.srcY + y - c.top) : 0u)
            << "at " << x << "," << y;
      }
    }
  }
}

TEST_F(MapDrawTest, DrawsOnlyWhenTheViewChanged) {
  TestDC dc(4, 3, 16);
  TestBitmap bitmap(4, 3, 16);
  CMapDraw draw;
  const XEL_IMAGE image = MakeReady(draw, dc.Get());
  ServeBitmap(image, bitmap);
  // Each drawing paints the whole image in the colour of its number.
  int drawings = 0;
  // Three successful DrawToDC calls follow, but just two drawings are allowed. The action changes
  // the pixels the engine hands out, so the colour on a context tells which drawing it came from.
  EXPECT_CALL(engine, XelImageDrawMap(image, 0)).Times(2).WillRepeatedly(Invoke([&](XEL_IMAGE, unsigned short) {
    bitmap.Fill(static_cast<std::uint32_t>(++drawings));
  }));
  EXPECT_CALL(engine, XelImageSetScale(image, 2.0));

  EXPECT_EQ(draw.DrawToDC(nullptr, 0, 0, -1, -1, 0), 0);
  EXPECT_EQ(draw.IsDirty(), 1) << "a null context leaves the redraw pending";
  EXPECT_EQ(draw.DrawToDC(dc.Get(), 0, 0, 4, 3, 0), 1);
  EXPECT_EQ(draw.IsDirty(), 0);
  EXPECT_EQ(draw.SetOffset(10, 10), 1);
  // The offset moves the place of the image on the screen and leaves its pixels valid, so this
  // call copies drawing 1 again. A needless redraw would show colour 2 in the next check.
  EXPECT_EQ(draw.DrawToDC(dc.Get(), 0, 0, 4, 3, 0), 1);
  EXPECT_EQ(dc.Pixel(3, 2), 1u);

  draw.SetScale(2.0);
  // CopyToDC shows the image as last drawn and leaves the redraw pending.
  TestDC copy(4, 3, 32);
  // Placed at x = 1, the 4 pixel wide image loses its last column, and column 0 of the target
  // stays untouched.
  EXPECT_EQ(draw.CopyToDC(copy.Get(), 1, 0), 1);
  EXPECT_EQ(copy.Pixel(0, 0), 0u);
  // The value 1 is the lowest of the 5 blue bits; widened to 8 bits it moves up by three places, 1
  // << 3 = 8.
  EXPECT_EQ(copy.Pixel(1, 0), 0x00000008u) << "drawing 1 in 5-6-5, widened to 32 bits";
  EXPECT_EQ(copy.Pixel(3, 2), 0x00000008u);
  EXPECT_EQ(draw.IsDirty(), 1);
  EXPECT_EQ(draw.CopyToDC(nullptr, 0, 0), 0);

  // The scale set above is still pending, because CopyToDC did not clear it, so this call makes
  // the second drawing.
  EXPECT_EQ(draw.DrawToDC(dc.Get(), 0, 0, 4, 3, 0), 1);
  EXPECT_EQ(dc.Pixel(3, 2), 2u);
}

TEST_F(MapDrawTest, NoBitmapFromTheEngineCopiesNothing) {
  TestDC dc(4, 3, 16);
  CMapDraw draw;
  const XEL_IMAGE image = MakeReady(draw, dc.Get());
  EXPECT_CALL(engine, XelImageDrawMap(image, 0));
  // The two requests come from DrawToDC and from CopyToDC below. An answer of 0 means that there
  // are no pixels, and both report it as 0.
  EXPECT_CALL(engine, XelImageGetMap(image, _, _)).Times(2).WillRepeatedly(Return(0));
  EXPECT_EQ(draw.DrawToDC(dc.Get(), 0, 0, -1, -1, 0), 0);
  EXPECT_EQ(draw.IsDirty(), 0) << "the image was drawn even though it could not be copied";
  EXPECT_EQ(draw.CopyToDC(dc.Get(), 0, 0), 0);
}

TEST_F(MapDrawTest, SetSizeFromRectangleKeepsTheOffsetAndCutsTheSize) {
  struct Case {
    RECT rc;
    // Width and height as the engine receives them, cut to 16 bits: 70000 becomes 70000 - 65536 =
    // 4464, and 65545 becomes 9.
    unsigned short width, height;
    // The left and top edges become the screen offset, which is added to the engine's point: with
    // the edges at -5 and -7, (5, 5) lands on (0, -2).
    POINT screen;  // where the engine's image point (5, 5) lands
  };
  const Case cases[] = {
      {{10, 20, 330, 260}, 320, 240, {15, 25}},
      {{-5, -7, 100, 50}, 105, 57, {0, -2}},
      {{0, 0, 70000, 65536 + 9}, 70000 - 65536, 9, {5, 5}},
  };
  CMapDraw draw;
  const XEL_IMAGE image = MakeReady(draw, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rc.left);
    EXPECT_CALL(engine, XelImageSetSize(image, c.width, c.height)).WillOnce(Return(4));
    EXPECT_EQ(draw.SetSize(c.rc), 4);
    int width = 0, height = 0;
    // GetSize must report the cut values that the engine got, not the full extent of the
    // rectangle.
    draw.GetSize(width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_CALL(engine, XelImageLL2XY(image, _, _)).WillOnce(DoAll(SetArgReferee<2>(POINT{5, 5}), Return(1)));
    POINT pt = {};
    EXPECT_EQ(draw.LL2XY(tagLonLat{1.0, 2.0}, pt), 1);
    EXPECT_EQ(pt.x, c.screen.x);
    EXPECT_EQ(pt.y, c.screen.y);
  }
}

// POINT is a plain C structure without an equality operator, so the coordinates are compared one
// by one.
MATCHER_P2(IsPoint, x, y, "") { return arg.x == x && arg.y == y; }

TEST_F(MapDrawTest, ConversionsApplyTheScreenOffset) {
  CMapDraw draw;
  const XEL_IMAGE image = MakeReady(draw, nullptr);
  draw.SetOffset(100, 50);
  const tagLonLat ll = {116.4, 39.9};

  // From image to screen the offset is added: 5 + 100 = 105 and 5 + 50 = 55.
  EXPECT_CALL(engine, XelImageLL2XY(image, _, _)).WillOnce(DoAll(SetArgReferee<2>(POINT{5, 5}), Return(1)));
  POINT pt = {};
  EXPECT_EQ(draw.LL2XY(ll, pt), 1);
  EXPECT_EQ(pt.x, 105);
  EXPECT_EQ(pt.y, 55);

  // From screen to image the offset is taken off before the engine sees the point: 105 - 100 = 5
  // and 55 - 50 = 5.
  EXPECT_CALL(engine, XelImageXY2LL(image, IsPoint(5, 5), _)).WillOnce(Return(3));
  tagLonLat back = {};
  EXPECT_EQ(draw.XY2LL(POINT{105, 55}, back), 3) << "the engine's result";

  // SetPosition takes a screen point too: (0, 10) becomes (0 - 100, 10 - 50) = (-100, -40). Points
  // outside the image are passed on as they are.
  EXPECT_CALL(engine, XelImageSetPosition(image, IsPoint(-100, -40), _)).WillOnce(Return(1));
  EXPECT_EQ(draw.SetPosition(POINT{0, 10}, ll), 1);
  EXPECT_CALL(engine, XelImageNearest(image, IsPoint(1, 2), 4, nullptr, 8)).WillOnce(Return(2));
  EXPECT_EQ(draw.Nearest(POINT{101, 52}, 4, nullptr, 8), 2);

  // A failed conversion adds no offset.
  EXPECT_CALL(engine, XelImageLL2XY(image, _, _)).WillOnce(DoAll(SetArgReferee<2>(POINT{7, 7}), Return(0)));
  // The 0 of the engine is returned, and the point stays as the engine wrote it: 7, not 107.
  EXPECT_EQ(draw.LL2XY(ll, pt), 0);
  EXPECT_EQ(pt.x, 7);
}

// One row per operation that hands its arguments to one engine function: every argument
// and every result is a value of its own, so swapped, altered or dropped values show.
TEST_F(MapDrawTest, ForwardingOperationsPassEachArgumentAndTheEngineResult) {
  CMapDraw draw;
  // The rows below verify and clear all expectations, and a release expected here would count as
  // missing at the first of them.
  const XEL_IMAGE image = MakeReady(draw, nullptr, false);
  tagLonLat points[3] = {};
  _XEL_FEATURE_ID id = {{7u, 8u, 9u, 10u}};
  _XEL_FEATURE_ID ids[4] = {};
  const tagLonLat where = {116.25, 39.5};
  tagLonLat ll = {};
  double lon = 0.0, lat = 0.0, angle = 0.0;
  long x = 0, y = 0, z = 0;
  POINT pt = {};
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  int width = 0, height = 0;
  struct Case {
    const char* name;
    std::function<void()> expect;  // the one engine call, with its answer
    // Results are folded into one number so that a row can check several: a size of 321 x 123
    // becomes 321 * 1000 + 123 = 321123.
    std::function<double()> call;  // the operation; 0 for those that return nothing
    // Usually the engine's own answer. The GetCenter rows expect 1 whether the engine answers 0 or
    // 7, as in 1 * 100 + 1.5 * 10 + 2.5 = 117.5, and LL2XY turns 32 into 1.
    double result;
  };
  auto& e = engine;
  // The rows share one object and their order matters: the GetSize rows read what the row before
  // them stored. SetSize and AdjustSize pass zero offsets, so later points reach the engine
  // unshifted. Ref checks that the caller's own variable is handed on rather than a copy, while
  // points are compared by value.
  const Case cases[] = {
      {"SetSize", [&] { EXPECT_CALL(e, XelImageSetSize(image, 321, 123)).WillOnce(Return(-11)); },
       [&] { return draw.SetSize(321, 123, 0, 0); }, -11},
      {"GetSize", [] {}, [&] { draw.GetSize(width, height); return width * 1000 + height; }, 321123},
      {"AdjustSize", [&] { EXPECT_CALL(e, XelImageAdjustSize(image, 654, 456)).WillOnce(Return(12)); },
       [&] { return draw.AdjustSize(654, 456, 0, 0); }, 12},
      {"GetSize after AdjustSize", [] {}, [&] { draw.GetSize(width, height); return width * 1000 + height; },
       654456},
      {"SetPosition", [&] { EXPECT_CALL(e, XelImageSetPosition(image, IsPoint(3, -4), Ref(where))).WillOnce(Return(13)); },
       [&] { return draw.SetPosition(POINT{3, -4}, where); }, 13},
      {"SetCenter", [&] { EXPECT_CALL(e, XelImageSetCenter(image, 116.25, 39.5)).WillOnce(Return(14)); },
       [&] { return draw.SetCenter(116.25, 39.5); }, 14},
      {"SetCenter(ll)", [&] { EXPECT_CALL(e, XelImageSetCenter(image, 116.25, 39.5)).WillOnce(Return(-15)); },
       [&] { return draw.SetCenter(where); }, -15},
      {"GetCenter",
       [&] { EXPECT_CALL(e, XelImageGetCenter(image, Ref(lon), Ref(lat))).WillOnce(DoAll(SetArgReferee<1>(1.5), SetArgReferee<2>(2.5), Return(0))); },
       [&] { return draw.GetCenter(lon, lat) * 100 + lon * 10 + lat; }, 117.5},
      {"GetCenter(ll)",
       [&] { EXPECT_CALL(e, XelImageGetCenter(image, Ref(ll.lon), Ref(ll.lat))).WillOnce(DoAll(SetArgReferee<1>(3.5), SetArgReferee<2>(4.5), Return(7))); },
       [&] { return draw.GetCenter(ll) * 100 + ll.lon * 10 + ll.lat; }, 139.5},
      {"SetScale", [&] { EXPECT_CALL(e, XelImageSetScale(image, 2500.0)); }, [&] { draw.SetScale(2500.0); return 0; }, 0},
      {"GetScale", [&] { EXPECT_CALL(e, XelImageGetScale(image)).WillOnce(Return(1234.5)); }, [&] { return draw.GetScale(); }, 1234.5},
      {"SetRotation", [&] { EXPECT_CALL(e, XelImageSetRotation(image, 33.0)); }, [&] { draw.SetRotation(33.0); return 0; }, 0},
      {"GetRotation", [&] { EXPECT_CALL(e, XelImageGetRotation(image)).WillOnce(Return(44.5)); }, [&] { return draw.GetRotation(); }, 44.5},
      {"AdjustCenter", [&] { EXPECT_CALL(e, XelImageAdjustCenter(image, 7, -9)).WillOnce(Return(16)); },
       [&] { return draw.AdjustCenter(7, -9); }, 16},
      {"AdjustScale", [&] { EXPECT_CALL(e, XelImageAdjustScale(image, 1.5)); }, [&] { draw.AdjustScale(1.5); return 0; }, 0},
      {"AdjustRotation", [&] { EXPECT_CALL(e, XelImageAdjustRotation(image, -12.5)); },
       [&] { draw.AdjustRotation(-12.5); return 0; }, 0},
      {"CenterMap", [&] { EXPECT_CALL(e, XelImageCenterMap(image)); }, [&] { draw.CenterMap(); return 0; }, 0},
      {"RescaleAndTranslateToFit(id)",
       [&] { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitId(image, &id, 3, 0.25, 9)).WillOnce(Return(17)); },
       [&] { return draw.RescaleAndTranslateToFit(&id, 3, 0.25, 9); }, 17},
      {"RescaleAndTranslateToFit(box)",
       [&] { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitBox(image, 1.0, 2.0, 3.0, 4.0, 5.0, 6)).WillOnce(Return(18)); },
       [&] { return draw.RescaleAndTranslateToFit(1.0, 2.0, 3.0, 4.0, 5.0, 6); }, 18},
      {"RescaleAndTranslateToFit(area)",
       [&] { EXPECT_CALL(e, XelImageRescaleAndTranslateToFitAda(image, 0x89ABCDEFul, 4, 5)).WillOnce(Return(19)); },
       [&] { return draw.RescaleAndTranslateToFit(0x89ABCDEFul, 4, 5); }, 19},
      {"SetMaxSize", [&] { EXPECT_CALL(e, XelImageSetMaxSize(image, 640, 480)); }, [&] { draw.SetMaxSize(640, 480); return 0; }, 0},
      {"SetMaxLabelNum", [&] { EXPECT_CALL(e, XelImageSetMaxLabelNum(image, 77)).WillOnce(Return(88)); },
       [&] { return draw.SetMaxLabelNum(77); }, 88},
      {"SetDrawPoint", [&] { EXPECT_CALL(e, XelImageSetDrawPoint(image, 2)).WillOnce(Return(21)); }, [&] { return draw.SetDrawPoint(2); }, 21},
      {"SetDrawLine", [&] { EXPECT_CALL(e, XelImageSetDrawLine(image, 3)).WillOnce(Return(22)); }, [&] { return draw.SetDrawLine(3); }, 22},
      {"SetDrawArea", [&] { EXPECT_CALL(e, XelImageSetDrawArea(image, 4)).WillOnce(Return(23)); }, [&] { return draw.SetDrawArea(4); }, 23},
      {"SetDrawLight", [&] { EXPECT_CALL(e, XelImageSetDrawLight(image, 5)).WillOnce(Return(24)); }, [&] { return draw.SetDrawLight(5); }, 24},
      {"SetDrawAda", [&] { EXPECT_CALL(e, XelImageSetDrawAda(image, 6)).WillOnce(Return(25)); }, [&] { return draw.SetDrawAda(6); }, 25},
      {"SetPageCode", [&] { EXPECT_CALL(e, XelImageSetPageCode(image, 0xFEDCBA98ul)); },
       [&] { draw.SetPageCode(0xFEDCBA98ul); return 0; }, 0},
      {"SetEyePosition", [&] { EXPECT_CALL(e, XelImageSetEyePosition(image, 11, -22, 33)); },
       [&] { draw.SetEyePosition(11, -22, 33); return 0; }, 0},
      {"GetEyePosition", [&] { EXPECT_CALL(e, XelImageGetEyePosition(image, Ref(x), Ref(y), Ref(z))).WillOnce(Return(26)); },
       [&] { return draw.GetEyePosition(x, y, z); }, 26},
      {"SetPerspective", [&] { EXPECT_CALL(e, XelImageSetPerspective(image, 0.75, 12, -13)); },
       [&] { draw.SetPerspective(0.75, 12, -13); return 0; }, 0},
      {"GetPerspective", [&] { EXPECT_CALL(e, XelImageGetPerspective(image, Ref(angle), Ref(y), Ref(z))).WillOnce(Return(27)); },
       [&] { return draw.GetPerspective(angle, y, z); }, 27},
      {"GetMap", [&] { EXPECT_CALL(e, XelImageGetMap(image, Ref(info), Ref(bits))).WillOnce(Return(28)); },
       [&] { return draw.GetMap(info, bits); }, 28},
      {"Polyline", [&] { EXPECT_CALL(e, XelImagePolyline(image, points, 2, 3, 0xC0FFEEul, 4)).WillOnce(Return(29)); },
       [&] { return draw.Polyline(points, 2, 3, 0xC0FFEEul, 4); }, 29},
      {"Polygon", [&] { EXPECT_CALL(e, XelImagePolygon(image, points, 5, 6, 7ul, 8ul)).WillOnce(Return(30)); },
       [&] { return draw.Polygon(points, 5, 6, 7ul, 8ul); }, 30},
      {"Nearest", [&] { EXPECT_CALL(e, XelImageNearest(image, IsPoint(5, 6), 9, ids, 10)).WillOnce(Return(31)); },
       [&] { return draw.Nearest(POINT{5, 6}, 9, ids, 10); }, 31},
      {"LL2XY", [&] { EXPECT_CALL(e, XelImageLL2XY(image, Ref(where), Ref(pt))).WillOnce(Return(32)); },
       [&] { return draw.LL2XY(where, pt); }, 1},
      {"XY2LL", [&] { EXPECT_CALL(e, XelImageXY2LL(image, IsPoint(8, -7), Ref(ll))).WillOnce(Return(33)); },
       [&] { return draw.XY2LL(POINT{8, -7}, ll); }, 33},
      {"ConfigImage",
       [&] { EXPECT_CALL(e, XelCfgConfigImageHandle(StrEq("b.cfg"), image, StrEq("dusk"))).WillOnce(Return(34)); },
       [&] { return draw.ConfigImage("b.cfg", "dusk"); }, 34},
      {"DrawMap", [&] { EXPECT_CALL(e, XelImageDrawMap(image, 0xBEEF)); }, [&] { draw.DrawMap(0xBEEF); return 0; }, 0},
  };
  for (const Case& c : cases) {
    c.expect();
    EXPECT_EQ(c.call(), c.result) << c.name;
    // Verifying after each row ties a missing call to the row that caused it and removes its
    // expectations before the next row. ASSERT ends the test here, since later rows build on the
    // state left by earlier ones.
    ASSERT_TRUE(Mock::VerifyAndClearExpectations(&engine)) << c.name;
  }
  // Set after the last clearing, so it is still in force when the destructor releases the image.
  EXPECT_CALL(engine, XelImageDestroy(image));
}

// Without an image, scale and rotation answer -1.0 and the conversions and centre queries answer
// 0, so callers can tell the missing image by the result.
TEST_F(MapDrawTest, WithoutImageQueriesFailWithoutEngineCalls) {
  CMapDraw draw;
  double lon = 0, lat = 0;
  tagLonLat ll = {};
  POINT pt = {};
  EXPECT_EQ(draw.GetImage(), nullptr);
  EXPECT_EQ(draw.GetScale(), -1.0);
  EXPECT_EQ(draw.GetRotation(), -1.0);
  EXPECT_EQ(draw.GetCenter(lon, lat), 0);
  EXPECT_EQ(draw.GetCenter(ll), 0);
  EXPECT_EQ(draw.LL2XY(ll, pt), 0);
  EXPECT_EQ(draw.XY2LL(pt, ll), 0);
  EXPECT_EQ(draw.GetLevelByScale(1.0), -1);
  EXPECT_EQ(draw.GetScaleByLevel(0), -1.0);
  // A new object starts with a pending redraw, so the first DrawToDC after its creation draws.
  EXPECT_EQ(draw.IsDirty(), 1);
  EXPECT_EQ(draw.Get3DMode(), 0);
  EXPECT_EQ(draw.GetConfigId(), -1);
}

TEST_F(MapDrawTest, ArrayConversionsStopAtCapacityAndAtTheFirstFailure) {
  struct Case {
    const char* name;
    int count;
    // Size of the output array. A larger count is cut to it and still reported as success, so the
    // result 1 does not tell the caller that points were left out.
    unsigned short capacity;
    bool nullInput, nullOutput;
    int failAt;  // index of the point the engine cannot convert, -1 for none
    // A count of 0, a capacity of 0 and null arrays give 0. A negative count gives 1 without
    // converting a point.
    int expected;
    // The smaller of count and capacity, or fewer when a conversion fails: with the second of
    // three points failing, the third is never tried.
    int engineCalls;
  };
  const Case cases[] = {
      {"count above capacity", 5, 3, false, false, -1, 1, 3},
      {"count below capacity", 2, 3, false, false, -1, 1, 2},
      {"count 0", 0, 3, false, false, -1, 0, 0},
      {"negative count", -1, 3, false, false, -1, 1, 0},
      {"capacity 0", 2, 0, false, false, -1, 0, 0},
      {"no input", 2, 3, true, false, -1, 0, 0},
      {"no output", 2, 3, false, true, -1, 0, 0},
      {"second point fails", 3, 3, false, false, 1, 0, 2},
  };
  CMapDraw draw;
  const XEL_IMAGE image = MakeReady(draw, nullptr);
  draw.SetOffset(10, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tagLonLat lls[5] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    // The points of lls moved by the offset (10, 20), so (1, 1) corresponds to (11, 21). The same
    // array is the expected output of one direction and the input of the other.
    const POINT screen[5] = {{11, 21}, {12, 22}, {13, 23}, {14, 24}, {15, 25}};
    POINT pts[5] = {};
    tagLonLat back[5] = {};
    int calls = 0;
    // This sets the number of calls, and the behaviour comes from the ON_CALL below. That action
    // refers to variables of this round, so each round that expects calls installs its own before
    // the first of them.
    EXPECT_CALL(engine, XelImageLL2XY(image, _, _)).Times(c.engineCalls);
    if (c.engineCalls > 0) ON_CALL(engine, XelImageLL2XY(image, _, _)).WillByDefault(Invoke([&](XEL_IMAGE, const tagLonLat& in, POINT& out) {
          out = POINT{static_cast<LONG>(in.lon), static_cast<LONG>(in.lat)};
          // The counter is the index of the current point. With failAt at -1 it never matches and
          // all conversions succeed. The output is written even for the failing point, which lets
          // the checks below see whether an offset was added to it.
          return calls++ == c.failAt ? 0 : 1;
        }));
    POINT* out = c.nullOutput ? nullptr : pts;
    EXPECT_EQ(draw.LL2XY(c.nullInput ? nullptr : lls, c.count, out, c.capacity), c.expected);
    for (int i = 0; i < 5; ++i) {
      const bool converted = i < c.engineCalls && i != c.failAt;
      // Three outcomes per point: converted ones carry the offset, the failed one keeps the
      // engine's raw value, and those never reached stay 0. For "second point fails" the x values
      // are 11, 2, 0, 0, 0.
      EXPECT_EQ(pts[i].x, converted ? screen[i].x : (i == c.failAt ? i + 1 : 0)) << i;
    }

    // The other direction starts counting its points from 0 again, so failAt refers to the same
    // index.
    calls = 0;
    EXPECT_CALL(engine, XelImageXY2LL(image, _, _)).Times(c.engineCalls);
    if (c.engineCalls > 0) ON_CALL(engine, XelImageXY2LL(image, _, _)).WillByDefault(Invoke([&](XEL_IMAGE, const POINT& in, tagLonLat& out) {
          out = tagLonLat{static_cast<double>(in.x), static_cast<double>(in.y)};
          return calls++ == c.failAt ? 0 : 1;
        }));
    tagLonLat* lout = c.nullOutput ? nullptr : back;
    EXPECT_EQ(draw.XY2LL(c.nullInput ? nullptr : screen, c.count, lout, c.capacity), c.expected);
    // The failing point is included here: the offset comes off the input before the engine is
    // called, so its output needs no correction and holds 12 - 10 = 2 as well.
    for (int i = 0; i < c.engineCalls; ++i) EXPECT_EQ(back[i].lon, i + 1.0) << "offset removed";
  }
}

TEST_F(MapDrawTest, DrawLevelsFollowTheEngineTable) {
  CMapDraw draw;
  EXPECT_EQ(draw.GetLevelByScale(100.0), -1);
  const XEL_IMAGE image = MakeReady(draw, nullptr);
  // Levels run from the most detailed: 100, 500, 2000.
  const struct {
    double scale;
    int level;
  } byScale[] = {{50.0, 0}, {100.0, 0}, {100.5, 1}, {500.0, 1}, {2000.0, 2}, {5000.0, 2}};
  // The level is the first one whose scale is not below the scale asked for: 100 still belongs to
  // level 0, 100.5 to level 1. Scales beyond the last level stay on the last.
  for (const auto& c : byScale) EXPECT_EQ(draw.GetLevelByScale(c.scale), c.level) << c.scale;
  const struct {
    int level;
    double scale;
  } byLevel[] = {{-5, 100.0}, {0, 100.0}, {1, 500.0}, {2, 2000.0}, {3, 2000.0}, {99, 2000.0}};
  // Indexes outside the table are moved to its nearest end: -5 gives the scale of level 0 and 99
  // that of level 2.
  for (const auto& c : byLevel) EXPECT_EQ(draw.GetScaleByLevel(c.level), c.scale) << c.level;

  // A table of 21 levels is refused and the copy stays; 20 are taken.
  ExpectDrawSwitches(image, 21);
  // A refused table returns 0 but does not cost the object its working levels, as the next check
  // shows with the old last index 2.
  EXPECT_EQ(draw.LoadDrawSwitches(), 0);
  EXPECT_EQ(draw.GetLevelByScale(1e9), 2);
  // The engine reports three records but sets no table pointer, so the count alone must not be
  // trusted.
  EXPECT_CALL(engine, XelImageGetDrawSwitch(image, _)).WillOnce(Return(3));
  EXPECT_EQ(draw.LoadDrawSwitches(), 0) << "no table";
  EXPECT_EQ(draw.GetLevelByScale(1e9), 2);
  ExpectDrawSwitches(image, 20);
  EXPECT_EQ(draw.LoadDrawSwitches(), 1);
  EXPECT_EQ(draw.GetLevelByScale(1e9), 19);
  // With 20 levels the last index is 19 and its scale 10000 * 20 = 200000.
  EXPECT_EQ(draw.GetScaleByLevel(19), levels[19].scale);

  // A copy that cannot be made leaves none.
  ExpectDrawSwitches(image, 3);
  // Makes the next allocation fail. The setting is taken back right after the call, before
  // anything else can run into it.
  Velmor::FailAllocation(1);
  EXPECT_EQ(draw.LoadDrawSwitches(), 0);
  Velmor::FailAllocation(0);
  // Unlike a refused table, a failed copy also loses the 20 levels held before, so both queries
  // answer as if nothing had ever been loaded.
  EXPECT_EQ(draw.GetLevelByScale(1.0), -1);
  EXPECT_EQ(draw.GetScaleByLevel(0), -1.0);
}

TEST_F(MapDrawTest, SwitchConfigReconfiguresOnlyForANewId) {
  CMapDraw draw;
  const XEL_IMAGE image = MakeReady(draw, nullptr);
  // The area object is configured through the handle the engine reports for the image. A separate
  // handle from the one given to Create shows which of the two was used.
  const XEL_ROAM imageRoam = MockEngine::NewHandle<XEL_ROAM>();
  const auto expectReconfigure = [&](const char* file, int levelCount) {
    // Image first, then its area object, then the levels, which are read last because the new
    // configuration can change them.
    InSequence order;
    // The engine's answers are not used: a failed configuration still switches.
    EXPECT_CALL(engine, XelCfgConfigImageHandle(StrEq(file), image, StrEq(kArg))).WillOnce(Return(0));
    EXPECT_CALL(engine, XelImageRoam(image)).WillOnce(Return(imageRoam));
    EXPECT_CALL(engine, XelCfgConfigRoamHandle(StrEq(file), imageRoam, StrEq(kArg))).WillOnce(Return(0));
    ExpectDrawSwitches(image, levelCount);
  };

  // The first switch reconfigures, whatever the id.
  expectReconfigure("day.cfg", 2);
  EXPECT_CALL(engine, XelImageDrawMap(image, 0));
  // Drawing clears the pending redraw that the creation left, so the check after the switch shows
  // that the switch itself asks for a redraw.
  draw.DrawMap(0);
  // The id starts at -1, so even 0 counts as new.
  draw.SwitchConfig(0, "day.cfg", kArg);
  EXPECT_EQ(draw.GetConfigId(), 0);
  EXPECT_EQ(draw.IsDirty(), 1);
  EXPECT_EQ(draw.GetLevelByScale(1e9), 1) << "levels reloaded";

  draw.SwitchConfig(0, "other.cfg", kArg);  // the current id: nothing happens
  // The id changes from 0 to 4 without a file to configure from, so no engine call is expected
  // here.
  draw.SwitchConfig(4, nullptr, kArg);      // only records the id
  EXPECT_EQ(draw.GetConfigId(), 4);

  expectReconfigure("night.cfg", 3);
  draw.SwitchConfig(5, "night.cfg", kArg);
  EXPECT_EQ(draw.GetConfigId(), 5);
  EXPECT_EQ(draw.GetLevelByScale(1e9), 2);
}

TEST_F(MapDrawTest, Set3DModeOffResetsEyeAndPerspective) {
  CMapDraw draw;
  const XEL_IMAGE image = MakeReady(draw, nullptr);
  // Both drawings serve to clear the redraw flag, once before each change of the mode.
  EXPECT_CALL(engine, XelImageDrawMap(image, 0)).Times(2);
  draw.DrawMap(0);
  // Switching the mode on leaves eye and perspective as they are and just asks for a redraw. The
  // zeros are sent when it is switched off.
  draw.Set3DMode(1);  // no engine call
  EXPECT_EQ(draw.Get3DMode(), 1);
  EXPECT_EQ(draw.IsDirty(), 1);
  draw.DrawMap(0);
  InSequence order;
  EXPECT_CALL(engine, XelImageSetEyePosition(image, 0, 0, 0));
  EXPECT_CALL(engine, XelImageSetPerspective(image, 0.0, 0, 0));
  draw.Set3DMode(0);
  EXPECT_EQ(draw.Get3DMode(), 0);
  EXPECT_EQ(draw.IsDirty(), 1);
}

TEST(MapDrawRedrawTest, ViewChangesAskForARedrawAndOtherOperationsDoNot) {
  // The object counts are shared by the whole process and this test does not use the fixture, so
  // they are reset here to make the final check cover this test alone.
  ProbeResetCounts();
  ::testing::NiceMock<MockEngine> engine;
  struct Case {
    const char* name;
    std::function<void(CMapDraw&)> op;
    // True for operations that make the drawn pixels outdated. Those marked false leave the flag
    // alone; SetOffset, for example, only moves the finished image on the screen.
    bool redraw;
  };
  _XEL_FEATURE_ID id = {};
  tagLonLat points[2] = {};
  long l = 0;
  double d = 0;
  const BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  POINT pt = {};
  tagLonLat ll = {};
  const Case cases[] = {
      {"SetSize", [](CMapDraw& m) { m.SetSize(1, 1, 0, 0); }, true},
      {"SetSize(RECT)", [](CMapDraw& m) { m.SetSize(RECT{0, 0, 1, 1}); }, true},
      {"AdjustSize", [](CMapDraw& m) { m.AdjustSize(1, 1, 0, 0); }, true},
      {"SetPosition", [&](CMapDraw& m) { m.SetPosition(pt, ll); }, true},
      {"SetCenter", [](CMapDraw& m) { m.SetCenter(1.0, 2.0); }, true},
      {"SetCenter(ll)", [&](CMapDraw& m) { m.SetCenter(ll); }, true},
      {"SetScale", [](CMapDraw& m) { m.SetScale(1.0); }, true},
      {"SetRotation", [](CMapDraw& m) { m.SetRotation(1.0); }, true},
      {"AdjustCenter", [](CMapDraw& m) { m.AdjustCenter(1, 1); }, true},
      {"AdjustScale", [](CMapDraw& m) { m.AdjustScale(1.0); }, true},
      {"AdjustRotation", [](CMapDraw& m) { m.AdjustRotation(1.0); }, true},
      {"RescaleAndTranslateToFit(id)", [&](CMapDraw& m) { m.RescaleAndTranslateToFit(&id, 1, 1.0, 1); }, true},
      {"RescaleAndTranslateToFit(box)", [](CMapDraw& m) { m.RescaleAndTranslateToFit(1, 2, 3, 4, 5, 1); }, true},
      {"RescaleAndTranslateToFit(area)", [](CMapDraw& m) { m.RescaleAndTranslateToFit(1ul, 1, 1); }, true},
      {"Set3DMode", [](CMapDraw& m) { m.Set3DMode(1); }, true},
      {"SetDrawPoint", [](CMapDraw& m) { m.SetDrawPoint(1); }, true},
      {"SetDrawLine", [](CMapDraw& m) { m.SetDrawLine(1); }, true},
      {"SetDrawArea", [](CMapDraw& m) { m.SetDrawArea(1); }, true},
      {"SetDrawLight", [](CMapDraw& m) { m.SetDrawLight(1); }, true},
      {"SetDrawAda", [](CMapDraw& m) { m.SetDrawAda(1); }, true},
      {"SetPageCode", [](CMapDraw& m) { m.SetPageCode(1); }, true},
      {"ConfigImage", [](CMapDraw& m) { m.ConfigImage("a.cfg", nullptr); }, true},
      {"SetDirty", [](CMapDraw& m) { m.SetDirty(); }, true},
      {"SetOffset", [](CMapDraw& m) { m.SetOffset(1, 1); }, false},
      {"CenterMap", [](CMapDraw& m) { m.CenterMap(); }, false},
      {"SetMaxSize", [](CMapDraw& m) { m.SetMaxSize(1, 1); }, false},
      {"SetMaxLabelNum", [](CMapDraw& m) { m.SetMaxLabelNum(1); }, false},
      {"SetEyePosition", [](CMapDraw& m) { m.SetEyePosition(1, 1, 1); }, false},
      {"GetEyePosition", [&](CMapDraw& m) { m.GetEyePosition(l, l, l); }, false},
      {"SetPerspective", [](CMapDraw& m) { m.SetPerspective(1.0, 1, 1); }, false},
      {"GetPerspective", [&](CMapDraw& m) { m.GetPerspective(d, l, l); }, false},
      {"GetCenter", [&](CMapDraw& m) { m.GetCenter(ll); }, false},
      {"GetMap", [&](CMapDraw& m) { m.GetMap(info, bits); }, false},
      {"Polyline", [&](CMapDraw& m) { m.Polyline(points, 2, 1, 1, 1); }, false},
      {"Polygon", [&](CMapDraw& m) { m.Polygon(points, 2, 1, 1, 1); }, false},
      {"Nearest", [&](CMapDraw& m) { m.Nearest(pt, 1, &id, 1); }, false},
      {"LL2XY", [&](CMapDraw& m) { m.LL2XY(ll, pt); }, false},
      {"XY2LL", [&](CMapDraw& m) { m.XY2LL(pt, ll); }, false},
  };
  // Each operation gets an object of its own, so a flag set by one row cannot hide a missing
  // redraw in the next.
  for (const Case& c : cases) {
    CMapDraw draw;
    ASSERT_EQ(draw.CreateImage(nullptr, nullptr, nullptr), 1);
    // A new object is already waiting for a redraw. It has to be drawn once, and the flag checked,
    // before an operation can be seen to set it.
    draw.DrawMap(0);
    ASSERT_EQ(draw.IsDirty(), 0);
    c.op(draw);
    EXPECT_EQ(draw.IsDirty(), c.redraw ? 1 : 0) << c.name;
  }
  // The object of each row has gone out of scope by now, so any image still counted was not
  // released by its destructor.
  EXPECT_EQ(ProbeLiveObjects(), 0);
}

}  // namespace
