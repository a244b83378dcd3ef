// The pixels of a map image: a top-down device-independent bitmap (RGB 5-6-5 or 32-bit
// 0x00RRGGBB) and the Cairo surface and context that draw into the same memory.
#ifndef QX_HOST_SURFACE_H
#define QX_HOST_SURFACE_H

#include <cstdint>
#include <vector>

#include <cairo.h>
#include <windows.h>

#include "Style.h"

namespace QxHost {

class Surface {
 public:
  Surface() = default;
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Replaces the pixels with width x height pixels at 16 or 32 bits, all 0; false (and
  // the old pixels kept) for another depth, a size below 1 or when memory runs out.
  bool Create(int width, int height, int bitsPerPixel);

  bool IsReady() const { return context_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bitsPerPixel_; }
  cairo_t* Context() const { return context_; }
  cairo_surface_t* CairoSurface() const { return surface_; }
  // The bitmap header (with its colour masks for 16 bits) and the bits, for
  // SetDIBitsToDevice. Call Flush first so that Cairo has written every pixel.
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&info_); }
  void* Bits() { return pixels_.data(); }
  void Flush() const;

  // Sets the source colour of `cr` (components 0 to 1). On a 16-bit surface the colour is
  // moved to the middle of the 5-6-5 value nearest to it, because the rasteriser keeps
  // the top bits of each component, which would turn #f2efe9 into #f7efef.
  static void SetSourceColor(cairo_t* cr, double r, double g, double b, double a);
  static void SetSourceColor(cairo_t* cr, const Color& c) {
    SetSourceColor(cr, c.r, c.g, c.b, c.a);
  }

 private:
  void Release();

  // A BITMAPINFO whose colour table holds the three BI_BITFIELDS masks.
  struct InfoWithMasks {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  };

  std::vector<std::uint8_t> pixels_;
  InfoWithMasks info_ = {};
  cairo_surface_t* surface_ = nullptr;
  cairo_t* context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int bitsPerPixel_ = 0;
};

}  // namespace QxHost

#endif  // QX_HOST_SURFACE_H
