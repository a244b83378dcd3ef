// A device-independent bitmap for tests, as the engine hands one out: a header with
// room for the colour masks, and pixel rows padded to whole DWORDs.
#ifndef QX_TESTS_TEST_BITMAP_H
#define QX_TESTS_TEST_BITMAP_H

#include <cstdint>
#include <cstring>
#include <vector>

#include <windows.h>

class TestBitmap {
 public:
  enum Rows { kBottomUp, kTopDown };

  // A bitmap of width x height pixels at 16 (5-6-5 masks) or 32 bits per pixel, every
  // pixel set to PixelAt(x, y) of the row y counted from the top.
  TestBitmap(int width, int height, int bitsPerPixel, Rows rows = kBottomUp,
             DWORD compression = BI_BITFIELDS)
      : width_(width), height_(height), bytes_(bitsPerPixel / 8), rows_(rows) {
    std::memset(&info_, 0, sizeof(info_));
    info_.header.biSize = sizeof(BITMAPINFOHEADER);
    info_.header.biWidth = width;
    info_.header.biHeight = rows == kTopDown ? -height : height;
    info_.header.biPlanes = 1;
    info_.header.biBitCount = static_cast<WORD>(bitsPerPixel);
    info_.header.biCompression = compression;
    if (bitsPerPixel == 16) {
      info_.masks[0] = 0xF800;
      info_.masks[1] = 0x07E0;
      info_.masks[2] = 0x001F;
    } else {
      info_.masks[0] = 0x00FF0000;
      info_.masks[1] = 0x0000FF00;
      info_.masks[2] = 0x000000FF;
    }
    stride_ = (width * bitsPerPixel + 31) / 32 * 4;
    bits_.assign(static_cast<std::size_t>(stride_) * height, 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) Set(x, y, PixelAt(x, y));
    }
  }

  // A distinct, non-zero value for every pixel of a small bitmap, in its own format.
  std::uint32_t PixelAt(int x, int y) const {
    if (bytes_ == 2) return (static_cast<std::uint32_t>(x + 1) << 11) | ((y + 1) << 5) | 0x3;
    return (static_cast<std::uint32_t>(x + 1) << 16) | ((y + 1) << 8) | 0x80;
  }

  // Sets the pixel at column x of row y counted from the top.
  void Set(int x, int y, std::uint32_t value) {
    unsigned char* p = Row(y) + x * bytes_;
    for (int i = 0; i < bytes_; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
  }

  void Fill(std::uint32_t value) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) Set(x, y, value);
    }
  }

  // The scan line of the row y counted from the top.
  unsigned char* Row(int y) {
    const int scan = rows_ == kTopDown ? y : height_ - 1 - y;
    return bits_.data() + static_cast<std::size_t>(scan) * stride_;
  }

  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(&info_); }
  void* Bits() { return bits_.data(); }
  int Stride() const { return stride_; }

 private:
  struct InfoWithMasks {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  };

  int width_;
  int height_;
  int bytes_;
  Rows rows_;
  int stride_ = 0;
  InfoWithMasks info_;
  std::vector<unsigned char> bits_;
};

#endif  // QX_TESTS_TEST_BITMAP_H
