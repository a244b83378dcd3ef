// The map image's pixels: one buffer shared by the bitmap handed to the device and the
// Cairo surface that draws into it, with rows from the top (a negative biHeight).
#include "Surface.h"

#include <new>

namespace QxHost {

Surface::~Surface() { Release(); }

void Surface::Release() {
  if (context_ != nullptr) cairo_destroy(context_);
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
  context_ = nullptr;
  surface_ = nullptr;
}

bool Surface::Create(int width, int height, int bitsPerPixel) {
  if (width < 1 || height < 1 || (bitsPerPixel != 16 && bitsPerPixel != 32)) return false;
  const cairo_format_t format = bitsPerPixel == 16 ? CAIRO_FORMAT_RGB16_565 : CAIRO_FORMAT_RGB24;
  // The device's scan lines are padded to 4 bytes, as Cairo's rows are.
  const int stride = (width * bitsPerPixel + 31) / 32 * 4;
  if (cairo_format_stride_for_width(format, width) != stride) return false;
  std::vector<std::uint8_t> pixels;
  try {
    pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pixels.data(), format, width, height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* context = cairo_create(surface);
  if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return false;
  }
  Release();
  pixels_.swap(pixels);  // the buffer moves, its address with it
  surface_ = surface;
  context_ = context;
  width_ = width;
  height_ = height;
  bitsPerPixel_ = bitsPerPixel;

  info_ = {};
  info_.header.biSize = sizeof(BITMAPINFOHEADER);
  info_.header.biWidth = width;
  info_.header.biHeight = -height;  // rows from the top, as Cairo keeps them
  info_.header.biPlanes = 1;
  info_.header.biBitCount = static_cast<WORD>(bitsPerPixel);
  info_.header.biCompression = bitsPerPixel == 16 ? BI_BITFIELDS : BI_RGB;
  info_.header.biSizeImage = static_cast<DWORD>(pixels_.size());
  if (bitsPerPixel == 16) {
    info_.masks[0] = 0xF800u;
    info_.masks[1] = 0x07E0u;
    info_.masks[2] = 0x001Fu;
  }
  return true;
}

namespace {

// A component as the rasteriser meets it when it keeps `bits` of 8: the middle of the
// 8-bit values whose top bits are the nearest `bits`-bit value.
double NearestOfBits(double component, int bits) {
  const int top = (1 << bits) - 1;
  double clamped = component < 0.0 ? 0.0 : component > 1.0 ? 1.0 : component;
  int nearest = static_cast<int>(clamped * top + 0.5);
  int shift = 8 - bits;
  int middle = (nearest << shift) | (1 << (shift - 1));
  return middle / 255.0;
}

}  // namespace

void Surface::SetSourceColor(cairo_t* cr, double r, double g, double b, double a) {
  cairo_surface_t* target = cairo_get_target(cr);
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(target) == CAIRO_FORMAT_RGB16_565) {
    r = NearestOfBits(r, 5);
    g = NearestOfBits(g, 6);
    b = NearestOfBits(b, 5);
  }
  cairo_set_source_rgba(cr, r, g, b, a);
}

void Surface::Flush() const {
  if (surface_ != nullptr) cairo_surface_flush(surface_);
}

}  // namespace QxHost
