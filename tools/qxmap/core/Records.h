// The result records of qxmap's queries, shared by the line and JSON output and the web
// viewer.
#ifndef QXMAP_RECORDS_H
#define QXMAP_RECORDS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QX_MapData.h>

namespace QxMap {

// A named position: a search hit, a crossing, a house number.
struct Place {
  std::string name;
  tagLonLat position{0, 0};
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};  // no feature when the engine gives none
  bool interpolated = false;         // a house number placed between its neighbours
};

// One house-number range of a street, as the geocoder lists it.
struct NumberRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t parity = 0;  // 0 all numbers, 1 odd, 2 even
  std::uint32_t feature = 0;
};

// One administrative area with its sub-areas.
struct AreaNode {
  std::uint32_t code = 0;
  std::string name;
  long level = 0;
  tagLonLat min{0, 0};
  tagLonLat max{0, 0};
  std::vector<AreaNode> children;
};

struct Attribute {
  std::string flags;  // the first text: class, value type, cut mark, direction
  std::string name;
  std::string value;
};

// One feature with its attributes.
struct Feature {
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  std::string name;
  std::string category;
  std::string ref;
  std::size_t pointCount = 0;
  tagLonLat position{0, 0};  // its first point
  std::vector<Attribute> attributes;
};

// What a data set holds.
struct DataInfo {
  std::string config;
  std::vector<std::string> files;
  // Map files of the data set that could not be opened: path and reason.
  std::vector<std::pair<std::string, std::string>> unopened;
  tagLonLat min{0, 0};
  tagLonLat max{0, 0};
  std::size_t features = 0;
  std::size_t areas = 0;
  std::vector<double> levelScales;  // the scale of each draw level, level 0 first
};

}  // namespace QxMap

#endif  // QXMAP_RECORDS_H
