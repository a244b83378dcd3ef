// The view of a map image: size, centre, scale and rotation of the flat map, and the
// optional 3D camera looking at the centre. Converts between geographic positions, the
// flat map's ground plane and image pixels, both ways.
#ifndef QX_HOST_CAMERA_H
#define QX_HOST_CAMERA_H

namespace QxHost {

// A position in continuous image coordinates: pixel (i, j) covers [i, i + 1) x [j, j + 1).
struct PixelPoint {
  double x;
  double y;
};

// The point of the ground plane: flat-view pixels relative to the view centre, x to the
// right, y down the image, after rotation.
struct GroundPoint {
  double x;
  double y;
};

class Camera {
 public:
  // Half a turn of longitude in the file's fixed point.
  static constexpr double kHalfTurn = 1800000000.0;
  // Limits of the scale, in metres per pixel at the centre.
  static constexpr double kMinScale = 0.01;
  static constexpr double kMaxScale = 200000.0;

  Camera();

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height);

  double CenterLon() const { return centerLon_; }
  double CenterLat() const { return centerLat_; }
  // False for NaN or positions off the globe; the centre stays.
  bool SetCenter(double lon, double lat);

  double Scale() const { return scale_; }
  // Clamps to the limits; false (and no change) for NaN, zero or a negative scale.
  bool SetScale(double scale);

  double Rotation() const { return rotation_; }
  // Normalised to [0, 360); NaN and infinities are ignored.
  void SetRotation(double degrees);

  void SetEye(long x, long y, long z);
  void GetEye(long& x, long& y, long& z) const;
  void SetPerspective(double fov, long far, long row);
  void GetPerspective(double& fov, long& far, long& row) const;
  // True while the 3D camera is in effect: an eye above the ground and a field of view.
  bool Is3D() const { return is3D_; }

  // Geographic position to ground and back; both exact inverses of each other. The view
  // runs on across ±180: within half a turn of the centre, longitudes are those of the
  // globe, wrapped into [-180, 180); beyond it, off the globe, they run on unwrapped.
  GroundPoint ToGround(double lon, double lat) const;
  void FromGround(const GroundPoint& g, double& lon, double& lat) const;
  // FromGround without the wrap: east of 180 gives more than 180, west of -180 less.
  void FromGroundUnwrapped(const GroundPoint& g, double& lon, double& lat) const;
  // Fixed-point (1e-7 degree) form of ToGround, the one feature drawing uses.
  GroundPoint FixedToGround(int lon, int lat) const {
    // Longitudes are counted from the centre's the short way round, across ±180 too.
    double d = lon - fixedLon_;
    if (d >= kHalfTurn) d -= 2.0 * kHalfTurn;
    else if (d < -kHalfTurn) d += 2.0 * kHalfTurn;
    const double u = d * kx_;
    const double v = (fixedLat_ - lat) * ky_;
    return {u * cos_ + v * sin_, -u * sin_ + v * cos_};
  }

  // Ground to image; false for ground behind the 3D camera's near limit.
  bool GroundToPixel(const GroundPoint& g, PixelPoint& p) const;
  // Image to ground; false for a pixel that shows no ground (sky in the 3D view).
  bool PixelToGround(const PixelPoint& p, GroundPoint& g) const;

  bool Project(double lon, double lat, PixelPoint& p) const;
  bool Unproject(const PixelPoint& p, double& lon, double& lat) const;

  // Depth of a ground point along the 3D camera's view direction (pixels); the near limit
  // below which ground is not drawn.
  double Depth(const GroundPoint& g) const {
    return (g.x - eye_[0]) * forward_[0] + (g.y - eye_[1]) * forward_[1] - eye_[2] * forward_[2];
  }
  double NearDepth() const { return near_; }
  // The first image row that shows ground within the far limit (0 in the flat view).
  double GroundTopRow() const { return groundTop_; }

  // The geographic bounds of all the ground the view shows, west and east unwrapped (a
  // view across ±180 has one of them beyond it); false when it shows none.
  bool GeoBounds(double& minLon, double& minLat, double& maxLon, double& maxLat) const;

 private:
  void Update();

  int width_ = 320;
  int height_ = 240;
  double centerLon_ = 0.0;
  double centerLat_ = 0.0;
  double scale_ = 10.0;
  double rotation_ = 0.0;
  long eyeIn_[3] = {0, 0, 0};
  double fovIn_ = 0.0;
  long farIn_ = 0;
  long rowIn_ = 0;

  // Derived by Update.
  double fixedLon_ = 0.0;
  double fixedLat_ = 0.0;
  double kx_ = 1.0;  // ground pixels per fixed-point unit, east
  double ky_ = 1.0;  // ground pixels per fixed-point unit, north
  double cos_ = 1.0;
  double sin_ = 0.0;
  bool is3D_ = false;
  double eye_[3] = {0, 0, 0};
  double forward_[3] = {0, 0, -1};
  double right_[3] = {1, 0, 0};
  double down_[3] = {0, 1, 0};
  double focal_ = 1.0;
  double cx_ = 0.0;
  double cy_ = 0.0;
  double near_ = 0.0;
  double far_ = 0.0;
  double groundTop_ = 0.0;
};

}  // namespace QxHost

#endif  // QX_HOST_CAMERA_H
