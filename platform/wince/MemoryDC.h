// The memory device context behind a host HDC, shared by the stand-in's units.
#ifndef QX_WINCE_MEMORY_DC_H
#define QX_WINCE_MEMORY_DC_H

#include <cstddef>

#include <windows.h>

struct QxDeviceContext {
  int width;
  int height;
  int bitsPerPixel;   // 16 (RGB 5-6-5) or 32 (0x00RRGGBB)
  std::size_t stride; // bytes per row, a multiple of 4
  unsigned char* pixels;  // rows from the top, owned by the context
};

#endif  // QX_WINCE_MEMORY_DC_H
