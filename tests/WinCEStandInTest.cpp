// The Windows stand-in of POSIX hosts: memory device contexts, SetDIBitsToDevice with
// its clipping, row orders and format conversions, and the memory status.
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <unistd.h>

#include "TestBitmap.h"
#include "TestDC.h"

namespace {

constexpr int kDibWidth = 4;
constexpr int kDibRows = 3;
constexpr int kDcWidth = 6;
constexpr int kDcHeight = 5;

struct CopyCase {
  const char* name;
  TestBitmap::Rows rows;
  int xDest, yDest;
  DWORD width, height;
  int xSrc, ySrc;
  UINT startScan, scanLines;
  int expectedLines;
  // The part of the context that receives pixels, and the bitmap pixel (counted from
  // the top left) that lands on its top left corner.
  int left, top, right, bottom;
  int srcX, srcY;
};

const CopyCase kCopyCases[] = {
    {"whole bitmap", TestBitmap::kBottomUp, 1, 1, 4, 3, 0, 0, 0, 3, 3, 1, 1, 5, 4, 0, 0},
    {"whole top-down bitmap", TestBitmap::kTopDown, 1, 1, 4, 3, 0, 0, 0, 3, 3, 1, 1, 5, 4, 0, 0},
    {"clipped right and bottom", TestBitmap::kBottomUp, 4, 3, 4, 3, 0, 0, 0, 3, 2, 4, 3, 6, 5, 0, 0},
    {"clipped left and top", TestBitmap::kBottomUp, -1, -2, 4, 3, 0, 0, 0, 3, 1, 0, 0, 3, 1, 1, 2},
    {"clipped left and top, top-down", TestBitmap::kTopDown, -1, -2, 4, 3, 0, 0, 0, 3, 1, 0, 0, 3, 1, 1, 2},
    // A rectangle taller than the bitmap starts above a bottom-up bitmap's top row...
    {"too tall, bottom-up", TestBitmap::kBottomUp, 0, 0, 4, 4, 0, 0, 0, 3, 3, 0, 1, 4, 4, 0, 0},
    // ...and at a top-down bitmap's top row.
    {"too large, top-down", TestBitmap::kTopDown, 0, 0, 10, 10, 0, 0, 0, 3, 3, 0, 0, 4, 3, 0, 0},
    // The source origin is the lower left corner of a bottom-up bitmap...
    {"source offset, bottom-up", TestBitmap::kBottomUp, 0, 0, 2, 2, 1, 1, 0, 3, 2, 0, 0, 2, 2, 1, 0},
    // ...and the upper left corner of a top-down one.
    {"source offset, top-down", TestBitmap::kTopDown, 0, 0, 2, 2, 1, 1, 0, 3, 2, 0, 0, 2, 2, 1, 1},
    {"off the context", TestBitmap::kBottomUp, 6, 0, 4, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
    {"empty rectangle", TestBitmap::kBottomUp, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
};

TEST(WinCEStandInTest, SetDIBitsToDeviceCopiesTheClippedRectangle) {
  for (int bitsPerPixel : {16, 32}) {
    for (const CopyCase& c : kCopyCases) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << bitsPerPixel << " bits");
      TestBitmap dib(kDibWidth, kDibRows, bitsPerPixel, c.rows);
      TestDC dc(kDcWidth, kDcHeight, bitsPerPixel);
      EXPECT_EQ(SetDIBitsToDevice(dc.Get(), c.xDest, c.yDest, c.width, c.height, c.xSrc, c.ySrc,
                                  c.startScan, c.scanLines, dib.Bits(), dib.Info(), DIB_RGB_COLORS),
                c.expectedLines);
      for (int y = 0; y < kDcHeight; ++y) {
        for (int x = 0; x < kDcWidth; ++x) {
          const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
          const std::uint32_t expected =
              inside ? dib.PixelAt(c.srcX + x - c.left, c.srcY + y - c.top) : 0;
          ASSERT_EQ(dc.Pixel(x, y), expected) << "at " << x << "," << y;
        }
      }
    }
  }
}

TEST(WinCEStandInTest, SetDIBitsToDeviceCopiesOnlyTheScanLinesGiven) {
  // A band of one scan line: scan line 1 of a bottom-up bitmap is its middle row.
  TestBitmap dib(kDibWidth, kDibRows, 16);
  TestDC dc(kDcWidth, kDcHeight, 16);
  const unsigned char* band = static_cast<unsigned char*>(dib.Bits()) + dib.Stride();
  EXPECT_EQ(SetDIBitsToDevice(dc.Get(), 0, 0, kDibWidth, kDibRows, 0, 0, 1 /* first scan */,
                              1 /* scan lines */, band, dib.Info(), DIB_RGB_COLORS),
            1);
  for (int x = 0; x < kDibWidth; ++x) {
    EXPECT_EQ(dc.Pixel(x, 0), 0u);
    EXPECT_EQ(dc.Pixel(x, 1), dib.PixelAt(x, 1));
    EXPECT_EQ(dc.Pixel(x, 2), 0u);
  }
}

TEST(WinCEStandInTest, SetDIBitsToDeviceConvertsPixelFormats) {
  struct Case {
    int srcBits;
    DWORD compression;
    std::uint32_t source;
    int dcBits;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {16, BI_BITFIELDS, 0x8410, 16, 0x8410},
      {16, BI_BITFIELDS, 0xF800, 32, 0x00FF0000},
      {16, BI_BITFIELDS, 0x07E0, 32, 0x0000FF00},
      {16, BI_BITFIELDS, 0x001F, 32, 0x000000FF},
      {16, BI_BITFIELDS, 0x8410, 32, 0x00848284},
      {32, BI_BITFIELDS, 0x00FF8040, 16, 0xFC08},
      {32, BI_RGB, 0x00FF8040, 16, 0xFC08},
      {32, BI_RGB, 0x00123456, 32, 0x00123456},
      // Without masks a 16-bit bitmap is 5-5-5.
      {16, BI_RGB, 0x7FFF, 16, 0xFFFF},
      {16, BI_RGB, 0x4210, 16, 0x8430},
      {16, BI_RGB, 0x7C00, 32, 0x00FF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.srcBits << " bits 0x" << std::hex << c.source << " to "
                                    << std::dec << c.dcBits << " bits");
    TestBitmap dib(1, 1, c.srcBits, TestBitmap::kBottomUp, c.compression);
    dib.Set(0, 0, c.source);
    TestDC dc(1, 1, c.dcBits);
    EXPECT_EQ(SetDIBitsToDevice(dc.Get(), 0, 0, 1, 1, 0, 0, 0, 1, dib.Bits(), dib.Info(),
                                DIB_RGB_COLORS),
              1);
    EXPECT_EQ(dc.Pixel(0, 0), c.expected);
  }
}

TEST(WinCEStandInTest, SetDIBitsToDeviceRefusesWhatItCannotCopy) {
  struct Case {
    const char* name;
    std::function<void(TestBitmap&)> spoil;
    bool nullDc, nullBits;
    UINT colorUse;
  };
  const Case cases[] = {
      {"null context", [](TestBitmap&) {}, true, false, DIB_RGB_COLORS},
      {"null bits", [](TestBitmap&) {}, false, true, DIB_RGB_COLORS},
      {"palette colours", [](TestBitmap&) {}, false, false, 1 /* DIB_PAL_COLORS */},
      {"8 bits per pixel", [](TestBitmap& b) { b.Info()->bmiHeader.biBitCount = 8; }, false, false,
       DIB_RGB_COLORS},
      {"run-length compressed", [](TestBitmap& b) { b.Info()->bmiHeader.biCompression = 1; }, false,
       false, DIB_RGB_COLORS},
      {"zero width", [](TestBitmap& b) { b.Info()->bmiHeader.biWidth = 0; }, false, false,
       DIB_RGB_COLORS},
      {"zero height", [](TestBitmap& b) { b.Info()->bmiHeader.biHeight = 0; }, false, false,
       DIB_RGB_COLORS},
      {"empty mask",
       [](TestBitmap& b) {
         DWORD none = 0;
         std::memcpy(reinterpret_cast<unsigned char*>(b.Info()) + sizeof(BITMAPINFOHEADER), &none,
                     sizeof(none));
       },
       false, false, DIB_RGB_COLORS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap dib(2, 2, 16);
    c.spoil(dib);
    TestDC dc(2, 2, 16);
    EXPECT_EQ(SetDIBitsToDevice(c.nullDc ? nullptr : dc.Get(), 0, 0, 2, 2, 0, 0, 0, 2,
                                c.nullBits ? nullptr : dib.Bits(), dib.Info(), c.colorUse),
              0);
    EXPECT_EQ(dc.Pixel(0, 0), 0u);
  }
  TestDC dc(2, 2, 16);
  EXPECT_EQ(SetDIBitsToDevice(dc.Get(), 0, 0, 2, 2, 0, 0, 0, 2, &dc, nullptr, DIB_RGB_COLORS), 0);
}

TEST(WinCEStandInTest, MemoryDeviceContextReportsItsCapabilities) {
  TestDC dc16(320, 240, 16);
  TestDC dc32(7, 3, 32);
  struct Case {
    HDC dc;
    int index;
    int expected;
  };
  const Case cases[] = {
      {dc16.Get(), BITSPIXEL, 16}, {dc32.Get(), BITSPIXEL, 32}, {dc16.Get(), PLANES, 1},
      {dc16.Get(), HORZRES, 320},  {dc16.Get(), VERTRES, 240},  {dc32.Get(), HORZRES, 7},
      {dc16.Get(), 99, 0},         {nullptr, BITSPIXEL, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDeviceCaps(c.dc, c.index), c.expected) << c.index;

  int stride = 0;
  ASSERT_NE(QxMemoryDCPixels(dc32.Get(), &stride), nullptr);
  EXPECT_EQ(stride, 28);
  ASSERT_NE(QxMemoryDCPixels(dc16.Get(), &stride), nullptr);
  EXPECT_EQ(stride, 640);
}

TEST(WinCEStandInTest, MemoryDeviceContextRefusesOtherDepthsAndSizes) {
  EXPECT_EQ(QxCreateMemoryDC(10, 10, 24), nullptr);
  EXPECT_EQ(QxCreateMemoryDC(0, 10, 16), nullptr);
  EXPECT_EQ(QxCreateMemoryDC(10, -1, 32), nullptr);
  EXPECT_EQ(QxCreateMemoryDC(70000, 1, 32), nullptr);
  EXPECT_EQ(QxMemoryDCPixels(nullptr, nullptr), nullptr);
  QxDeleteMemoryDC(nullptr);
}

TEST(WinCEStandInTest, GlobalMemoryStatusReportsTheMachine) {
  MEMORYSTATUS status = {};
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
  const unsigned long long machine =
      static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  EXPECT_EQ(status.dwTotalPhys, machine < 0xFFFFFFFFull ? machine : 0xFFFFFFFFull);
  EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
  EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
  EXPECT_GT(status.dwTotalVirtual, 0u);
  // This process has mapped something.
  EXPECT_LT(status.dwAvailVirtual, status.dwTotalVirtual);
  GlobalMemoryStatus(nullptr);
}

}  // namespace
