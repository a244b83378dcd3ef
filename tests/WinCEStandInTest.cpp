// The Windows stand-in of POSIX hosts: memory device contexts and their capabilities,
// the bitmaps SetDIBitsToDevice refuses, and the memory status.
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <unistd.h>

#include "TestBitmap.h"
#include "TestDC.h"

namespace {

// Each case starts from a sound 2 x 2 bitmap at 16 bits and breaks one thing: an argument passed
// as null, or a header field changed by spoil. A result of 0 can therefore be put down to that one
// change.
TEST(WinCEStandInTest, SetDIBitsToDeviceRefusesWhatItCannotCopy) {
  struct Case {
    const char* name;
    std::function<void(TestBitmap&)> spoil;
    bool nullDc, nullBits;
  };
  const Case cases[] = {
      {"null context", [](TestBitmap&) {}, true, false},
      {"null bits", [](TestBitmap&) {}, false, true},
      {"8 bits per pixel", [](TestBitmap& b) { b.Info()->bmiHeader.biBitCount = 8; }, false, false},
      {"run-length compressed", [](TestBitmap& b) { b.Info()->bmiHeader.biCompression = 1; }, false, false},
      {"zero width", [](TestBitmap& b) { b.Info()->bmiHeader.biWidth = 0; }, false, false},
      {"zero height", [](TestBitmap& b) { b.Info()->bmiHeader.biHeight = 0; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so a header spoiled by one case does not reach the next.
    TestBitmap dib(2, 2, 16);
    c.spoil(dib);
    TestDC dc(2, 2, 16);
    EXPECT_EQ(SetDIBitsToDevice(c.nullDc ? nullptr : dc.Get(), 0, 0, 2, 2, 0, 0, 0, 2,
                                c.nullBits ? nullptr : dib.Bits(), dib.Info(), DIB_RGB_COLORS),
              0);
    // TestBitmap gives every pixel a non-zero value, 0x0823 at the top left, so a 0 here shows
    // that nothing was copied to this pixel.
    EXPECT_EQ(dc.Pixel(0, 0), 0u);
  }
  TestDC dc(2, 2, 16);
  // &dc only serves as a non-null address for the bits, which leaves the missing header as the
  // reason to refuse.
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
  // An index the context does not know, here 99, and a null context both give 0.
  const Case cases[] = {
      {dc16.Get(), BITSPIXEL, 16}, {dc32.Get(), BITSPIXEL, 32}, {dc16.Get(), PLANES, 1},
      {dc16.Get(), HORZRES, 320},  {dc16.Get(), VERTRES, 240},  {dc32.Get(), HORZRES, 7},
      {dc16.Get(), 99, 0},         {nullptr, BITSPIXEL, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDeviceCaps(c.dc, c.index), c.expected) << c.index;

  int stride = 0;
  ASSERT_NE(QxMemoryDCPixels(dc32.Get(), &stride), nullptr);
  // 7 pixels of 4 bytes; the 16-bit context below has 320 of 2 bytes, 640.
  EXPECT_EQ(stride, 28);
  ASSERT_NE(QxMemoryDCPixels(dc16.Get(), &stride), nullptr);
  EXPECT_EQ(stride, 640);
}

TEST(WinCEStandInTest, MemoryDeviceContextRefusesOtherDepthsAndSizes) {
  EXPECT_EQ(QxCreateMemoryDC(10, 10, 24), nullptr);
  EXPECT_EQ(QxCreateMemoryDC(0, 10, 16), nullptr);
  EXPECT_EQ(QxCreateMemoryDC(10, -1, 32), nullptr);
  // A positive width can be refused too, when it is too large.
  EXPECT_EQ(QxCreateMemoryDC(70000, 1, 32), nullptr);
  EXPECT_EQ(QxMemoryDCPixels(nullptr, nullptr), nullptr);
  QxDeleteMemoryDC(nullptr);
}

TEST(WinCEStandInTest, GlobalMemoryStatusReportsTheMachine) {
  // Zeroed first, so the dwLength checked below must come from the call.
  MEMORYSTATUS status = {};
  GlobalMemoryStatus(&status);
  EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
  // Widened before multiplying, so the product does not overflow where long has 32 bits.
  const unsigned long long machine =
      static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  // The total is capped, not wrapped: 8 GiB reads as 4294967295, 2 GiB as 2147483648.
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
