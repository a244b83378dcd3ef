// Projecting and clipping the paths of a drawing.
#include "PathClip.h"

#include <algorithm>

namespace QxHost {
namespace {

struct Box {
  double x0, y0, x1, y1;
};

// An 800 x 600 image gives a box from (-64, -64) to (864, 664).
Box ClipBox(const Camera& camera) {
  return {-PathClip::kMargin, -PathClip::kMargin, camera.Width() + PathClip::kMargin,
          camera.Height() + PathClip::kMargin};
}

// Liang-Barsky: the stretch [t0, t1] of the segment a-b inside the box; false when none.
bool ClipSegment(const PixelPoint& a, const PixelPoint& b, const Box& box, double& t0,
                 double& t1) {
  t0 = 0.0;
  t1 = 1.0;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.x0, box.x1 - a.x, a.y - box.y0, box.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this side: it is either wholly beyond it or not limited by it,
    // and dividing by p would fail.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters across this side, which raises t0; a positive one
    // means it leaves, which lowers t1. From x -164 to 36 with the left side at -64, p is -200 and
    // q is -100, so t0 becomes 0.5.
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  return true;
}

// Sutherland-Hodgman against one half-plane: keeps the points where inside(p) >= 0.
template <class P, class F>
void ClipRing(const std::vector<P>& in, std::vector<P>& out, F inside) {
  // The output is emptied before the input is read, so the two must be different vectors.
  out.clear();
  const std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    const P& cur = in[i];
    // The first point's predecessor is the last one, so the closing edge is clipped too without
    // the ring repeating its first point.
    const P& prev = in[(i + n - 1) % n];
    const double dc = inside(cur);
    const double dp = inside(prev);
    if (dc >= 0.0) {
      // The signed distances give the crossing: dp = -2 and dc = 6 yield -2 / -8 = 0.25 of the way
      // from prev to cur.
      if (dp < 0.0) out.push_back(Lerp(prev, cur, dp / (dp - dc)));
      out.push_back(cur);
    } else if (dp >= 0.0) {
      out.push_back(Lerp(prev, cur, dp / (dp - dc)));
    }
  }
}

}  // namespace

void PathClip::AppendPolyline(cairo_t* cr, const Camera& camera, const GroundPoint* g,
                              std::size_t n) {
  const Box box = ClipBox(camera);
  if (n == 1) return;
  bool penDown = false;
  const bool is3D = camera.Is3D();
  // Slightly more than the near depth, so that rounding does not leave a cut point short of the
  // limit.
  const double nearDepth = camera.NearDepth() * 1.0001;
  PixelPoint last{0, 0};
  for (std::size_t i = 1; i < n; ++i) {
    GroundPoint a = g[i - 1];
    GroundPoint b = g[i];
    bool cutStart = false;
    bool cutEnd = false;
    // The near cut is made on the ground, before projection. With a limit of 10 and depths 4 and
    // 16, the start moves to (10 - 4) / 12 = 0.5 of the segment.
    if (is3D) {
      const double da = camera.Depth(a);
      const double db = camera.Depth(b);
      if (da < nearDepth && db < nearDepth) {
        penDown = false;
        continue;
      }
      if (da < nearDepth) {
        a = Lerp(a, b, (nearDepth - da) / (db - da));
        cutStart = true;
      } else if (db < nearDepth) {
        b = Lerp(a, b, (nearDepth - da) / (db - da));
        cutEnd = true;
      }
    }
    PixelPoint pa;
    PixelPoint pb;
    if (!camera.GroundToPixel(a, pa) || !camera.GroundToPixel(b, pb)) {
      penDown = false;
      continue;
    }
    double t0 = 0.0;
    double t1 = 1.0;
    if (!ClipSegment(pa, pb, box, t0, t1)) {
      penDown = false;
      continue;
    }
    const PixelPoint qa = t0 > 0.0 ? Lerp(pa, pb, t0) : pa;
    const PixelPoint qb = t1 < 1.0 ? Lerp(pa, pb, t1) : pb;
    // A segment continues the current subpath only if it starts exactly where the last one ended
    // and neither was cut there. This keeps joins and dashes running through the bends, while a
    // gap outside the box is not bridged by a line.
    if (!penDown || cutStart || t0 > 0.0 || qa.x != last.x || qa.y != last.y) {
      cairo_move_to(cr, qa.x, qa.y);
    }
    cairo_line_to(cr, qb.x, qb.y);
    last = qb;
    penDown = !(cutEnd || t1 < 1.0);
  }
}

// Unlike a polyline, a ring stays closed when cut: the near limit is applied on the ground first,
// then the four sides of the box in pixels.
void PathClip::AppendRing(cairo_t* cr, const Camera& camera, const GroundPoint* g,
                          std::size_t n) {
  std::vector<GroundPoint>& groundTmp = ground_;
  std::vector<PixelPoint>& pixels = pixels_;
  std::vector<PixelPoint>& tmp = pixelsClipped_;
  if (n < 3) return;
  const GroundPoint* ring = g;
  std::size_t count = n;
  if (camera.Is3D()) {
    groundTmp.assign(g, g + n);
    std::vector<GroundPoint>& clipped = groundClipped_;
    const double nearDepth = camera.NearDepth() * 1.0001;
    ClipRing(groundTmp, clipped, [&](const GroundPoint& p) { return camera.Depth(p) - nearDepth; });
    groundTmp.swap(clipped);
    ring = groundTmp.data();
    count = groundTmp.size();
    if (count < 3) return;
  }
  pixels.resize(count);
  bool outside = false;
  const Box box = ClipBox(camera);
  for (std::size_t i = 0; i < count; ++i) {
    // Cairo is called only after all points are projected, so giving up here leaves the current
    // path as it was.
    if (!camera.GroundToPixel(ring[i], pixels[i])) return;
    const PixelPoint& p = pixels[i];
    if (p.x < box.x0 || p.x > box.x1 || p.y < box.y0 || p.y > box.y1) outside = true;
  }
  // Each pass reads what the previous one wrote, and the even number of passes brings the result
  // back into `pixels`. A clipped ring runs along the box's sides, which the margin keeps outside
  // the image, so an outline stroked there stays out of view unless very wide.
  if (outside) {
    ClipRing(pixels, tmp, [&](const PixelPoint& p) { return p.x - box.x0; });
    ClipRing(tmp, pixels, [&](const PixelPoint& p) { return box.x1 - p.x; });
    ClipRing(pixels, tmp, [&](const PixelPoint& p) { return p.y - box.y0; });
    ClipRing(tmp, pixels, [&](const PixelPoint& p) { return box.y1 - p.y; });
    // A ring wholly beyond one side ends up with no points, and pixels[0] below needs at least
    // one.
    if (pixels.size() < 3) return;
  }
  cairo_move_to(cr, pixels[0].x, pixels[0].y);
  for (std::size_t i = 1; i < pixels.size(); ++i) cairo_line_to(cr, pixels[i].x, pixels[i].y);
  cairo_close_path(cr);
}

}  // namespace QxHost
