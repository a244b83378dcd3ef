// Fuzz target: the map file's geometry coding on arbitrary blobs. Decoding must stay
// inside the blob, refuse what breaks the format, and whatever it accepts must code back
// to the same bytes. The first ring of what decodes is then measured as a street's line,
// as the geocoder measures the lines of streets and house-number ranges: lengths and
// distances finite, points along the line within its box, points beside it on the globe.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FixedBounds.h"
#include "Geodesy.h"
#include "GeometryCodec.h"
#include "MapFormat.h"
#include "StreetGeometry.h"

namespace {

[[noreturn]] void Fail(int line) {
  std::fprintf(stderr, "FuzzGeometry: check failed at line %d\n", line);
  std::abort();
}
#define Check(condition) ((condition) ? static_cast<void>(0) : Fail(__LINE__))

bool OnGlobe(const QxHost::FixedPoint& p) {
  return p.lon >= -QxHost::kMaxLon && p.lon <= QxHost::kMaxLon && p.lat >= -QxHost::kMaxLat &&
         p.lat <= QxHost::kMaxLat;
}

// The box of a line as the street measures take it: each stretch runs the short way
// round, so longitudes are followed from the first point on by their wrapped differences
// and may leave [-180, 180] where a line crosses the antimeridian.
struct LineBox {
  std::int64_t minLon, maxLon;
  std::int32_t minLat, maxLat;
};

LineBox BoxOf(const std::vector<QxHost::FixedPoint>& line) {
  std::int64_t lon = line.front().lon;
  LineBox box{lon, lon, line.front().lat, line.front().lat};
  for (std::size_t i = 1; i < line.size(); ++i) {
    lon += QxHost::Geodesy::LonDelta(line[i - 1].lon, line[i].lon);
    box.minLon = std::min(box.minLon, lon);
    box.maxLon = std::max(box.maxLon, lon);
    box.minLat = std::min(box.minLat, line[i].lat);
    box.maxLat = std::max(box.maxLat, line[i].lat);
  }
  return box;
}

// Within the line's box, give or take the rounding to the fixed point, once a turn round
// the globe is taken into account.
bool Near(const LineBox& box, const QxHost::FixedPoint& p) {
  constexpr std::int64_t kTurn = 2LL * QxHost::kMaxLon;
  if (p.lat < box.minLat - 1LL || p.lat > box.maxLat + 1LL) return false;
  for (std::int64_t lon : {static_cast<std::int64_t>(p.lon) - kTurn, static_cast<std::int64_t>(p.lon),
                           static_cast<std::int64_t>(p.lon) + kTurn}) {
    if (lon >= box.minLon - 1 && lon <= box.maxLon + 1) return true;
  }
  return false;
}

void CheckStreet(const std::vector<QxHost::FixedPoint>& line) {
  using QxHost::StreetGeometry;
  const QxHost::FixedBounds flat = QxHost::FixedBounds::Of(line);
  const LineBox box = BoxOf(line);
  const double length = StreetGeometry::Length(line);
  Check(std::isfinite(length) && length >= 0);

  const QxHost::FixedPoint probes[] = {
      line.front(), line.back(), line[line.size() / 2],
      {static_cast<std::int32_t>((static_cast<std::int64_t>(flat.minLon) + flat.maxLon) / 2),
       static_cast<std::int32_t>((static_cast<std::int64_t>(flat.minLat) + flat.maxLat) / 2)},
      {0, 0}, {QxHost::kMaxLon, -QxHost::kMaxLat}};
  for (const QxHost::FixedPoint& p : probes) {
    const QxHost::LineProjection pr = StreetGeometry::Project(line, p);
    Check(std::isfinite(pr.along) && std::isfinite(pr.offset) && std::isfinite(pr.distance));
    // (Along is measured in the plane about the probe, the length in planes about each
    // stretch: for a probe far off a long line the two differ.)
    Check(pr.distance >= 0 && pr.along >= 0);
    // Beside a line, the side's sign on the distance; a single point has no side.
    if (line.size() > 1) Check(std::fabs(std::fabs(pr.offset) - pr.distance) <= 1e-9 * (1 + pr.distance));
    else Check(pr.offset == 0);
  }
  for (double along : {-5.0, 0.0, length / 3, length / 2, length, length * 2 + 1}) {
    const QxHost::FixedPoint on = StreetGeometry::PointAt(line, along, 0);
    Check(Near(box, on));
    // Beside the line, as far as an interpolated house number lies from its street.
    for (double offset : {8.0, -8.0, 100.0}) Check(OnGlobe(StreetGeometry::PointAt(line, along, offset)));
  }
  const std::vector<QxHost::FixedPoint> stretch = StreetGeometry::Cut(line, length / 4, length * 3 / 4);
  Check(stretch.size() >= 2 && stretch.size() <= line.size() + 2);
  for (const QxHost::FixedPoint& p : stretch) Check(Near(box, p));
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

  // Streets have a few hundred points at most; longer lines only slow the measures down.
  if (geometry.ringSizes[0] <= 4096) {
    CheckStreet(std::vector<QxHost::FixedPoint>(geometry.points.begin(),
                                                geometry.points.begin() + geometry.ringSizes[0]));
  }
  return 0;
}
