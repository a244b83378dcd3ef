// The second pass of the compiler over OpenStreetMap data: classifies nodes, ways and
// the areas assembled from multipolygon relations with the mapping, writes them as features and collects the
// administrative areas.
#ifndef QX_MAPC_FEATURE_COLLECTOR_H
#define QX_MAPC_FEATURE_COLLECTOR_H

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include <osmium/handler.hpp>
#include <osmium/osm/area.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/way.hpp>

#include "AreaNesting.h"
#include "Mapping.h"
#include "MapWriter.h"

namespace QxHost {

class FeatureCollector : public osmium::handler::Handler {
 public:
  FeatureCollector(Mapping& mapping, MapWriter& writer, AreaNesting& areas);

  // The handler's calls: nodes and ways after their node locations are set, areas as the
  // assembler completes multipolygon relations.
  void node(const osmium::Node& node);
  void way(const osmium::Way& way);
  void area(const osmium::Area& area);

  // False once writing failed; the handler then ignores everything that follows.
  bool Ok() const { return ok_; }

  // Objects left out because no rule takes their tags, by the feature tag they carry.
  struct LeftOut {
    std::string tag;      // key=value
    std::string rule;     // the mapping line that would take them
    std::int64_t count = 0;
  };
  // Largest count first; `objects` is the number of objects left out in all.
  std::vector<LeftOut> LeftOutTags(std::int64_t& objects) const;

  std::int64_t points = 0;
  std::int64_t lines = 0;
  std::int64_t areas = 0;
  std::int64_t boundaries = 0;
  std::int64_t waysMissingNodes = 0;
  std::int64_t missingNodes = 0;
  std::int64_t dropped = 0;

 private:
  void ReadTags(const osmium::TagList& tags);
  // Counts an object that no rule took, under the first tag that marks a map feature.
  void CountLeftOut(int geometryKind);
  const char* Tag(const char* key) const;
  // The category of the tags read last, or null when the object is not a feature.
  const Category* Classify(int geometryKind, int& level);
  void FillRecord(FeatureRecord& record, const Category* category, int kind, int osmType,
                  std::int64_t osmId);
  void Write(const FeatureRecord& record);
  // Writes the geometry built last as an area feature, and as an administrative area
  // when it has a level and a name.
  void WriteArea(const Category* category, int level, int osmType, std::int64_t osmId);

  Mapping& mapping_;
  MapWriter& writer_;
  AreaNesting& areaTree_;
  const Category* boundary_;
  const Category* otherPoint_;
  const Category* otherLine_;
  const Category* otherArea_;
  const Category* addrPoint_;
  TagList tags_;
  std::deque<std::string> mended_;  // the mended texts that tags_ points to
  Geometry geometry_;
  bool ok_ = true;
  struct LeftOutCount {
    std::int64_t count = 0;
    int kind = 0;  // the geometry kind of the first object met
  };
  std::unordered_map<std::string, LeftOutCount> leftOut_;  // by "key=value"
  std::int64_t leftOutObjects_ = 0;
};

}  // namespace QxHost

#endif  // QX_MAPC_FEATURE_COLLECTOR_H
