// SetDIBitsToDevice as the library uses it: the rectangle, band and row order of a copy,
// its result, and the conversion between pixel formats. On POSIX hosts this is the
// Windows stand-in; on Windows the same cases hold for GDI.
#include <cstdint>

#include <gtest/gtest.h>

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
  // The area of the context that receives pixels, and the bitmap pixel (counted from
  // the top left) that lands on its top left corner.
  int left, top, right, bottom;
  int srcX, srcY;
};

// The bitmap is 4 x 3 pixels, the context 6 x 5. The scan lines given are always the
// whole bitmap, and the result counts them whatever is clipped.
const CopyCase kCopyCases[] = {
    {"whole bitmap", TestBitmap::kBottomUp, 1, 1, 4, 3, 0, 0, 0, 3, 3, 1, 1, 5, 4, 0, 0},
    {"whole top-down bitmap", TestBitmap::kTopDown, 1, 1, 4, 3, 0, 0, 0, 3, 3, 1, 1, 5, 4, 0, 0},
    {"clipped right and bottom", TestBitmap::kBottomUp, 4, 3, 4, 3, 0, 0, 0, 3, 3, 4, 3, 6, 5, 0, 0},
    {"clipped left and top", TestBitmap::kBottomUp, -1, -2, 4, 3, 0, 0, 0, 3, 3, 0, 0, 3, 1, 1, 2},
    {"clipped left and top, top-down", TestBitmap::kTopDown, -1, -2, 4, 3, 0, 0, 0, 3, 3, 0, 0, 3, 1, 1, 2},
    {"off the context", TestBitmap::kBottomUp, 6, 0, 4, 3, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0},
    // A rectangle taller than the bitmap starts above the picture's top row.
    {"too tall", TestBitmap::kBottomUp, 0, 0, 4, 4, 0, 0, 0, 3, 3, 0, 1, 4, 4, 0, 0},
    {"too tall, top-down", TestBitmap::kTopDown, 0, 0, 4, 4, 0, 0, 0, 3, 3, 0, 1, 4, 4, 0, 0},
    {"far too tall", TestBitmap::kTopDown, 0, 0, 10, 10, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0},
    // The source origin is the lower left corner of the picture in both row orders;
    // a bottom-up result counts the scan lines below the rectangle's top.
    {"source offset", TestBitmap::kBottomUp, 0, 0, 2, 2, 1, 1, 0, 3, 3, 0, 0, 2, 2, 1, 0},
    {"source offset, top-down", TestBitmap::kTopDown, 0, 0, 2, 2, 1, 1, 0, 3, 3, 0, 0, 2, 2, 1, 0},
    {"source rows 0 to 1", TestBitmap::kBottomUp, 0, 0, 4, 2, 0, 0, 0, 3, 2, 0, 0, 4, 2, 0, 1},
    {"source rows 0 to 1, top-down", TestBitmap::kTopDown, 0, 0, 4, 2, 0, 0, 0, 3, 3, 0, 0, 4, 2, 0, 1},
    {"empty rectangle", TestBitmap::kBottomUp, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
    {"no scan lines", TestBitmap::kBottomUp, 0, 0, 4, 3, 0, 0, 3, 5, 0, 0, 0, 0, 0, 0, 0},
};

TEST(SetDIBitsToDeviceTest, CopiesTheClippedRectangle) {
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

TEST(SetDIBitsToDeviceTest, CopiesOnlyTheScanLinesGiven) {
  // Bands of the 4 x 3 bitmap. Bottom-up, scan line 1 is the picture's middle row; a
  // top-down band of two lines from scan line 1 holds rows 1 and 2 from the top and
  // stands for the picture's rows 1 and 2 from the bottom.
  struct Case {
    TestBitmap::Rows rows;
    UINT first, count;
    int expectedLines;
    int destRow[kDibRows];  // where each row of the bitmap (from the top) lands, or -1
  };
  const Case cases[] = {
      {TestBitmap::kBottomUp, 1, 1, 1, {-1, 1, -1}},
      {TestBitmap::kBottomUp, 1, 5, 2, {0, 1, -1}},
      {TestBitmap::kTopDown, 1, 2, 2, {-1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
    TestBitmap dib(kDibWidth, kDibRows, 16, c.rows);
    TestDC dc(kDcWidth, kDcHeight, 16);
    const unsigned char* band = static_cast<unsigned char*>(dib.Bits()) + c.first * dib.Stride();
    EXPECT_EQ(SetDIBitsToDevice(dc.Get(), 0, 0, kDibWidth, kDibRows, 0, 0, c.first, c.count, band,
                                dib.Info(), DIB_RGB_COLORS),
              c.expectedLines);
    for (int y = 0; y < kDcHeight; ++y) {
      int source = -1;
      for (int row = 0; row < kDibRows; ++row) {
        if (c.destRow[row] == y) source = row;
      }
      for (int x = 0; x < kDibWidth; ++x) {
        EXPECT_EQ(dc.Pixel(x, y), source < 0 ? 0u : dib.PixelAt(x, source)) << x << "," << y;
      }
    }
  }
}

TEST(SetDIBitsToDeviceTest, ConvertsPixelFormats) {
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

}  // namespace
