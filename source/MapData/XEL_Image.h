// The engine library XEL_Image: the map image, its view, drawing and conversions.
#ifndef QX_MAPDATA_XEL_IMAGE_H
#define QX_MAPDATA_XEL_IMAGE_H

#include "MapData/XEL_Types.h"

// A new map image on a feature reader for a device of the given colour depth; null on
// failure.
XEL_IMAGE XelImageCreate(XEL_READER reader, unsigned short bitsPerPixel, int option);
void XelImageDestroy(XEL_IMAGE image);
// Prepares the image for a device context; 0 means failure.
int XelImageInit(XEL_IMAGE image, void* dc);
void XelImageSetRoam(XEL_IMAGE image, XEL_ROAM roam);
XEL_ROAM XelImageRoam(XEL_IMAGE image);
// The number of draw levels; sets `table` to the engine's own table.
int XelImageGetDrawSwitch(XEL_IMAGE image, tagDrawSwicth*& table);
void XelImageDrawMap(XEL_IMAGE image, unsigned short option);
// The bitmap header and pixel bits of the image; 0 means failure.
int XelImageGetMap(XEL_IMAGE image, const BITMAPINFO*& info, void*& bits);
// Conversions in image coordinates; 0 means failure.
int XelImageLL2XY(XEL_IMAGE image, const tagLonLat& ll, POINT& pt);
int XelImageXY2LL(XEL_IMAGE image, const POINT& pt, tagLonLat& ll);

int XelImageSetSize(XEL_IMAGE image, unsigned short width, unsigned short height);
int XelImageAdjustSize(XEL_IMAGE image, unsigned short width, unsigned short height);
int XelImageSetPosition(XEL_IMAGE image, const POINT& pt, const tagLonLat& ll);
int XelImageSetCenter(XEL_IMAGE image, double lon, double lat);
int XelImageGetCenter(XEL_IMAGE image, double& lon, double& lat);
void XelImageSetScale(XEL_IMAGE image, double scale);
double XelImageGetScale(XEL_IMAGE image);
void XelImageSetRotation(XEL_IMAGE image, double angle);
double XelImageGetRotation(XEL_IMAGE image);
int XelImageAdjustCenter(XEL_IMAGE image, int dx, int dy);
void XelImageAdjustScale(XEL_IMAGE image, double factor);
void XelImageAdjustRotation(XEL_IMAGE image, double angle);
void XelImageCenterMap(XEL_IMAGE image);
int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, _XEL_FEATURE_ID* id, int a, double b,
                                     int c);
int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, double a, double b, double c, double d,
                                     double e, int f);
int XelImageRescaleAndTranslateToFit(XEL_IMAGE image, unsigned long a, int b, int c);

void XelImageSetMaxSize(XEL_IMAGE image, unsigned short a, unsigned short b);
unsigned short XelImageSetMaxLabelNum(XEL_IMAGE image, unsigned short n);
int XelImageSetDrawPoint(XEL_IMAGE image, int on);
int XelImageSetDrawLine(XEL_IMAGE image, int on);
int XelImageSetDrawArea(XEL_IMAGE image, int on);
int XelImageSetDrawLight(XEL_IMAGE image, int on);
int XelImageSetDrawAda(XEL_IMAGE image, int on);
void XelImageSetPageCode(XEL_IMAGE image, unsigned long code);
void XelImageSetEyePosition(XEL_IMAGE image, long x, long y, long z);
int XelImageGetEyePosition(XEL_IMAGE image, long& x, long& y, long& z);
void XelImageSetPerspective(XEL_IMAGE image, double a, long b, long c);
int XelImageGetPerspective(XEL_IMAGE image, double& a, long& b, long& c);

int XelImagePolyline(XEL_IMAGE image, tagLonLat* points, int a, int b, unsigned long c, int d);
int XelImagePolygon(XEL_IMAGE image, tagLonLat* points, int a, int b, unsigned long c,
                    unsigned long d);
int XelImageNearest(XEL_IMAGE image, const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids,
                    unsigned short b);
// From now on the engine calls `callback` with its surface and `param` whenever it draws
// the overlay of this image.
void XelImageSetExternalDrawOverlay(XEL_IMAGE image, XEL_OVERLAY_CALLBACK callback,
                                    void* param);

#endif  // QX_MAPDATA_XEL_IMAGE_H
