// A device context whose pixels a test reads back. On POSIX hosts it is a memory device
// context of the Windows stand-in; the rest of a test does not depend on which.
#ifndef QX_TESTS_TEST_DC_H
#define QX_TESTS_TEST_DC_H

#include <cstdint>

#include <windows.h>

#include <QxMemoryDC.h>

class TestDC {
 public:
  // A context of width x height pixels at 16 (5-6-5) or 32 (0x00RRGGBB) bits per
  // pixel, every pixel 0.
  TestDC(int width, int height, int bitsPerPixel)
      : width_(width), height_(height), bytes_(bitsPerPixel / 8),
        dc_(QxCreateMemoryDC(width, height, bitsPerPixel)) {}
  ~TestDC() { QxDeleteMemoryDC(dc_); }
  TestDC(const TestDC&) = delete;
  TestDC& operator=(const TestDC&) = delete;

  HDC Get() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The pixel value at column x of row y, counted from the top left.
  std::uint32_t Pixel(int x, int y) const {
    int stride = 0;
    const auto* row = static_cast<const unsigned char*>(QxMemoryDCPixels(dc_, &stride)) +
                      static_cast<long>(y) * stride;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes_; ++i) {
      value |= static_cast<std::uint32_t>(row[x * bytes_ + i]) << (8 * i);
    }
    return value;
  }

 private:
  int width_;
  int height_;
  int bytes_;
  HDC dc_;
};

#endif  // QX_TESTS_TEST_DC_H
