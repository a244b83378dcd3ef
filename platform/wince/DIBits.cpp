// SetDIBitsToDevice for memory device contexts: copies a rectangle of a 16- or 32-bit
// device-independent bitmap onto the context, converting the pixel format and clipping.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "MemoryDC.h"

namespace {

// One colour channel of a pixel format: where its bits are and how many there are.
struct Channel {
  unsigned shift;
  unsigned width;
};

// The masks of a pixel format, red, green and blue.
struct PixelFormat {
  unsigned bitsPerPixel;
  std::uint32_t masks[3];
};

constexpr PixelFormat kRgb555 = {16, {0x7C00u, 0x03E0u, 0x001Fu}};
constexpr PixelFormat kRgb565 = {16, {0xF800u, 0x07E0u, 0x001Fu}};
constexpr PixelFormat kRgb888 = {32, {0x00FF0000u, 0x0000FF00u, 0x000000FFu}};

// The colour masks of a BI_BITFIELDS bitmap follow the 40-byte header, also when a
// longer header holds them in the same place.
constexpr std::size_t kMasksOffset = sizeof(BITMAPINFOHEADER);

// Splits a mask into its channel; false for an empty or non-contiguous mask, or one
// that does not fit the pixel.
bool ChannelOf(std::uint32_t mask, unsigned bitsPerPixel, Channel& channel) {
  if (mask == 0) return false;
  if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) return false;
  unsigned shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const std::uint32_t bits = mask >> shift;
  if ((bits & (bits + 1)) != 0) return false;
  unsigned width = 0;
  while (width < 32 && ((bits >> width) & 1u) != 0) ++width;
  channel = {shift, width};
  return true;
}

// The bitmap's pixel format; false for a depth or compression the stand-in cannot copy.
bool SourceFormat(const BITMAPINFO& info, PixelFormat& format) {
  const BITMAPINFOHEADER& header = info.bmiHeader;
  if (header.biBitCount != 16 && header.biBitCount != 32) return false;
  if (header.biCompression == BI_RGB) {
    format = header.biBitCount == 16 ? kRgb555 : kRgb888;
    return true;
  }
  if (header.biCompression != BI_BITFIELDS) return false;
  format.bitsPerPixel = header.biBitCount;
  std::memcpy(format.masks, reinterpret_cast<const unsigned char*>(&info) + kMasksOffset,
              sizeof(format.masks));
  return true;
}

std::uint32_t LoadPixel(const unsigned char* p, unsigned bytes) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return value;
}

void StorePixel(unsigned char* p, unsigned bytes, std::uint32_t value) {
  for (unsigned i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// A channel value widened or narrowed to 8 bits, rounding to the nearest level.
std::uint32_t To8Bits(std::uint32_t value, unsigned width) {
  if (width >= 8) return value >> (width - 8);
  const std::uint32_t max = (1u << width) - 1u;
  return (value * 255u + max / 2u) / max;
}

// Converts pixels between two formats through 8 bits per channel.
class Converter {
 public:
  bool Init(const PixelFormat& from, const PixelFormat& to) {
    same_ = from.bitsPerPixel == to.bitsPerPixel &&
            std::equal(from.masks, from.masks + 3, to.masks);
    fromBytes_ = from.bitsPerPixel / 8;
    toBytes_ = to.bitsPerPixel / 8;
    for (int c = 0; c < 3; ++c) {
      if (!ChannelOf(from.masks[c], from.bitsPerPixel, from_[c])) return false;
      if (!ChannelOf(to.masks[c], to.bitsPerPixel, to_[c])) return false;
    }
    return true;
  }

  void Row(const unsigned char* src, unsigned char* dst, std::size_t count) const {
    if (same_) {
      std::memcpy(dst, src, count * fromBytes_);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t in = LoadPixel(src + i * fromBytes_, fromBytes_);
      std::uint32_t out = 0;
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t v8 =
            To8Bits((in >> from_[c].shift) & ((1ull << from_[c].width) - 1u), from_[c].width);
        out |= (to_[c].width >= 8 ? v8 << (to_[c].width - 8) : v8 >> (8 - to_[c].width))
               << to_[c].shift;
      }
      StorePixel(dst + i * toBytes_, toBytes_, out);
    }
  }

 private:
  bool same_ = false;
  unsigned fromBytes_ = 0;
  unsigned toBytes_ = 0;
  Channel from_[3] = {};
  Channel to_[3] = {};
};

}  // namespace

// Coordinates of the source rectangle count from the lower left corner of the upright
// picture, whatever the row order of the bitmap: (xSrc, ySrc) is the rectangle's lower
// left corner, and its top row lands on yDest. `bits` holds scan lines startScan to
// startScan + scanLines - 1; for a bottom-up bitmap scan line n is the picture's row n
// from the bottom, while a top-down band lists the same rows from its top down. Returns
// the number of scan lines taken from `bits`: for a bottom-up bitmap those below the
// rectangle's top edge, for a top-down bitmap all of them; clipping to the context does
// not change it. 0 on failure or for an empty rectangle.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                      int ySrc, UINT startScan, UINT scanLines, const void* bits,
                      const BITMAPINFO* info, UINT colorUse) {
  // The colour table, and so colorUse, plays no part for 16 and 32 bits per pixel.
  (void)colorUse;
  if (dc == nullptr || bits == nullptr || info == nullptr) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biWidth <= 0 || header.biHeight == 0) return 0;
  PixelFormat from = {};
  if (!SourceFormat(*info, from)) return 0;
  Converter converter;
  if (!converter.Init(from, dc->bitsPerPixel == 16 ? kRgb565 : kRgb888)) return 0;
  if (width == 0 || height == 0) return 0;

  // All coordinates in 64 bits: the arguments may be anywhere in their ranges.
  const bool topDown = header.biHeight < 0;
  const std::int64_t dibWidth = header.biWidth;
  const std::int64_t dibRows = topDown ? -static_cast<std::int64_t>(header.biHeight)
                                       : static_cast<std::int64_t>(header.biHeight);
  const std::int64_t first = startScan;
  const std::int64_t lines = std::min<std::int64_t>(scanLines, dibRows - first);
  if (lines <= 0) return 0;
  const std::int64_t rectTop = static_cast<std::int64_t>(ySrc) + height;  // one above
  const std::size_t srcStride =
      (static_cast<std::size_t>(dibWidth) * from.bitsPerPixel + 31) / 32 * 4;

  // Columns c of the rectangle that lie both in the bitmap and on the context.
  const std::int64_t c0 = std::max<std::int64_t>({0, -static_cast<std::int64_t>(xSrc),
                                                  -static_cast<std::int64_t>(xDest)});
  const std::int64_t c1 = std::min<std::int64_t>(
      {static_cast<std::int64_t>(width), dibWidth - xSrc,
       static_cast<std::int64_t>(dc->width) - xDest});

  const unsigned char* source = static_cast<const unsigned char*>(bits);
  const std::size_t srcBytes = from.bitsPerPixel / 8;
  const std::size_t dstBytes = static_cast<std::size_t>(dc->bitsPerPixel) / 8;
  for (std::int64_t k = 0; k < lines && c0 < c1; ++k) {
    // The picture row of the band's kth scan line, counted from the bottom.
    const std::int64_t row = topDown ? first + lines - 1 - k : first + k;
    if (row < ySrc || row >= rectTop) continue;
    const std::int64_t y = static_cast<std::int64_t>(yDest) + (rectTop - 1 - row);
    if (y < 0 || y >= dc->height) continue;
    const unsigned char* src = source + static_cast<std::size_t>(k) * srcStride +
                               static_cast<std::size_t>(xSrc + c0) * srcBytes;
    unsigned char* dst = dc->pixels + static_cast<std::size_t>(y) * dc->stride +
                         static_cast<std::size_t>(xDest + c0) * dstBytes;
    converter.Row(src, dst, static_cast<std::size_t>(c1 - c0));
  }
  if (topDown) return static_cast<int>(lines);
  const std::int64_t below = std::min<std::int64_t>(first + lines, rectTop) - first;
  return below > 0 ? static_cast<int>(below) : 0;
}
