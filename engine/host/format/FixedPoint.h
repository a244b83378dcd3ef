// Positions in the file's fixed point: 32-bit integers in 1e-7 degrees (OpenStreetMap's),
// and the one conversion between them and degrees.
#ifndef QX_HOST_FIXED_POINT_H
#define QX_HOST_FIXED_POINT_H

#include <cmath>
#include <cstdint>

namespace QxHost {

constexpr double kCoordScale = 1e7;
constexpr std::int32_t kMaxLon = 1800000000;
constexpr std::int32_t kMaxLat = 900000000;

// A position in the file's fixed point: 1e-7 degrees.
struct FixedPoint {
  std::int32_t lon;
  std::int32_t lat;
};

// Degrees to the fixed point, rounded to the nearest unit (halves away from zero) and held
// to ±180 degrees, so that no value overflows 32 bits; NaN gives 0.
inline std::int32_t ToFixed(double degrees) {
  if (!(degrees == degrees)) return 0;
  const double scaled = degrees * kCoordScale;
  if (scaled <= -kMaxLon) return -kMaxLon;
  if (scaled >= kMaxLon) return kMaxLon;
  return static_cast<std::int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}
inline double ToDegrees(std::int32_t fixed) { return fixed / kCoordScale; }

// A caller's position on the globe: false for NaN, infinity or a position beyond ±180
// degrees of longitude or ±90 of latitude.
inline bool FixedOnGlobe(double lon, double lat, FixedPoint& out) {
  if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lon) > 180.0 ||
      std::fabs(lat) > 90.0) {
    return false;
  }
  out = FixedPoint{ToFixed(lon), ToFixed(lat)};
  return true;
}

// A caller's corner of a rectangle, held to the globe: false only for NaN or infinity.
inline bool FixedHeldToGlobe(double lon, double lat, FixedPoint& out) {
  if (!std::isfinite(lon) || !std::isfinite(lat)) return false;
  out = FixedPoint{ToFixed(std::fmax(-180.0, std::fmin(180.0, lon))),
                   ToFixed(std::fmax(-90.0, std::fmin(90.0, lat)))};
  return true;
}

// A position read from two integer columns, held to the globe, so that a damaged file
// cannot make a position wrap around in 32 bits or lie off the globe.
inline FixedPoint StoredPoint(std::int64_t lon, std::int64_t lat) {
  auto clamp = [](std::int64_t v, std::int32_t limit) {
    return static_cast<std::int32_t>(v < -limit ? -limit : v > limit ? limit : v);
  };
  return FixedPoint{clamp(lon, kMaxLon), clamp(lat, kMaxLat)};
}

}  // namespace QxHost

#endif  // QX_HOST_FIXED_POINT_H
