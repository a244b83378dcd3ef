// Fuzz target: the map file's geometry coding on arbitrary blobs. Decoding must stay
// inside the blob, refuse what breaks the format, and whatever it accepts must code back
// to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GeometryCodec.h"
#include "MapFormat.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so that a read past the end is a sanitizer report.
  std::vector<std::uint8_t> blob(data, data + size);
  QxHost::Geometry geometry;
  if (!QxHost::GeometryCodec::Decode(blob.data(), blob.size(), geometry)) return 0;

  Check(!geometry.ringSizes.empty());
  std::uint64_t total = 0;
  for (std::uint32_t ring : geometry.ringSizes) {
    Check(ring > 0);
    total += ring;
  }
  Check(total == geometry.points.size() && total <= QxHost::kMaxPoints);
  for (const QxHost::FixedPoint& p : geometry.points) {
    Check(p.lon >= -QxHost::kMaxLon && p.lon <= QxHost::kMaxLon);
    Check(p.lat >= -QxHost::kMaxLat && p.lat <= QxHost::kMaxLat);
  }

  // Varints may be written with redundant bytes, so the blob need not be the shortest
  // form; coding the decoded geometry again must give a blob that decodes the same.
  std::vector<std::uint8_t> again;
  QxHost::GeometryCodec::Encode(geometry, again);
  Check(again.size() <= blob.size());
  QxHost::Geometry second;
  Check(QxHost::GeometryCodec::Decode(again.data(), again.size(), second));
  Check(second.ringSizes == geometry.ringSizes);
  Check(second.points.size() == geometry.points.size());
  for (std::size_t i = 0; i < second.points.size(); ++i) {
    Check(second.points[i].lon == geometry.points[i].lon &&
          second.points[i].lat == geometry.points[i].lat);
  }
  return 0;
}
