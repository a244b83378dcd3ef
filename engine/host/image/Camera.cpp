// The view's projection: a local equirectangular projection about the view centre (true
// metres per pixel at the centre), turned by the rotation, optionally seen through a
// pinhole camera standing over the ground plane.
#include "Camera.h"

#include <algorithm>
#include <cmath>

#include "Geodesy.h"

namespace QxHost {
namespace {

constexpr double kPi = Geodesy::kPi;
constexpr double kMetresPerDegree = Geodesy::kMetresPerDegree;
constexpr double kMaxCenterLat = 85.0;
// The 3D camera draws no ground nearer than this share of the eye's distance, and by
// default none farther than the multiple below.
constexpr double kNearShare = 0.02;
constexpr double kDefaultFarMultiple = 8.0;
constexpr double kMaxFov = 150.0;

double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

Camera::Camera() { Update(); }

void Camera::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  Update();
}

bool Camera::SetCenter(double lon, double lat) {
  if (!std::isfinite(lon) || !std::isfinite(lat) || lon < -180.0 || lon > 180.0 ||
      lat < -90.0 || lat > 90.0) {
    return false;
  }
  centerLon_ = lon;
  centerLat_ = std::max(-kMaxCenterLat, std::min(kMaxCenterLat, lat));
  Update();
  return true;
}

bool Camera::SetScale(double scale) {
  if (!(scale > 0.0)) return false;  // also NaN
  scale_ = std::max(kMinScale, std::min(kMaxScale, scale));
  Update();
  return true;
}

void Camera::SetRotation(double degrees) {
  if (!std::isfinite(degrees)) return;
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  if (r >= 360.0) r = 0.0;
  rotation_ = r;
  Update();
}

void Camera::SetEye(long x, long y, long z) {
  eyeIn_[0] = x;
  eyeIn_[1] = y;
  eyeIn_[2] = z;
  Update();
}

void Camera::GetEye(long& x, long& y, long& z) const {
  x = eyeIn_[0];
  y = eyeIn_[1];
  z = eyeIn_[2];
}

void Camera::SetPerspective(double fov, long far, long row) {
  fovIn_ = std::isfinite(fov) ? fov : 0.0;
  farIn_ = far;
  rowIn_ = row;
  Update();
}

void Camera::GetPerspective(double& fov, long& far, long& row) const {
  fov = fovIn_;
  far = farIn_;
  row = rowIn_;
}

void Camera::Update() {
  fixedLon_ = centerLon_ * 1e7;
  fixedLat_ = centerLat_ * 1e7;
  const double pxPerDegree = kMetresPerDegree / scale_;
  kx_ = pxPerDegree * std::cos(centerLat_ * kPi / 180.0) / 1e7;
  ky_ = pxPerDegree / 1e7;
  cos_ = std::cos(rotation_ * kPi / 180.0);
  sin_ = std::sin(rotation_ * kPi / 180.0);

  is3D_ = eyeIn_[2] > 0 && fovIn_ > 0.0 && fovIn_ <= kMaxFov && width_ > 0 && height_ > 0;
  groundTop_ = 0.0;
  if (!is3D_) return;
  eye_[0] = static_cast<double>(eyeIn_[0]);
  eye_[1] = static_cast<double>(eyeIn_[1]);
  eye_[2] = static_cast<double>(eyeIn_[2]);
  const double distance = std::sqrt(Dot3(eye_, eye_));
  for (int i = 0; i < 3; ++i) forward_[i] = -eye_[i] / distance;
  // The right vector lies in the ground plane, so rows of the image stay level.
  const double rx = -forward_[1];
  const double ry = forward_[0];
  const double rn = std::sqrt(rx * rx + ry * ry);
  if (rn < 1e-9) {
    right_[0] = 1.0;
    right_[1] = 0.0;
  } else {
    right_[0] = rx / rn;
    right_[1] = ry / rn;
  }
  right_[2] = 0.0;
  down_[0] = right_[1] * forward_[2] - right_[2] * forward_[1];
  down_[1] = right_[2] * forward_[0] - right_[0] * forward_[2];
  down_[2] = right_[0] * forward_[1] - right_[1] * forward_[0];
  focal_ = (height_ / 2.0) / std::tan(fovIn_ * kPi / 360.0);
  cx_ = width_ / 2.0;
  cy_ = (rowIn_ > 0 && rowIn_ < 100) ? height_ * static_cast<double>(rowIn_) / 100.0
                                     : height_ / 2.0;
  near_ = kNearShare * distance;
  far_ = farIn_ > 0 ? static_cast<double>(farIn_) : kDefaultFarMultiple * distance;
  far_ = std::max(far_, 2.0 * near_);

  // Ground at the far limit lies on one image row, since the right vector is level.
  const double hn = std::sqrt(forward_[0] * forward_[0] + forward_[1] * forward_[1]);
  if (hn < 1e-9) {
    groundTop_ = far_ >= eye_[2] ? 0.0 : static_cast<double>(height_);
    return;
  }
  const double hx = forward_[0] / hn;
  const double hy = forward_[1] / hn;
  const double s = (far_ + eye_[2] * forward_[2]) / hn;
  if (s <= 0.0) {
    groundTop_ = height_;
    return;
  }
  const double v[3] = {hx * s, hy * s, -eye_[2]};
  const double row = cy_ + focal_ * Dot3(v, down_) / far_;
  groundTop_ = std::max(0.0, std::min(static_cast<double>(height_), row));
}

GroundPoint Camera::ToGround(double lon, double lat) const {
  // A longitude on the globe is counted from the centre's the short way round; one off
  // it (which Unproject gives for a pixel more than half a turn from the centre) as it is.
  const double d = std::fabs(lon) <= 180.0 ? Geodesy::WrapLon(lon - centerLon_) : lon - centerLon_;
  const double u = d * 1e7 * kx_;
  const double v = (fixedLat_ - lat * 1e7) * ky_;
  return {u * cos_ + v * sin_, -u * sin_ + v * cos_};
}

void Camera::FromGround(const GroundPoint& g, double& lon, double& lat) const {
  FromGroundUnwrapped(g, lon, lat);
  // Within half a turn of the centre, a position across ±180 is one on the globe.
  if (std::fabs(lon - centerLon_) < 180.0) lon = Geodesy::WrapLon(lon);
}

void Camera::FromGroundUnwrapped(const GroundPoint& g, double& lon, double& lat) const {
  const double u = g.x * cos_ - g.y * sin_;
  const double v = g.x * sin_ + g.y * cos_;
  lon = (fixedLon_ + u / kx_) / 1e7;
  lat = (fixedLat_ - v / ky_) / 1e7;
}

bool Camera::GroundToPixel(const GroundPoint& g, PixelPoint& p) const {
  if (!is3D_) {
    p.x = g.x + width_ / 2.0;
    p.y = g.y + height_ / 2.0;
    return true;
  }
  const double v[3] = {g.x - eye_[0], g.y - eye_[1], -eye_[2]};
  const double depth = Dot3(v, forward_);
  if (depth < near_) return false;
  p.x = cx_ + focal_ * Dot3(v, right_) / depth;
  p.y = cy_ + focal_ * Dot3(v, down_) / depth;
  return true;
}

bool Camera::PixelToGround(const PixelPoint& p, GroundPoint& g) const {
  if (!is3D_) {
    g.x = p.x - width_ / 2.0;
    g.y = p.y - height_ / 2.0;
    return true;
  }
  const double a = (p.x - cx_) / focal_;
  const double b = (p.y - cy_) / focal_;
  double dir[3];
  for (int i = 0; i < 3; ++i) dir[i] = forward_[i] + a * right_[i] + b * down_[i];
  if (dir[2] >= -1e-12) return false;  // at or above the horizon
  const double t = -eye_[2] / dir[2];  // also the depth, since dir . forward is 1
  if (t > far_ * (1.0 + 1e-9)) return false;
  g.x = eye_[0] + t * dir[0];
  g.y = eye_[1] + t * dir[1];
  return true;
}

bool Camera::Project(double lon, double lat, PixelPoint& p) const {
  if (!std::isfinite(lon) || !std::isfinite(lat)) return false;
  const GroundPoint g = ToGround(lon, lat);
  if (!is3D_) return GroundToPixel(g, p);
  // A conversion takes every position in front of the eye up to the far limit, as
  // Unproject gives them; the near limit only keeps the drawing's coordinates in range.
  const double v[3] = {g.x - eye_[0], g.y - eye_[1], -eye_[2]};
  const double depth = Dot3(v, forward_);
  if (!(depth > 0.0) || depth > far_ * (1.0 + 1e-9)) return false;
  p.x = cx_ + focal_ * Dot3(v, right_) / depth;
  p.y = cy_ + focal_ * Dot3(v, down_) / depth;
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool Camera::Unproject(const PixelPoint& p, double& lon, double& lat) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  GroundPoint g;
  if (!PixelToGround(p, g)) return false;
  FromGround(g, lon, lat);
  return std::isfinite(lon) && std::isfinite(lat);
}

bool Camera::GeoBounds(double& minLon, double& minLat, double& maxLon, double& maxLat) const {
  const double top = is3D_ ? groundTop_ + 0.01 : 0.0;
  if (top >= height_) return false;
  const PixelPoint corners[4] = {{0.0, top},
                                 {static_cast<double>(width_), top},
                                 {0.0, static_cast<double>(height_)},
                                 {static_cast<double>(width_), static_cast<double>(height_)}};
  bool any = false;
  for (const PixelPoint& c : corners) {
    GroundPoint g;
    if (!PixelToGround(c, g)) continue;
    double lon = 0.0;
    double lat = 0.0;
    FromGroundUnwrapped(g, lon, lat);
    if (!any) {
      minLon = maxLon = lon;
      minLat = maxLat = lat;
      any = true;
    } else {
      minLon = std::min(minLon, lon);
      maxLon = std::max(maxLon, lon);
      minLat = std::min(minLat, lat);
      maxLat = std::max(maxLat, lat);
    }
  }
  return any;
}

}  // namespace QxHost
