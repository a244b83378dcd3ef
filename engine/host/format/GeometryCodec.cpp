// Packed integer geometry of the map file format.
#include "GeometryCodec.h"

#include "MapFormat.h"

namespace QxHost {
namespace {

void PutVarint(std::uint64_t value, std::vector<std::uint8_t>& out) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

std::uint64_t ZigZag(std::int64_t value) {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t UnZigZag(std::uint64_t value) {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// Reads one varint of at most 10 bytes; false when the blob ends inside it.
bool GetVarint(const std::uint8_t*& cursor, const std::uint8_t* end, std::uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (cursor == end) return false;
    std::uint8_t byte = *cursor++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

void GeometryCodec::Encode(const Geometry& geometry, std::vector<std::uint8_t>& out) {
  PutVarint(geometry.ringSizes.size(), out);
  std::int64_t lon = 0;
  std::int64_t lat = 0;
  std::size_t next = 0;
  for (std::uint32_t ringSize : geometry.ringSizes) {
    PutVarint(ringSize, out);
    for (std::uint32_t i = 0; i < ringSize && next < geometry.points.size(); ++i, ++next) {
      const FixedPoint& p = geometry.points[next];
      PutVarint(ZigZag(p.lon - lon), out);
      PutVarint(ZigZag(p.lat - lat), out);
      lon = p.lon;
      lat = p.lat;
    }
  }
}

bool GeometryCodec::Decode(const std::uint8_t* data, std::size_t size, Geometry& geometry) {
  geometry.points.clear();
  geometry.ringSizes.clear();
  if (data == nullptr) return false;
  const std::uint8_t* cursor = data;
  const std::uint8_t* end = data + size;
  std::uint64_t rings = 0;
  if (!GetVarint(cursor, end, rings) || rings == 0 || rings > kMaxRings) return false;
  // Every ring takes at least one byte for its count: a count beyond the bytes left
  // cannot be true and must not size an allocation.
  if (rings > static_cast<std::uint64_t>(end - cursor)) return false;
  geometry.ringSizes.reserve(static_cast<std::size_t>(rings));
  std::int64_t lon = 0;
  std::int64_t lat = 0;
  std::uint64_t total = 0;
  // The points grow by doubling, once for the whole blob: sizing them ring by ring would
  // copy them all again for every ring.
  for (std::uint64_t r = 0; r < rings; ++r) {
    std::uint64_t count = 0;
    if (!GetVarint(cursor, end, count) || count == 0) return false;
    total += count;
    // Each point takes at least two bytes.
    if (total > kMaxPoints || count > static_cast<std::uint64_t>(end - cursor) / 2) return false;
    geometry.ringSizes.push_back(static_cast<std::uint32_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint64_t dlon = 0;
      std::uint64_t dlat = 0;
      if (!GetVarint(cursor, end, dlon) || !GetVarint(cursor, end, dlat)) return false;
      // Deltas between valid coordinates stay far inside 2^40: larger ones are damage
      // and would overflow the sum.
      std::int64_t deltaLon = UnZigZag(dlon);
      std::int64_t deltaLat = UnZigZag(dlat);
      if (deltaLon > (1ll << 40) || deltaLon < -(1ll << 40) || deltaLat > (1ll << 40) ||
          deltaLat < -(1ll << 40)) {
        return false;
      }
      lon += deltaLon;
      lat += deltaLat;
      if (lon < -kMaxLon || lon > kMaxLon || lat < -kMaxLat || lat > kMaxLat) return false;
      geometry.points.push_back({static_cast<std::int32_t>(lon), static_cast<std::int32_t>(lat)});
    }
  }
  return cursor == end;
}

}  // namespace QxHost
