// What one drawing or pick of a map image is asked to show: the view, the style, the
// files and areas it reads, the layers switched on and the application's overlay.
#ifndef QX_HOST_RENDER_REQUEST_H
#define QX_HOST_RENDER_REQUEST_H

#include "AreaTree.h"
#include "Camera.h"
#include "FileSet.h"
#include "MapData/XEL_Types.h"
#include "Style.h"

namespace QxHost {

// Bits of the drawing option of XelImageDrawMap.
constexpr unsigned kDrawNoLabels = 1;   // a quick drawing, for instance while panning
constexpr unsigned kDrawNoOverlay = 2;  // leave out the application's overlay

// The layers the application has switched on (SetDrawPoint, ...).
struct DrawSwitches {
  bool points = true;
  bool lines = true;
  bool areas = true;
  bool light = true;
  bool ada = true;
};

struct RenderRequest {
  const Camera* camera = nullptr;
  const Style* style = nullptr;
  FileSet* files = nullptr;
  AreaTree* areas = nullptr;  // null: no administrative areas
  DrawSwitches switches;
  int maxLabels = 0;
  unsigned option = 0;
  XEL_OVERLAY_CALLBACK overlay = nullptr;
  void* overlayParam = nullptr;
};

}  // namespace QxHost

#endif  // QX_HOST_RENDER_REQUEST_H
