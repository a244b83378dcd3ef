// Classifying OpenStreetMap objects into features and administrative areas.
#include "FeatureCollector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "FixedBounds.h"
#include "Geodesy.h"
#include "MapFormat.h"
#include "Utf8Text.h"

namespace QxHost {
namespace {

bool IsClosed(const osmium::Way& way) {
  const auto& nodes = way.nodes();
  if (nodes.size() < 4) return false;
  return nodes.front().ref() == nodes.back().ref() ||
         (nodes.front().location().valid() &&
          nodes.front().location() == nodes.back().location());
}

bool IsAffirmative(const char* value) {
  return value != nullptr && std::strcmp(value, "no") != 0 && std::strcmp(value, "0") != 0 &&
         std::strcmp(value, "false") != 0 && value[0] != '\0';
}

// Keys that make an object a map feature in OpenStreetMap though the mapping may have no
// rule for them; an object of none of these nor of a key the mapping reads (a node with a
// note alone) was never meant to be one.
const char* const kFeatureKeys[] = {"aerialway", "aeroway", "amenity", "barrier",
                                    "building", "craft", "emergency", "geological",
                                    "healthcare", "highway", "historic", "landuse",
                                    "leisure", "man_made", "military", "natural",
                                    "office", "place", "power", "public_transport",
                                    "railway", "shop", "sport", "telecom", "tourism",
                                    "water", "waterway"};

bool IsFeatureKey(const char* key) {
  for (const char* known : kFeatureKeys) {
    if (std::strcmp(known, key) == 0) return true;
  }
  return false;
}

FixedPoint ToPoint(const osmium::Location& location) {
  return FixedPoint{location.x(), location.y()};
}

// Appends one closed ring turned so that its signed area has the wanted sign.
void AppendRing(const osmium::NodeRefList& ring, bool counterClockwise, Geometry& geometry) {
  std::size_t start = geometry.points.size();
  for (const osmium::NodeRef& ref : ring) geometry.points.push_back(ToPoint(ref.location()));
  std::size_t count = geometry.points.size() - start;
  double signedArea = Geodesy::SignedArea(geometry.points.data() + start, count);
  if ((signedArea > 0) != counterClockwise) {
    std::reverse(geometry.points.begin() + static_cast<std::ptrdiff_t>(start),
                 geometry.points.end());
  }
  geometry.ringSizes.push_back(static_cast<std::uint32_t>(count));
}

}  // namespace

FeatureCollector::FeatureCollector(Mapping& mapping, MapWriter& writer, AreaNesting& areas)
    : mapping_(mapping),
      writer_(writer),
      areaTree_(areas),
      boundary_(mapping.Find("boundary.administrative")),
      otherPoint_(mapping.Find("other.point")),
      otherLine_(mapping.Find("other.line")),
      otherArea_(mapping.Find("other.area")),
      addrPoint_(mapping.Find("addr.point")) {}

void FeatureCollector::ReadTags(const osmium::TagList& tags) {
  tags_.clear();
  mended_.clear();
  // Binary formats carry any bytes: a key or value that is not UTF-8 is mended, so that
  // every text of the map file is.
  auto text = [this](const char* value) {
    std::size_t size = std::strlen(value);
    if (Utf8Text::IsValid(value, size)) return value;
    mended_.push_back(Utf8Text::Mend(value, size));
    return mended_.back().c_str();
  };
  for (const osmium::Tag& tag : tags) tags_.emplace_back(text(tag.key()), text(tag.value()));
}

const char* FeatureCollector::Tag(const char* key) const {
  for (const auto& tag : tags_) {
    if (std::strcmp(tag.first, key) == 0) return tag.second;
  }
  return nullptr;
}

const Category* FeatureCollector::Classify(int geometryKind, int& level) {
  level = 0;
  const Category* category = mapping_.Classify(tags_);
  const char* adminLevel = Tag("admin_level");
  const char* boundary = Tag("boundary");
  if (boundary != nullptr && std::strcmp(boundary, "administrative") == 0 &&
      adminLevel != nullptr) {
    char* end = nullptr;
    long value = std::strtol(adminLevel, &end, 10);
    if (*end == '\0' && value >= 1 && value <= 11) level = static_cast<int>(value);
  }
  if (level == 0 && (boundary == nullptr || std::strcmp(boundary, "administrative") == 0)) {
    level = mapping_.LevelOf(tags_);
  }
  if (category == nullptr && level > 0) category = boundary_;
  if (category == nullptr) {
    const char* name = Tag("name");
    if (name == nullptr || name[0] == '\0') {
      CountLeftOut(geometryKind);
      return nullptr;
    }
    category = geometryKind == kKindPoint ? otherPoint_
               : geometryKind == kKindLine ? otherLine_
                                           : otherArea_;
  }
  return category;
}

void FeatureCollector::CountLeftOut(int geometryKind) {
  for (const auto& tag : tags_) {
    if (!mapping_.HasRulesFor(tag.first) && !IsFeatureKey(tag.first)) continue;
    LeftOutCount& entry = leftOut_[std::string(tag.first) + "=" + tag.second];
    if (entry.count++ == 0) entry.kind = geometryKind;
    ++leftOutObjects_;
    return;
  }
}

std::vector<FeatureCollector::LeftOut> FeatureCollector::LeftOutTags(std::int64_t& objects) const {
  objects = leftOutObjects_;
  std::vector<LeftOut> tags;
  tags.reserve(leftOut_.size());
  for (const auto& entry : leftOut_) {
    std::size_t eq = entry.first.find('=');
    LeftOut out;
    out.tag = entry.first;
    out.count = entry.second.count;
    // A value with blanks makes no mapping line: its words would be read as the numbers.
    std::string value = entry.first.substr(eq + 1);
    if (value.find_first_of(" \t#") == std::string::npos && !value.empty()) {
      out.rule = mapping_.SuggestRule(entry.first.substr(0, eq), value, entry.second.kind);
    }
    tags.push_back(out);
  }
  std::sort(tags.begin(), tags.end(), [](const LeftOut& a, const LeftOut& b) {
    return a.count != b.count ? a.count > b.count : a.tag < b.tag;
  });
  return tags;
}

void FeatureCollector::FillRecord(FeatureRecord& record, const Category* category, int kind,
                                  int osmType, std::int64_t osmId) {
  record.kind = kind;
  record.category = category;
  const char* name = Tag("name");
  if (name == nullptr) name = Tag("name:en");
  record.name = name != nullptr ? name : "";
  const char* ref = category == addrPoint_ ? Tag("addr:housenumber") : Tag("ref");
  record.ref = ref != nullptr ? ref : "";
  int flags = 0;
  if (IsAffirmative(Tag("bridge"))) flags |= kFlagBridge;
  if (IsAffirmative(Tag("tunnel"))) flags |= kFlagTunnel;
  const char* oneway = Tag("oneway");
  if (oneway != nullptr) {
    if (std::strcmp(oneway, "yes") == 0 || std::strcmp(oneway, "true") == 0 ||
        std::strcmp(oneway, "1") == 0) {
      flags |= kFlagOneway;
    } else if (std::strcmp(oneway, "-1") == 0 || std::strcmp(oneway, "reverse") == 0) {
      flags |= kFlagOnewayReverse;
    }
  } else if (kind == kKindLine) {
    // Roundabouts and motorways are one way unless tagged otherwise.
    const char* junction = Tag("junction");
    const char* highway = Tag("highway");
    if ((junction != nullptr && std::strcmp(junction, "roundabout") == 0) ||
        (highway != nullptr && std::strcmp(highway, "motorway") == 0)) {
      flags |= kFlagOneway;
    }
  }
  record.flags = flags;
  record.layer = 0;
  if (const char* layer = Tag("layer")) {
    char* end = nullptr;
    long value = std::strtol(layer, &end, 10);
    if (end != layer && *end == '\0') record.layer = static_cast<int>(std::clamp(value, -5L, 5L));
  }
  record.osmType = osmType;
  record.osmId = osmId;
}

void FeatureCollector::Write(const FeatureRecord& record) {
  // A geometry beyond the format's limits would make the file unreadable: leave it out.
  if (geometry_.points.size() > kMaxPoints || geometry_.ringSizes.size() > kMaxRings) {
    ++dropped;
    return;
  }
  if (!writer_.AddFeature(record, geometry_, tags_)) ok_ = false;
}

void FeatureCollector::node(const osmium::Node& node) {
  if (!ok_ || node.tags().empty() || !node.location().valid()) return;
  ReadTags(node.tags());
  int level = 0;
  const Category* category = Classify(kKindPoint, level);
  if (category == nullptr || category->kind == kKindLine) {
    return;
  }
  FeatureRecord record;
  FillRecord(record, category, kKindPoint, kOsmNode, node.id());
  geometry_.points.assign(1, ToPoint(node.location()));
  geometry_.ringSizes.assign(1, 1);
  Write(record);
  ++points;
}

void FeatureCollector::way(const osmium::Way& way) {
  if (!ok_ || way.tags().empty()) return;
  ReadTags(way.tags());
  bool closed = IsClosed(way);
  int level = 0;
  const Category* category = Classify(closed ? kKindArea : kKindLine, level);
  if (category == nullptr) return;
  geometry_.points.clear();
  bool missing = false;
  for (const osmium::NodeRef& ref : way.nodes()) {
    if (!ref.location().valid()) {
      missing = true;
      ++missingNodes;
      continue;
    }
    geometry_.points.push_back(ToPoint(ref.location()));
  }
  if (missing) ++waysMissingNodes;
  FeatureRecord record;
  // A closed way of a line category is a line (a roundabout) unless tagged area=yes (a
  // pedestrian square).
  const char* areaTag = Tag("area");
  bool lineAsArea = closed && areaTag != nullptr && std::strcmp(areaTag, "yes") == 0;
  if (category->kind == kKindLine && !lineAsArea) {
    if (geometry_.points.size() < 2) {
      ++dropped;
      return;
    }
    geometry_.ringSizes.assign(1, static_cast<std::uint32_t>(geometry_.points.size()));
    FillRecord(record, category, kKindLine, kOsmWay, way.id());
    record.measure = Geodesy::LineLength(geometry_.points.data(), geometry_.points.size());
    Write(record);
    ++lines;
    return;
  }
  // A closed way is one ring. An extract cuts ways at its edge: a way that lost nodes
  // (its end node among them, for a way closed by its node ids) is closed again over
  // what is left, and what is left of a way cut to one or two nodes becomes a point, so
  // that a building keeps its address.
  std::size_t count = geometry_.points.size();
  bool open = count > 0 && (geometry_.points.front().lon != geometry_.points.back().lon ||
                            geometry_.points.front().lat != geometry_.points.back().lat);
  bool ring = (closed || missing) && count >= (open ? 3u : 4u);
  if (ring && open) {
    geometry_.points.push_back(geometry_.points.front());
    ++count;
  }
  if (!ring && count > 0 && (missing || (!closed && way.nodes().size() < 3))) {
    geometry_.points.resize(1);
    geometry_.ringSizes.assign(1, 1);
    FillRecord(record, category, kKindPoint, kOsmWay, way.id());
    Write(record);
    ++points;
    return;
  }
  if (!ring) {
    ++dropped;
    return;
  }
  if (Geodesy::SignedArea(geometry_.points.data(), count) < 0) {
    std::reverse(geometry_.points.begin(), geometry_.points.end());
  }
  geometry_.ringSizes.assign(1, static_cast<std::uint32_t>(count));
  WriteArea(category, level, kOsmWay, way.id());
}

void FeatureCollector::area(const osmium::Area& area) {
  // Closed ways are rings of their own (see way()); only relations come from here.
  if (!ok_ || area.from_way()) return;
  ReadTags(area.tags());
  int level = 0;
  const Category* category = Classify(kKindArea, level);
  if (category == nullptr || category->kind == kKindLine) return;
  geometry_.points.clear();
  geometry_.ringSizes.clear();
  for (const osmium::OuterRing& outer : area.outer_rings()) {
    AppendRing(outer, true, geometry_);
    for (const osmium::InnerRing& inner : area.inner_rings(outer)) {
      AppendRing(inner, false, geometry_);
    }
  }
  if (geometry_.points.empty()) return;
  WriteArea(category, level, kOsmRelation, area.orig_id());
}

void FeatureCollector::WriteArea(const Category* category, int level, int osmType,
                                 std::int64_t osmId) {
  FeatureRecord record;
  FillRecord(record, category, kKindArea, osmType, osmId);
  record.measure = Geodesy::Area(geometry_);
  std::int64_t before = dropped;
  Write(record);
  if (dropped != before) return;
  ++areas;
  if (level > 0 && !record.name.empty()) {
    areaTree_.Add(level, record.name, osmId, geometry_);
    ++boundaries;
  }
}

}  // namespace QxHost
