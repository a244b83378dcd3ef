// GeoJSON (RFC 7946) of the data set's features: each feature's whole geometry as the map
// file keeps it, with its name, category, reference and attributes as properties, so that
// GIS tools (QGIS, GDAL) read what a data set holds.
#ifndef QXMAP_GEO_JSON_H
#define QXMAP_GEO_JSON_H

#include <string>
#include <vector>

#include "DataSet.h"
#include "Output.h"
#include "Records.h"

namespace QxMap {

class GeoJson {
 public:
  // A FeatureCollection of `features` (as Queries::Features gives them), each with the
  // geometry the feature reader holds; a feature whose geometry cannot be read is left
  // out, and `skipped` counts it.
  static Json Collection(const DataSet& data, const std::vector<Feature>& features,
                         std::size_t& skipped);

  // A geometry object of a feature kind (1 point, 2 line, 3 area) from its points and the
  // size of each ring: Point, LineString, Polygon, or MultiPolygon for an area of several
  // outer rings (counter-clockwise, each followed by its clockwise holes). Null when the
  // points do not make that kind.
  static Json Geometry(int kind, const std::vector<tagLonLat>& points,
                       const std::vector<int>& ringSizes);

  // True when the file at `path` is GeoJSON as this tool writes it (a FeatureCollection),
  // so that an export may replace it.
  static bool IsCollectionFile(const std::string& path);
};

}  // namespace QxMap

#endif  // QXMAP_GEO_JSON_H
