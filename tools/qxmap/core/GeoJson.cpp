// Writing features as GeoJSON: geometries from the host engine's feature reader.
#include "GeoJson.h"

#include <cstdio>
#include <cstring>

#include "XelReadHost.h"

namespace QxMap {
namespace {

// Turns engine features into GeoJSON and recognises files that hold a collection. Collection asks
// the feature reader for the points and ring sizes of each feature, hands copies to Geometry, and
// wraps the result with properties. Null is the shared signal for "no usable geometry": Geometry
// returns it and Collection counts that feature as skipped. Areas arrive as one flat point list,
// so ring direction alone decides which polygon a ring joins.
constexpr int kKindPoint = 1;
constexpr int kKindLine = 2;
constexpr int kKindArea = 3;

// GeoJSON puts longitude before latitude.
Json Position(const tagLonLat& p) { return Json::array({p.lon, p.lat}); }

Json Ring(const std::vector<tagLonLat>& points, std::size_t first, std::size_t count) {
  Json ring = Json::array();
  for (std::size_t i = first; i < first + count; ++i) ring.push_back(Position(points[i]));
  return ring;
}

// Twice the signed area of a ring in square degrees: positive for counter-clockwise.
double SignedArea(const std::vector<tagLonLat>& points, std::size_t first, std::size_t count) {
  // The sum does not wrap around, so it relies on the ring repeating its first position at the
  // end. The unit square (0,0) (1,0) (1,1) (0,1) (0,0) gives 2.
  double sum = 0;
  for (std::size_t i = first; i + 1 < first + count; ++i) {
    sum += points[i].lon * points[i + 1].lat - points[i + 1].lon * points[i].lat;
  }
  return sum;
}

}  // namespace

Json GeoJson::Geometry(int kind, const std::vector<tagLonLat>& points,
                       const std::vector<int>& ringSizes) {
  if (points.empty() || ringSizes.empty()) return nullptr;
  if (kind == kKindPoint) return {{"type", "Point"}, {"coordinates", Position(points[0])}};
  if (kind == kKindLine) {
    if (points.size() < 2) return nullptr;
    return {{"type", "LineString"}, {"coordinates", Ring(points, 0, points.size())}};
  }
  if (kind != kKindArea) return nullptr;
  Json polygons = Json::array();
  std::size_t first = 0;
  for (int size : ringSizes) {
    std::size_t count = static_cast<std::size_t>(size);
    // Checked before the ring is read, because SignedArea and Ring index the points without a
    // bounds check.
    if (first + count > points.size()) return nullptr;
    // A linear ring holds four positions or more, its last the first again.
    if (count >= 4) {
      bool outer = SignedArea(points, first, count) >= 0;
      // A clockwise ring is a hole of the latest polygon, except that the first ring kept opens
      // one whatever its direction. Counter-clockwise, clockwise, counter-clockwise gives two
      // polygons, the first with a hole.
      if (outer || polygons.empty()) polygons.push_back(Json::array());
      polygons.back().push_back(Ring(points, first, count));
    }
    first += count;
  }
  if (polygons.empty()) return nullptr;
  if (polygons.size() == 1) return {{"type", "Polygon"}, {"coordinates", polygons[0]}};
  return {{"type", "MultiPolygon"}, {"coordinates", polygons}};
}

Json GeoJson::Collection(const DataSet& data, const std::vector<Feature>& features,
                         std::size_t& skipped) {
  skipped = 0;
  XEL_READER reader = static_cast<XEL_READER>(data.Center().GetMapReader());
  Json list = Json::array();
  for (const Feature& feature : features) {
    int kind = 0, rings = 0;
    tagLonLat* points = nullptr;
    const int* sizes = nullptr;
    int count = XelHostFeatureGeometry(reader, &feature.id, kind, points, sizes, rings);
    // Stays null when the reader gives no points, so that case takes the same skip as a geometry
    // that Geometry rejects.
    Json geometry;
    if (count > 0) {
      geometry = Geometry(kind, std::vector<tagLonLat>(points, points + count),
                          std::vector<int>(sizes, sizes + rings));
    }
    if (geometry.is_null()) {
      ++skipped;
      continue;
    }
    Json properties = {{"name", feature.name}, {"category", feature.category}};
    if (!feature.ref.empty()) properties["ref"] = feature.ref;
    // The attributes as OpenStreetMap tags: key = value; a key met twice keeps its first.
    for (const Attribute& a : feature.attributes) {
      // Name and category are already set, so an attribute with either key cannot replace them.
      if (!properties.contains(a.name)) properties[a.name] = a.value;
    }
    list.push_back({{"type", "Feature"},
                    {"id", FormatFeatureId(feature.id)},
                    {"geometry", std::move(geometry)},
                    {"properties", std::move(properties)}});
  }
  return {{"type", "FeatureCollection"}, {"features", std::move(list)}};
}

bool GeoJson::IsCollectionFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char start[64] = {0};
  // Only the first 63 bytes are searched, which leaves room for the terminator that strstr needs;
  // the quoted word must lie wholly within them.
  std::size_t read = std::fread(start, 1, sizeof start - 1, file);
  std::fclose(file);
  start[read] = '\0';
  return std::strstr(start, "\"FeatureCollection\"") != nullptr;
}

}  // namespace QxMap
