// Paths of ground points laid onto the image: each polyline and ring projected to pixels
// and cut to a box a little larger than the image (and, in the 3D view, to the part in
// front of the camera), so that Cairo never sees coordinates far beyond the image.
#ifndef QX_HOST_PATH_CLIP_H
#define QX_HOST_PATH_CLIP_H

#include <cstddef>
#include <vector>

#include <cairo.h>

#include "Camera.h"

namespace QxHost {

// The point at `t` of the way from `a` to `b`.
template <class P>
P Lerp(const P& a, const P& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

class PathClip {
 public:
  // Pixels beyond each side of the image that drawing still covers: room for the widest
  // line and the halo of a label whose anchor lies just outside.
  static constexpr double kMargin = 64.0;

  // Adds a polyline of `n` ground points to the current path, cut where it leaves the
  // box or passes behind the camera.
  static void AppendPolyline(cairo_t* cr, const Camera& camera, const GroundPoint* g,
                             std::size_t n);
  // Adds one closed ring of `n` ground points, clipped to the box and the near limit.
  void AppendRing(cairo_t* cr, const Camera& camera, const GroundPoint* g, std::size_t n);

 private:
  // Scratch space, kept from one ring to the next.
  std::vector<GroundPoint> ground_;
  std::vector<GroundPoint> groundClipped_;
  std::vector<PixelPoint> pixels_;
  std::vector<PixelPoint> pixelsClipped_;
};

}  // namespace QxHost

#endif  // QX_HOST_PATH_CLIP_H
