// qxmap's queries through the reader, area and geocoder wrappers of the map data center.
#include "Queries.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "CliError.h"
#include "Numbers.h"
#include "XelReadHost.h"

namespace QxMap {
namespace {

// Room of the engine's output texts, terminating zero included: names and the feature
// walk's texts, and the three texts of an attribute.
constexpr int kTextRoom = 256;
constexpr std::size_t kAttrFirstRoom = 8;
constexpr std::size_t kAttrNameRoom = 32;
constexpr std::size_t kAttrValueRoom = 304;
// Attributes read per feature at most, and areas looked up by one name.
constexpr int kMaxAttributes = 256;
constexpr unsigned short kAreaLookupRoom = 64;
// The area object's answer for "no such area" (the root's parent).
constexpr unsigned long kNoArea = 0xFFFFFFFFul;
constexpr unsigned short kChildRoom = 0xFFFF;
constexpr unsigned long kRootAreaLocalCode = 1;
constexpr std::size_t kMaxFileNumber = 255;
// GetAdaID's last argument: 0 the whole name, 1 a prefix.
constexpr int kAreaExactName = 0;
// The geocoder's leading character for every search type, and no category filter.
constexpr char kAnyType = '*';
constexpr const char* kNoFilter = "";
// StreetNumPosition's result for a position between the neighbouring numbers.
constexpr int kNumberInterpolated = 2;
// The address point of a found house number: the feature of this category at the very
// place the geocoder gives, looked for among the few features that near.
constexpr const char* kAddressCategory = "addr.point";
constexpr double kAddressPointMetres = 0.5;
constexpr std::size_t kAddressLookup = 8;

std::uint32_t Code32(unsigned long code) { return static_cast<std::uint32_t>(code & 0xFFFFFFFFul); }

// An area code typed by the user: a whole decimal or 0x number within 32 bits.
bool ParseAreaCode(const std::string& text, unsigned long& code) {
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) return false;
  // Decimal, or hexadecimal after "0x"; a leading 0 does not make it octal.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex && std::isxdigit(static_cast<unsigned char>(text[2])) == 0) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (*end != '\0' || errno == ERANGE || value >= 0xFFFFFFFFull) return false;
  code = static_cast<unsigned long>(value);
  return true;
}

// The geocoder's leading character of a search type named by --list.
char SearchTypeOf(const std::string& name) {
  static const struct {
    const char* name;
    char lead;
  } kTypes[] = {{"any", '*'},   {"place", 'p'}, {"street", 's'},
                {"poi", 'o'},   {"other", 'n'}, {"area", 'a'}};
  for (const auto& type : kTypes) {
    if (name == type.name) return type.lead;
  }
  throw UsageError("unknown search type '" + name + "' (any, place, street, poi, other, area)");
}

// ASCII letters folded, the rest compared as they are: enough to narrow a listing.
bool StartsWithFolded(const std::string& name, const std::string& prefix) {
  if (prefix.size() > name.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(name[i]) != fold(prefix[i])) return false;
  }
  return true;
}

// The whole world: searches without a scope look into every map file.
constexpr tagLonLat kWorldMin{-180.0, -90.0};
constexpr tagLonLat kWorldMax{180.0, 90.0};

}  // namespace

Queries::Queries(const DataSet& data) : data_(data) {}

std::string Queries::NameOf(const _XEL_FEATURE_ID& id, const std::string& fallback) {
  char value[kAttrValueRoom] = {0};
  if (!XelFeatureIdIsNone(id) &&
      data_.Center().GetMapReader().FeatureOneAttr(id, "name", value, 0) > 0) {
    return value;
  }
  return fallback;
}

std::uint32_t Queries::FindArea(const std::string& area) {
  Velmor::CRoam& roam = data_.Center().GetRoam();
  unsigned long code = 0;
  if (ParseAreaCode(area, code)) {
    unsigned long level = 0;
    tagLonLat label{0, 0};
    char name[kTextRoom] = {0};
    if (roam.GetAdaAttr(code, level, label, name) > 0) return Code32(code);
    throw JobError("no area with code " + area);
  }
  unsigned long codes[kAreaLookupRoom] = {0};
  int found = roam.GetAdaID(area.c_str(), codes, kAreaLookupRoom, kAreaExactName);
  if (found <= 0) throw JobError("no area named '" + area + "'");
  if (found == 1) return Code32(codes[0]);
  // A name that several areas bear (a town in two regions, one region in two map files):
  // picking one would be a guess, so each is listed for the user to give its code.
  std::string listed;
  int shown = std::min(found, static_cast<int>(kAreaLookupRoom));
  for (int i = 0; i < shown; ++i) {
    unsigned long level = 0;
    tagLonLat label{0, 0};
    char name[kTextRoom] = {0};
    roam.GetAdaAttr(codes[i], level, label, name);
    std::string parent;
    unsigned long up = roam.ParentAda(codes[i]);
    char upName[kTextRoom] = {0};
    unsigned long upLevel = 0;
    if (up != kNoArea && roam.GetAdaAttr(up, upLevel, label, upName) > 0) parent = upName;
    listed += (i == 0 ? "" : ", ") + std::to_string(Code32(codes[i])) + " (level " +
              std::to_string(level) + (parent.empty() ? "" : " in " + parent) + ")";
  }
  throw JobError("area name '" + area + "' names " + std::to_string(found) +
                 " areas: give one of the codes " + listed);
}

std::vector<Place> Queries::Search(SearchMode mode, const std::string& type,
                                   const std::string& text, const SearchScope& scope,
                                   std::size_t limit) {
  Velmor::CGeocoder& geo = data_.Center().GetGeocoder();
  // An area scope looks into that area's map file; the others are rectangles.
  unsigned long area = 0;
  if (scope.kind == SearchScope::Kind::kArea) area = FindArea(scope.area);
  bool inRect = scope.kind != SearchScope::Kind::kArea;
  tagLonLat min = scope.kind == SearchScope::Kind::kRect ? scope.min : kWorldMin;
  tagLonLat max = scope.kind == SearchScope::Kind::kRect ? scope.max : kWorldMax;
  std::vector<Place> places;
  char name[kTextRoom];
  auto collect = [&](auto next) {
    Place place;
    while (places.size() < limit) {
      name[0] = '\0';
      if (next(place.position, place.id) <= 0) break;
      place.name = name;
      places.push_back(place);
    }
  };
  switch (mode) {
    case SearchMode::kExact: {
      Place place;
      int found = inRect ? geo.ObjectPosition(kAnyType, text.c_str(), min, max,
                                              kNoFilter, place.position, place.id, kNoFilter)
                         : geo.ObjectPosition(kAnyType, text.c_str(), area, kNoFilter,
                                              place.position, place.id, kNoFilter);
      if (found > 0) {
        place.name = NameOf(place.id, text);
        places.push_back(place);
      }
      break;
    }
    case SearchMode::kFuzzy: {
      int started = inRect ? geo.StartFuzzySearch(kAnyType, text.c_str(), min, max,
                                                  kNoFilter, kNoFilter)
                           : geo.StartFuzzySearch(kAnyType, text.c_str(), area, kNoFilter,
                                                  kNoFilter);
      if (started > 0) {
        collect([&](tagLonLat& p, _XEL_FEATURE_ID& id) {
          return geo.NextFuzzyName(name, kTextRoom, p, id);
        });
      }
      break;
    }
    case SearchMode::kPrefix: {
      int started = inRect ? geo.StartPrefixMatch(kAnyType, text.c_str(), min, max,
                                                  kNoFilter, kNoFilter)
                           : geo.StartPrefixMatch(kAnyType, text.c_str(), area, kNoFilter,
                                                  kNoFilter);
      if (started > 0) {
        collect([&](tagLonLat& p, _XEL_FEATURE_ID& id) {
          return geo.NextPrefixName(name, kTextRoom, p, id);
        });
      }
      break;
    }
    case SearchMode::kList: {
      // The listing runs in name order; a text keeps the names that begin with it.
      char lead = SearchTypeOf(type);
      int started = inRect ? geo.StartListObject(lead, kNoFilter, min, max, kNoFilter)
                           : geo.StartListObject(lead, kNoFilter, area, kNoFilter);
      if (started > 0) {
        Place place;
        while (places.size() < limit) {
          name[0] = '\0';
          if (geo.NextListObject(name, kTextRoom, place.position, place.id) <= 0) break;
          place.name = name;
          if (StartsWithFolded(place.name, text)) places.push_back(place);
        }
      }
      break;
    }
  }
  return places;
}

std::vector<Place> Queries::Crossings(const std::string& street, const std::string& other) {
  Velmor::CGeocoder& geo = data_.Center().GetGeocoder();
  std::vector<Place> places;
  if (!other.empty()) {
    Place place;
    if (geo.CrossPosition(street.c_str(), kWorldMin, kWorldMax, other.c_str(), kNoFilter,
                          place.position, kNoFilter) > 0) {
      place.name = other;
      places.push_back(place);
    }
    return places;
  }
  if (geo.ListCross(street.c_str(), kWorldMin, kWorldMax, kNoFilter, kNoFilter) <= 0) {
    return places;
  }
  char name[kTextRoom];
  Place place;
  while (geo.NextCross(name, kTextRoom, place.position) > 0) {
    place.name = name;
    places.push_back(place);
  }
  return places;
}

Place Queries::StreetNumber(const std::string& street, const std::string& written,
                            long number) {
  Velmor::CGeocoder& geo = data_.Center().GetGeocoder();
  Place place;
  // The geocoder takes the address point written so first, then one of the number part,
  // then the number's place between its neighbours.
  int found = geo.StreetNumPosition(street.c_str(), kWorldMin, kWorldMax, written.c_str(),
                                    static_cast<int>(number), place.position, kNoFilter);
  if (found <= 0) {
    throw JobError("no house number " + written + " on '" + street + "'");
  }
  place.interpolated = found == kNumberInterpolated;
  place.name = street + " " + (place.interpolated ? std::to_string(number) : written);
  if (!place.interpolated) {
    // The answer names the number the address point holds ("5" asked as "5b").
    for (const Feature& point : Nearest(place.position, kAddressPointMetres, kAddressLookup)) {
      if (point.category == kAddressCategory && !point.ref.empty() &&
          point.position.lon == place.position.lon && point.position.lat == place.position.lat) {
        place.name = street + " " + point.ref;
        break;
      }
    }
  }
  return place;
}

std::vector<NumberRange> Queries::Ranges(const std::string& street) {
  Velmor::CGeocoder& geo = data_.Center().GetGeocoder();
  std::vector<NumberRange> ranges;
  if (geo.ListStreetNumRange(street.c_str(), kWorldMin, kWorldMax, kNoFilter, kNoFilter) <= 0) {
    return ranges;
  }
  unsigned long a = 0, b = 0, c = 0, d = 0;
  while (geo.NextStreetNumRange(a, b, c, d) > 0) {
    ranges.push_back({Code32(a), Code32(b), Code32(c), Code32(d)});
  }
  return ranges;
}

namespace {

void ReadArea(Velmor::CRoam& roam, unsigned long code, AreaNode& node, int depth) {
  node.code = Code32(code);
  unsigned long level = 0;
  tagLonLat label{0, 0};
  char name[kTextRoom] = {0};
  if (roam.GetAdaAttr(code, level, label, name) > 0) {
    node.name = name;
    node.level = static_cast<long>(level);
  }
  roam.GetAdaBound(code, node.min, node.max);
  // Areas nest a few levels deep; the bound only guards against a cycle in bad data.
  if (depth > 32) return;
  std::vector<unsigned long> children(kChildRoom);
  unsigned short left = 0;
  int written = roam.ChildrenAda(code, children.data(), kChildRoom, left);
  for (int i = 0; i < written; ++i) {
    node.children.emplace_back();
    ReadArea(roam, children[static_cast<std::size_t>(i)], node.children.back(), depth + 1);
  }
}

std::size_t CountAreas(const AreaNode& node) {
  std::size_t count = 1;
  for (const AreaNode& child : node.children) count += CountAreas(child);
  return count;
}

}  // namespace

std::vector<AreaNode> Queries::Areas(const std::string& area) {
  Velmor::CRoam& roam = data_.Center().GetRoam();
  std::vector<AreaNode> trees;
  for (unsigned long code : area.empty() ? RootAreas() : std::vector<unsigned long>{FindArea(area)}) {
    trees.emplace_back();
    ReadArea(roam, code, trees.back(), 0);
  }
  if (trees.empty()) throw JobError("the data set has no areas");
  return trees;
}

std::vector<unsigned long> Queries::RootAreas() {
  // Each map file has a root area of its own: code 1 within the file, the file's number
  // (1, 2, ... in the order the files were opened) in the top 8 bits.
  Velmor::CRoam& roam = data_.Center().GetRoam();
  std::vector<unsigned long> roots;
  for (std::size_t file = 1; file <= data_.MapFiles().size() && file <= kMaxFileNumber; ++file) {
    unsigned long code = (static_cast<unsigned long>(file) << 24) | kRootAreaLocalCode;
    unsigned long level = 0;
    tagLonLat label{0, 0};
    char name[kTextRoom] = {0};
    if (roam.GetAdaAttr(code, level, label, name) > 0) roots.push_back(code);
  }
  return roots;
}

Feature Queries::ReadFeature(const _XEL_FEATURE_ID& id) {
  Velmor::CMapReader& reader = data_.Center().GetMapReader();
  Feature feature;
  feature.id = id;
  tagLonLat* points = nullptr;
  int count = reader.FeaturePoints(id, points);
  if (count > 0 && points != nullptr) {
    feature.pointCount = static_cast<std::size_t>(count);
    feature.position = points[0];
  }
  char first[kAttrFirstRoom], name[kAttrNameRoom], value[kAttrValueRoom];
  for (int index = 0; index < kMaxAttributes; ++index) {
    if (reader.FeatureOneAttr(id, index, first, name, value) <= 0) break;
    feature.attributes.push_back({first, name, value});
  }
  char text1[kTextRoom], text2[kTextRoom], text3[kTextRoom];
  if (XelHostFeatureTexts(reader, &id, text1, text2, text3) > 0) {
    feature.name = text1;
    feature.category = text2;
    feature.ref = text3;
  }
  return feature;
}

std::vector<Feature> Queries::Features(const tagLonLat& min, const tagLonLat& max,
                                       const std::string& category, std::size_t limit) {
  Velmor::CMapReader& reader = data_.Center().GetMapReader();
  reader.RectLimit(min, max);
  std::vector<char> categoryText(category.begin(), category.end());
  categoryText.push_back('\0');
  // 'c': a list of category names and prefixes; an empty text lifts the limit.
  reader.CatLimit('c', categoryText.data());
  reader.Reset();
  std::vector<Feature> features;
  char text1[kTextRoom], text2[kTextRoom], text3[kTextRoom];
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  tagLonLat* points = nullptr;
  while (features.size() < limit) {
    int count = reader.NextFeature(text1, text2, text3, id, points);
    if (count <= 0) break;
    Feature feature;
    feature.id = id;
    feature.name = text1;
    feature.category = text2;
    feature.ref = text3;
    feature.pointCount = static_cast<std::size_t>(count);
    if (points != nullptr) feature.position = points[0];
    char first[kAttrFirstRoom], name[kAttrNameRoom], value[kAttrValueRoom];
    while (feature.attributes.size() < static_cast<std::size_t>(kMaxAttributes) &&
           reader.NextAttr(first, name, value) > 0) {
      feature.attributes.push_back({first, name, value});
    }
    features.push_back(std::move(feature));
  }
  char none[1] = {'\0'};
  reader.CatLimit('c', none);
  return features;
}

std::vector<Feature> Queries::Nearest(const tagLonLat& position, double metres,
                                      std::size_t limit) {
  Velmor::CMapReader& reader = data_.Center().GetMapReader();
  std::vector<_XEL_FEATURE_ID> ids(limit);
  int found = reader.FeatureNearest(position, metres, ids.data(), static_cast<int>(limit));
  std::vector<Feature> features;
  for (int i = 0; i < found && static_cast<std::size_t>(i) < limit; ++i) {
    features.push_back(ReadFeature(ids[static_cast<std::size_t>(i)]));
  }
  return features;
}

DataInfo Queries::Info() {
  Velmor::CDORVCenter& center = data_.Center();
  DataInfo info;
  info.config = data_.ConfigFile();
  info.files = data_.MapFiles();
  for (const DataSet::Unopened& file : data_.UnopenedFiles()) {
    info.unopened.emplace_back(file.path, file.reason);
  }
  center.GetMapFile().GetBound(info.min, info.max);
  Velmor::CMapReader& reader = center.GetMapReader();
  reader.ScanAllIDs();
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  while (reader.NextID(id) > 0) ++info.features;
  for (unsigned long root : RootAreas()) {
    AreaNode tree;
    ReadArea(center.GetRoam(), root, tree, 0);
    info.areas += CountAreas(tree);
  }
  return info;
}

std::set<std::string> Queries::Categories() {
  Velmor::CDORVCenter& center = data_.Center();
  tagLonLat min{0, 0}, max{0, 0};
  std::set<std::string> names;
  if (center.GetMapFile().GetBound(min, max) <= 0) return names;
  Velmor::CMapReader& reader = center.GetMapReader();
  reader.RectLimit(min, max);
  char none[1] = {'\0'};
  reader.CatLimit('c', none);
  reader.Reset();
  char text1[kTextRoom], text2[kTextRoom], text3[kTextRoom];
  _XEL_FEATURE_ID id{{0, 0, 0, 0}};
  tagLonLat* points = nullptr;
  while (reader.NextFeature(text1, text2, text3, id, points) > 0) names.insert(text2);
  return names;
}

}  // namespace QxMap
