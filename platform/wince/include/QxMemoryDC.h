// Memory device contexts of the Windows stand-in: the host's only kind of device context,
// made, read back and freed by the host program (a test or a tool).
#ifndef QX_WINCE_QX_MEMORY_DC_H
#define QX_WINCE_QX_MEMORY_DC_H

#include <windows.h>

extern "C" {

// A new device context of width x height pixels at 16 (RGB 5-6-5) or 32 (0x00RRGGBB)
// bits per pixel, every pixel 0; null for another depth, a size below 1 or above 65535,
// or when memory runs out.
QX_WINCE_API HDC QxCreateMemoryDC(int width, int height, int bitsPerPixel);

// The pixels of `dc`: rows from the top, each `*stride` bytes long (a multiple of 4),
// pixel values little-endian; null for a null context. `stride` may be null.
QX_WINCE_API void* QxMemoryDCPixels(HDC dc, int* stride);

// Frees a context made by QxCreateMemoryDC; a null context is ignored.
QX_WINCE_API void QxDeleteMemoryDC(HDC dc);

}  // extern "C"

#endif  // QX_WINCE_QX_MEMORY_DC_H
