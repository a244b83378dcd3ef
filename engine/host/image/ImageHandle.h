// The structure behind an XEL_IMAGE handle: the pixels, the view, the configured style,
// the layer switches and the renderer of one map image.
#ifndef QX_HOST_IMAGE_HANDLE_H
#define QX_HOST_IMAGE_HANDLE_H

#include "Camera.h"
#include "HostHandles.h"
#include "MapData/XEL_Types.h"
#include "Renderer.h"
#include "Style.h"
#include "Surface.h"

struct XEL_IMAGE_tag {
  // The default largest image, and labels at most, until the application sets its own.
  static constexpr int kDefaultMaxSize = 4096;
  static constexpr int kDefaultMaxLabels = 256;
  static constexpr int kInitialWidth = 320;
  static constexpr int kInitialHeight = 240;

  XEL_READER reader = nullptr;
  XEL_ROAM roam = nullptr;
  int bitsPerPixel = 32;
  QxHost::Surface surface;
  QxHost::Camera camera;
  QxHost::Style style = QxHost::Style::Default();
  QxHost::Renderer renderer;
  QxHost::DrawSwitches switches;
  int maxLabels = kDefaultMaxLabels;
  int maxWidth = kDefaultMaxSize;
  int maxHeight = kDefaultMaxSize;
  unsigned long pageCode = 0;
  XEL_OVERLAY_CALLBACK overlay = nullptr;
  void* overlayParam = nullptr;

  QxHost::RenderRequest Request(unsigned option) {
    QxHost::RenderRequest request;
    request.camera = &camera;
    request.style = &style;
    request.files = reader != nullptr && reader->files != nullptr ? &reader->files->set : nullptr;
    request.areas = roam != nullptr ? &roam->areas : nullptr;
    request.switches = switches;
    request.maxLabels = maxLabels;
    request.option = option;
    request.overlay = overlay;
    request.overlayParam = overlayParam;
    return request;
  }
};

#endif  // QX_HOST_IMAGE_HANDLE_H
