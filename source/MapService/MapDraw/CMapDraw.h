// The drawing object: owns the engine's map image, keeps the view state that the
// library manages itself (screen offset, size, 3D flag, configuration id, redraw flag,
// draw levels) and copies the image onto device contexts.
#ifndef QX_MAPDATA_MAPSERVICE_MAPDRAW_CMAPDRAW_H
#define QX_MAPDATA_MAPSERVICE_MAPDRAW_CMAPDRAW_H

#include <windows.h>

#include "MapData/XEL_Types.h"

namespace Velmor {

// Operations that do not say they test for the image hand it to the engine as it is;
// they are meant for an object whose Create succeeded. Screen coordinates are image
// coordinates plus the screen offset.
class CMapDraw {
 public:
  CMapDraw();
  virtual ~CMapDraw();

  // Lifecycle and configuration.

  // Creates the image for `dc` on the reader and area object, configures it from the
  // configuration file and loads the draw levels, logging time and memory used; 1 on
  // success, 0 on failure with no image left.
  int Create(HDC dc, XEL_READER reader, XEL_ROAM roam, const char* cfgFile, const char* cfgArg);
  // Replaces the image with a new, unconfigured one for `dc`; 1 on success, 0 on
  // failure with no image left.
  int CreateImage(HDC dc, XEL_READER reader, XEL_ROAM roam);
  // Configures the image and asks for a redraw; the engine's result (0 is failure).
  int ConfigImage(const char* cfgFile, const char* cfgArg);
  // Replaces the copy of the engine's draw levels; 1 on success, 0 when the engine's
  // table is missing or has not 1 to 20 levels (the old copy stays) or cannot be copied
  // (no copy is left).
  int LoadDrawSwitches();
  // Releases the image and the draw-level copy and asks for a redraw.
  void Destroy();
  // Reconfigures image and area object for a new configuration id and reloads the draw
  // levels; does nothing for the current id, only records the id for a null file.
  void SwitchConfig(int id, const char* cfgFile, const char* cfgArg);

  // View state. Each operation that changes the picture asks for a redraw, whatever the
  // engine answers.

  // Sets screen offset and size; the engine's result.
  int SetSize(unsigned short width, unsigned short height, int x, int y);
  // Sets offset (left, top) and size (right - left, bottom - top, each cut to 16 bits);
  // the engine's result.
  int SetSize(const RECT& rc);
  // Sets offset and size, letting the engine adjust the view; the engine's result.
  int AdjustSize(unsigned short width, unsigned short height, int x, int y);
  // Sets the screen offset only; 1.
  int SetOffset(int x, int y);
  // Places the geographic position at the screen point; the engine's result.
  int SetPosition(const POINT& pt, const tagLonLat& ll);
  // Centres the view; the engine's result.
  int SetCenter(double lon, double lat);
  // Centres the view; the engine's result.
  int SetCenter(const tagLonLat& ll);
  // Reads the centre; 0 without an image, else 1 (the engine's answer is not used).
  int GetCenter(double& lon, double& lat);
  // Reads the centre; 0 without an image, else 1 (the engine's answer is not used).
  int GetCenter(tagLonLat& ll);
  // Hands the scale to the engine; returns nothing.
  void SetScale(double scale);
  // The engine's scale; -1.0 without an image.
  double GetScale();
  // Hands the rotation to the engine; returns nothing.
  void SetRotation(double angle);
  // The engine's rotation; -1.0 without an image.
  double GetRotation();
  // Moves the centre by screen pixels; the engine's result.
  int AdjustCenter(int dx, int dy);
  // Scales the view by the factor; returns nothing.
  void AdjustScale(double factor);
  // Turns the view by the angle; returns nothing.
  void AdjustRotation(double angle);
  // Lets the engine centre the map; no redraw is asked for.
  void CenterMap();
  // Fits the view to a feature; the engine's result.
  int RescaleAndTranslateToFit(_XEL_FEATURE_ID* id, int a, double b, int c);
  // Fits the view to a box; the engine's result.
  int RescaleAndTranslateToFit(double a, double b, double c, double d, double e, int f);
  // Fits the view to an administrative area; the engine's result.
  int RescaleAndTranslateToFit(unsigned long a, int b, int c);
  // Records the 3D flag; 0 also resets eye position and perspective.
  void Set3DMode(int on);
  // The 3D flag last set; 0 is the flat view.
  int Get3DMode();
  // The configuration id last recorded by SwitchConfig; -1 before the first one.
  int GetConfigId();
  // The view size last set.
  void GetSize(int& width, int& height);
  // The image handle; null when there is none.
  XEL_IMAGE GetImage();
  // Asks for a redraw.
  void SetDirty();
  // 1 while the image does not show the current view, else 0.
  int IsDirty();

  // Image settings, handed to the engine unchanged.

  // Returns nothing.
  void SetMaxSize(unsigned short a, unsigned short b);
  // The engine's result.
  unsigned short SetMaxLabelNum(unsigned short n);
  // The engine's result.
  int SetDrawPoint(int on);
  // The engine's result.
  int SetDrawLine(int on);
  // The engine's result.
  int SetDrawArea(int on);
  // The engine's result.
  int SetDrawLight(int on);
  // The engine's result.
  int SetDrawAda(int on);
  // Returns nothing; asks for a redraw.
  void SetPageCode(unsigned long code);
  // Returns nothing; the picture changes only with the 3D view on.
  void SetEyePosition(long x, long y, long z);
  // The engine's result.
  int GetEyePosition(long& x, long& y, long& z);
  // Returns nothing.
  void SetPerspective(double a, long b, long c);
  // The engine's result.
  int GetPerspective(double& a, long& b, long& c);

  // Drawing.

  // Draws the image if the view changed since the last drawing.
  void DrawMap(unsigned short option);
  // Draws the image if the view changed, then copies width x height pixels of it onto
  // `dc` at (x, y); a negative width or height means the view's, and both are cut to
  // the bitmap. 1, or 0 for a null dc (nothing drawn) or when the engine gives no
  // bitmap.
  int DrawToDC(HDC dc, int x, int y, int width, int height, unsigned short option);
  // Copies the whole image as last drawn onto `dc` at (x, y); 1, or 0 for a null dc or
  // when the engine gives no bitmap.
  int CopyToDC(HDC dc, int x, int y);
  // The engine's bitmap header and bits; the engine's result (0 is failure).
  int GetMap(const BITMAPINFO*& info, void*& bits);
  // The engine's result.
  int Polyline(tagLonLat* points, int a, int b, unsigned long c, int d);
  // The engine's result.
  int Polygon(tagLonLat* points, int a, int b, unsigned long c, unsigned long d);

  // Conversions and draw levels.

  // Geographic to screen; 1, or 0 without an image or when the engine fails.
  int LL2XY(const tagLonLat& ll, POINT& pt);
  // Screen to geographic; 0 without an image, else the engine's result.
  int XY2LL(const POINT& pt, tagLonLat& ll);
  // Converts the first min(count, capacity) positions into pts; 1, or 0 for null
  // arrays, a count or capacity of 0, or at the first failing point.
  int LL2XY(const tagLonLat* lls, int count, POINT*& pts, unsigned short capacity);
  // Converts the first min(count, capacity) screen points into lls; 1, or 0 for null
  // arrays, a count or capacity of 0, or at the first failing point.
  int XY2LL(const POINT* pts, int count, tagLonLat*& lls, unsigned short capacity);
  // Features nearest to the screen point; the engine's result.
  int Nearest(const POINT& pt, unsigned short a, _XEL_FEATURE_ID* ids, unsigned short b);
  // The first (most detailed) level whose scale is at least `scale`, else the last
  // level; -1 without draw levels.
  int GetLevelByScale(double scale);
  // The scale of the level, the level taken into 0 to last; -1.0 without draw levels.
  double GetScaleByLevel(int level);

 private:
  // Not copyable: declared and never defined.
  CMapDraw(const CMapDraw&);
  CMapDraw& operator=(const CMapDraw&);
  int m_offsetX;  // screen column of the image's left edge
  int m_offsetY;  // screen row of the image's top edge
  int m_width;    // view size last set, the default size of DrawToDC
  int m_height;
  int m_3DMode;
  int m_configId;
  int m_dirty;  // non-zero while the image does not show the current view
  XEL_IMAGE m_image;
  int m_imageBorrowed;  // 0: this object created the image and destroys it
  tagDrawSwicth* m_drawSwitches;  // own copy of the engine's draw levels, or null
  int m_drawSwitchCount;
};

}  // namespace Velmor

#endif  // QX_MAPDATA_MAPSERVICE_MAPDRAW_CMAPDRAW_H
