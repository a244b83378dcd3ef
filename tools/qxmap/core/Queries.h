// The queries of qxmap on the open data set, through the wrappers of the map data center:
// name search, crossings, house numbers, the area hierarchy, features in a rectangle,
// nearest features and what the data set holds. Each returns result records.
#ifndef QXMAP_QUERIES_H
#define QXMAP_QUERIES_H

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "DataSet.h"
#include "Records.h"

namespace QxMap {

enum class SearchMode { kExact, kFuzzy, kPrefix, kList };

// Where a search looks: the whole data set, one area (its name or code) or a rectangle.
struct SearchScope {
  enum class Kind { kAll, kArea, kRect };
  Kind kind = Kind::kAll;
  std::string area;
  tagLonLat min{0, 0};
  tagLonLat max{0, 0};
};

class Queries {
 public:
  explicit Queries(const DataSet& data);

  // Names matching `text` (for kList, objects of the search type `type` in name order
  // whose name begins with `text`, every one for an empty text), at most `limit`.
  std::vector<Place> Search(SearchMode mode, const std::string& type, const std::string& text,
                            const SearchScope& scope, std::size_t limit);
  // The crossings of a street: every street it meets, or only where it meets `other`.
  std::vector<Place> Crossings(const std::string& street, const std::string& other);
  // Where a house number of a street is: the address point written `written` ("5a",
  // "12-14") first, else the number `number` (its leading digits) at its address point
  // or between its neighbours; throws a job error when there is none.
  Place StreetNumber(const std::string& street, const std::string& written, long number);
  // The house-number ranges of a street.
  std::vector<NumberRange> Ranges(const std::string& street);
  // The hierarchy below an area (its name or code); for an empty text, below the root
  // area of each map file, in file order.
  std::vector<AreaNode> Areas(const std::string& area);
  // Features whose bounds meet the rectangle, of a category (or prefix, such as
  // "highway.") when given, at most `limit`, with their attributes.
  std::vector<Feature> Features(const tagLonLat& min, const tagLonLat& max,
                                const std::string& category, std::size_t limit);
  // Features within `metres` of a position, closest first, at most `limit`.
  std::vector<Feature> Nearest(const tagLonLat& position, double metres, std::size_t limit);
  // Files, bounds, feature and area counts of the data set (draw levels are the map
  // service's: MapRenderer adds them).
  DataInfo Info();
  // The names of the categories that features of the data set have (a walk over every
  // feature).
  std::set<std::string> Categories();

  // The code of an area given by name or by code; throws a job error when there is none,
  // and one that lists the codes of every area of that name when there are several.
  std::uint32_t FindArea(const std::string& area);
  // The engine's record of one feature, attributes included.
  Feature ReadFeature(const _XEL_FEATURE_ID& id);
  // The feature's name, or `fallback` when it has none.
  std::string NameOf(const _XEL_FEATURE_ID& id, const std::string& fallback);
  // The root area of each map file, in file order.
  std::vector<unsigned long> RootAreas();

 private:
  const DataSet& data_;
};

}  // namespace QxMap

#endif  // QXMAP_QUERIES_H
