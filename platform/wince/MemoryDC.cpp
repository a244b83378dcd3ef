// Memory device contexts and their capabilities.
#include "MemoryDC.h"

#include <cstdlib>
#include <new>

#include <QxMemoryDC.h>

namespace {

// Keeps row and buffer sizes far from overflow; larger than any device screen.
constexpr int kMaxSide = 65535;

}  // namespace

HDC QxCreateMemoryDC(int width, int height, int bitsPerPixel) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (bitsPerPixel != 16 && bitsPerPixel != 32) return nullptr;
  HDC dc = new (std::nothrow) QxDeviceContext;
  if (dc == nullptr) return nullptr;
  dc->width = width;
  dc->height = height;
  dc->bitsPerPixel = bitsPerPixel;
  // Rows are padded to whole DWORDs, as in a device-independent bitmap.
  dc->stride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
  dc->pixels = static_cast<unsigned char*>(std::calloc(dc->stride, static_cast<std::size_t>(height)));
  if (dc->pixels == nullptr) {
    delete dc;
    return nullptr;
  }
  return dc;
}

void* QxMemoryDCPixels(HDC dc, int* stride) {
  if (dc == nullptr) return nullptr;
  if (stride != nullptr) *stride = static_cast<int>(dc->stride);
  return dc->pixels;
}

void QxDeleteMemoryDC(HDC dc) {
  if (dc == nullptr) return;
  std::free(dc->pixels);
  delete dc;
}

int GetDeviceCaps(HDC dc, int index) {
  if (dc == nullptr) return 0;
  switch (index) {
    case BITSPIXEL:
      return dc->bitsPerPixel;
    case PLANES:
      return 1;
    case HORZRES:
      return dc->width;
    case VERTRES:
      return dc->height;
    default:
      return 0;
  }
}
