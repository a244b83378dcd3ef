// The map service: the application's interface to map rendering. One process-wide
// service, obtained from CMapCreate::GetMapService, creates the map image for a device
// context, keeps the view, draws and copies the map, converts coordinates and draws
// the application's overlay.
#ifndef QX_MAPDATA_MAPSERVICE_CMAPSERVICE_H
#define QX_MAPDATA_MAPSERVICE_CMAPSERVICE_H

#include <windows.h>

#include "MapData/XEL_Types.h"
#include "MapService/CMapOverlay.h"
#include "QX_Export.h"

namespace Velmor {

// Applications call through the virtual table, so the order of the declarations below
// is part of the binary interface. Results: 1 for success and 0 for failure unless a
// note says otherwise. Call Create first; operations other than those that say so are
// not to be called without an image. Screen coordinates are those of the application's
// device context: image coordinates plus the screen offset.
class QX_MAPDATA_API CMapService {
 public:
  CMapService();
  CMapService(const CMapService&);
  CMapService& operator=(const CMapService&);
  virtual ~CMapService();

  // The engine's map image; null before a successful Create.
  virtual XEL_IMAGE GetImage() = 0;
  // Creates the map image for `dc` on the reader and area object of the map data
  // center of type 1, configured from `cfgFile` and `cfgArg`; 1 on success, 0 on failure
  // (no image then; Create may be called again).
  virtual int Create(const char* cfgFile, const char* cfgArg, HDC dc) = 0;
  // Draws the map image if the view changed since it was last drawn.
  virtual void DrawMap(unsigned short option) = 0;
  // Draws the map if the view changed, then copies width x height pixels of it onto
  // `dc` at (x, y); a negative size means the view's, and the size is cut to the image.
  // 0 for a null dc or when the engine gives no bitmap.
  virtual int DrawToDC(HDC dc, int x, int y, int width, int height, unsigned short option) = 0;
  // Copies the whole image as last drawn onto `dc` at (x, y); 0 for a null dc or when
  // the engine gives no bitmap.
  virtual int CopyToDC(HDC dc, int x, int y) = 0;
  // Draws a line into the image; 1 when the engine drew it.
  virtual int Polyline(tagLonLat* points, int a, int b, unsigned long c, int d) = 0;
  // Draws a polygon into the image; 1 when the engine drew it.
  virtual int Polygon(tagLonLat* points, int a, int b, unsigned long c, unsigned long d) = 0;
  // Sets the screen offset to (left, top) and the view size to the rectangle's, each
  // side cut to 16 bits; 1 when the engine took the size.
  virtual int SetSize(const RECT& rc) = 0;
  // Sets the screen offset to (x, y) and the view size; 1 when the engine took the size.
  virtual int SetSize(unsigned short width, unsigned short height, int x, int y) = 0;
  // Like SetSize, letting the engine adjust the view; 1 when the engine took the size.
  virtual int AdjustSize(unsigned short width, unsigned short height, int x, int y) = 0;
  // Sets the engine's maximum image size, both values cut to 16 bits.
  virtual void SetMaxSize(int a, int b) = 0;
  // Sets the maximum number of labels, cut to 16 bits; the engine's result.
  virtual unsigned short SetMaxLabelNum(int n) = 0;
  // Sets the screen offset only; always 1.
  virtual int SetOffset(int x, int y) = 0;
  // Centres the view on the position; 1 when the engine took it.
  virtual int SetCenter(const tagLonLat& ll) = 0;
  // Centres the view on the position; 1 when the engine took it.
  virtual int SetCenter(double lon, double lat) = 0;
  // The centre of the view; 0 without an image.
  virtual int GetCenter(tagLonLat& ll) = 0;
  // The centre of the view; 0 without an image.
  virtual int GetCenter(double& lon, double& lat) = 0;
  // Places the geographic position at the screen point; 1 when the engine took it.
  virtual int SetPosition(const POINT& pt, const tagLonLat& ll) = 0;
  // Sets the scale of the view.
  virtual void SetScale(double scale) = 0;
  // The scale of the view; -1.0 without an image.
  virtual double GetScale() = 0;
  // Sets the rotation of the view.
  virtual void SetRotation(double angle) = 0;
  // The rotation of the view; -1.0 without an image.
  virtual double GetRotation() = 0;
  // Lets the engine centre the map.
  virtual void CenterMap() = 0;
  // Moves the centre by screen pixels; 1 when the engine moved it.
  virtual int AdjustCenter(int dx, int dy) = 0;
  // Scales the view by the factor.
  virtual void AdjustScale(double factor) = 0;
  // Turns the view by the angle.
  virtual void AdjustRotation(double angle) = 0;
  // Converts the first count positions, at most capacity, into screen points in pts;
  // 0 for null arrays, a count or capacity of 0, or at the first position that fails.
  virtual int LL2XY(const tagLonLat* lls, int count, POINT*& pts, unsigned short capacity) = 0;
  // Converts a position into a screen point; 0 without an image or when it fails.
  virtual int LL2XY(const tagLonLat& ll, POINT& pt) = 0;
  // Converts the first count screen points, at most capacity, into positions in lls;
  // 0 for null arrays, a count or capacity of 0, or at the first point that fails.
  virtual int XY2LL(const POINT* pts, int count, tagLonLat*& lls, unsigned short capacity) = 0;
  // Converts a screen point into a position; 0 without an image or when it fails.
  virtual int XY2LL(const POINT& pt, tagLonLat& ll) = 0;
  // Finds the features nearest to the screen point; the engine's result.
  virtual int Nearest(const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids,
                      unsigned short b) = 0;
  // Fits the view to an administrative area; 1 when the engine fitted it.
  virtual int RescaleAndTranslateToFit(unsigned long a, int b, int c) = 0;
  // Fits the view to a box; 1 when the engine fitted it.
  virtual int RescaleAndTranslateToFit(double a, double b, double c, double d, double e,
                                       unsigned char flag) = 0;
  // Fits the view to a feature; 1 when the engine fitted it.
  virtual int RescaleAndTranslateToFit(_XEL_FEATURE_ID* id, int a, double b,
                                       unsigned char flag) = 0;
  // The geographic bound of the view: the smallest longitude and latitude over the four
  // corners of the view in first, the largest in second.
  virtual void GetViewBound(tagLonLat& first, tagLonLat& second) = 0;
  // The view size last set.
  virtual void GetSize(int& width, int& height) = 0;
  // Turns the 3D view on (non-zero) or off; off resets eye position and perspective.
  virtual void Set3DMode(int on) = 0;
  // The 3D flag last set; 0 is the flat view.
  virtual int Get3DMode() = 0;
  // The configuration id last switched to; -1 before the first switch.
  virtual int GetConfigId() = 0;
  // Switches to the configuration `id` and puts rotation, scale and centre back as they
  // were; the result says whether the centre could be set again.
  virtual int SwitchConfig(int id, const char* cfgFile, const char* cfgArg) = 0;
  // Makes the next drawing redraw the map.
  virtual void SetDirty() = 0;
  // 1 while the image does not show the current view.
  virtual int IsDirty() = 0;
  // Turns the drawing of points on or off; 1 when the engine took it.
  virtual int SetDrawPoint(int on) = 0;
  // Turns the drawing of lines on or off; 1 when the engine took it.
  virtual int SetDrawLine(int on) = 0;
  // Turns the drawing of areas on or off; 1 when the engine took it.
  virtual int SetDrawArea(int on) = 0;
  // Turns the drawing of lights on or off; 1 when the engine took it.
  virtual int SetDrawLight(int on) = 0;
  // Turns the drawing of administrative areas on or off; 1 when the engine took it.
  virtual int SetDrawAda(int on) = 0;
  // Sets the engine's page code.
  virtual void SetPageCode(unsigned long code) = 0;
  // Sets the eye position of the 3D view.
  virtual void SetEyePosition(long x, long y, long z) = 0;
  // The eye position of the 3D view; 1 when the engine gave it.
  virtual int GetEyePosition(long& x, long& y, long& z) = 0;
  // Sets the perspective of the 3D view.
  virtual void SetPerspective(double a, long b, long c) = 0;
  // The perspective of the 3D view; the engine's result.
  virtual int GetPerspective(double& a, long& b, long& c) = 0;
  // The bitmap header and pixels of the image; 1 when the engine gave them.
  virtual int GetMap(const BITMAPINFO*& info, void*& bits) = 0;
  // The most detailed draw level whose scale is at least `scale`, else the coarsest;
  // -1 without draw levels.
  virtual int GetLevelByScale(double scale) = 0;
  // The scale of the draw level, the level taken into the range of levels; -1.0
  // without draw levels.
  virtual double GetScaleByLevel(int level) = 0;
  // Sets the overlay drawn over the map of the current image, or none for null; call
  // it again after each Create.
  virtual void SetOverlay(CMapOverlay* overlay) = 0;
};

}  // namespace Velmor

#endif  // QX_MAPDATA_MAPSERVICE_CMAPSERVICE_H
