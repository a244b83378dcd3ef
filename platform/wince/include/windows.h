// Windows CE core library as the map library sees it, for POSIX hosts: the Windows types
// and the GDI and memory functions it calls, with the layouts of 32-bit Windows.
#ifndef QX_WINCE_WINDOWS_H
#define QX_WINCE_WINDOWS_H

#if defined(QX_WINCE_BUILD)
#define QX_WINCE_API __attribute__((visibility("default")))
#else
#define QX_WINCE_API
#endif

// Windows' LONG and DWORD are 32 bits wide on every Windows host; keep that here so that
// structure layouts and arithmetic match the device on 64-bit hosts too.
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int DWORD;
typedef int LONG;
typedef unsigned int UINT;
typedef int BOOL;
typedef void* LPVOID;
typedef const void* LPCVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A device context. On POSIX hosts it is a memory device context made with
// QxCreateMemoryDC.
struct QxDeviceContext;
typedef QxDeviceContext* HDC;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

// With BI_BITFIELDS the colour table holds the three colour masks (red, green, blue) as
// DWORDs in its first three entries.
typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

typedef struct _MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
} MEMORYSTATUS;

#define BI_RGB 0L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14

// The layouts of 32-bit Windows; a build whose sizes differ stops here.
typedef char QxBitmapInfoHeaderSizeCheck[sizeof(BITMAPINFOHEADER) == 40 ? 1 : -1];
typedef char QxPointSizeCheck[sizeof(POINT) == 8 ? 1 : -1];
typedef char QxDwordSizeCheck[sizeof(DWORD) == 4 && sizeof(LONG) == 4 ? 1 : -1];

extern "C" {

// The device capability `index` of `dc`: BITSPIXEL, PLANES, HORZRES or VERTRES; 0 for a
// null context or another index.
QX_WINCE_API int GetDeviceCaps(HDC dc, int index);

// Copies scan lines of a device-independent bitmap onto `dc`; the number of scan lines
// copied, 0 on failure.
QX_WINCE_API int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height,
                                   int xSrc, int ySrc, UINT startScan, UINT scanLines,
                                   const void* bits, const BITMAPINFO* info, UINT colorUse);

// Fills `status` with the machine's memory figures.
QX_WINCE_API void GlobalMemoryStatus(MEMORYSTATUS* status);

}  // extern "C"

#endif  // QX_WINCE_WINDOWS_H
