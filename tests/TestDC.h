// A device context whose pixels a test reads back: on Windows a memory device context
// with a top-down DIB section selected, on POSIX hosts a memory device context of the
// Windows stand-in. The rest of a test does not depend on which.
#ifndef QX_TESTS_TEST_DC_H
#define QX_TESTS_TEST_DC_H

#include <cstdint>

#include <windows.h>

#if !defined(_WIN32)
#include <QxMemoryDC.h>
#endif

class TestDC {
 public:
  // A context of width x height pixels at 16 (5-6-5) or 32 (0x00RRGGBB) bits per
  // pixel, every pixel 0.
  TestDC(int width, int height, int bitsPerPixel)
      : width_(width), height_(height), bytes_(bitsPerPixel / 8) {
#if defined(_WIN32)
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height;  // rows from the top, like the stand-in's
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.header.biCompression = bitsPerPixel == 16 ? BI_BITFIELDS : BI_RGB;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits_,
                               nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
    stride_ = (width * bitsPerPixel + 31) / 32 * 4;
#else
    dc_ = QxCreateMemoryDC(width, height, bitsPerPixel);
    bits_ = QxMemoryDCPixels(dc_, &stride_);
#endif
  }
  ~TestDC() {
#if defined(_WIN32)
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
#else
    QxDeleteMemoryDC(dc_);
#endif
  }
  TestDC(const TestDC&) = delete;
  TestDC& operator=(const TestDC&) = delete;

  HDC Get() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The pixel value at column x of row y, counted from the top left.
  std::uint32_t Pixel(int x, int y) const {
#if defined(_WIN32)
    GdiFlush();  // GDI may batch its drawing into the DIB section
#endif
    const auto* row = static_cast<const unsigned char*>(bits_) + static_cast<long>(y) * stride_;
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
  int stride_ = 0;
  HDC dc_ = nullptr;
  void* bits_ = nullptr;
#if defined(_WIN32)
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
#endif
};

#endif  // QX_TESTS_TEST_DC_H
