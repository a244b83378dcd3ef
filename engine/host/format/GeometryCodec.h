// Coding of feature and area geometry in a map file: rings of points as packed integer
// coordinates (1e-7 degrees), each point a zigzag varint delta from the one before.
#ifndef QX_HOST_GEOMETRY_CODEC_H
#define QX_HOST_GEOMETRY_CODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MapFormat.h"

namespace QxHost {

// Geometry as decoded: all points of all rings one after the other, and the number of
// points of each ring. A point or a line has one ring; an area has its outer rings and
// holes (docs/map-format.md says how they are told apart).
struct Geometry {
  std::vector<FixedPoint> points;
  std::vector<std::uint32_t> ringSizes;
};

class GeometryCodec {
 public:
  // Appends the coded form of `geometry` to `out`.
  static void Encode(const Geometry& geometry, std::vector<std::uint8_t>& out);
  // Decodes a blob into `geometry` (replacing its content); false for a blob that does
  // not keep the format: too short or too long, counts beyond the limits or beyond the
  // bytes left, coordinates out of range. Never reads outside [data, data + size).
  static bool Decode(const std::uint8_t* data, std::size_t size, Geometry& geometry);
};

}  // namespace QxHost

#endif  // QX_HOST_GEOMETRY_CODEC_H
