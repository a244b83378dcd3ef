// The compiler's search pass over the finished tables of a map file: one search object
// per street (its ways merged by name and nearness), place, point of interest, other
// named feature and administrative area; house numbers and crossings of the streets.
#include "SearchPass.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FixedBounds.h"
#include "GeometryCodec.h"
#include "MapFormat.h"
#include "Rings.h"
#include "SearchSchema.h"
#include "Statement.h"
#include "StreetGeometry.h"
#include "TextFold.h"
#include "WordKeys.h"

namespace QxHost {
namespace {

// Ways of one name closer than this (1e-7 degrees, about 300 m) belong to one street.
constexpr std::int32_t kMergeDistance = 27000;
// An address point farther than this (metres) from every street of its name is left out.
constexpr double kAddressReach = 1000.0;
// Importance of an object: the category's importance, then the feature's priority.
constexpr std::int64_t kPriorityRange = 128;
// Administrative areas rank above features of the same category importance; the lower
// the level number (the larger the area), the higher.
constexpr int kAreaImportanceBase = 60;

// The first ring of a geometry (the line of a line, the outline of an area).
std::vector<FixedPoint> FirstRing(const Geometry& g) {
  std::size_t n = g.ringSizes.empty() ? 0 : std::min<std::size_t>(g.ringSizes[0], g.points.size());
  return std::vector<FixedPoint>(g.points.begin(), g.points.begin() + static_cast<std::ptrdiff_t>(n));
}

// Where an object of this kind is shown: the point, the middle of a line, the mean of an
// outline's corners.
FixedPoint PositionOf(int kind, const std::vector<FixedPoint>& ring) {
  if (ring.empty()) return FixedPoint{0, 0};
  if (kind == kKindLine) {
    return StreetGeometry::PointAt(ring, StreetGeometry::Length(ring) / 2, 0);
  }
  if (kind == kKindArea && ring.size() > 1) {
    double lon = 0, lat = 0;
    std::size_t n = ring.size() - 1;  // the last corner repeats the first
    for (std::size_t i = 0; i < n; ++i) {
      lon += ring[i].lon;
      lat += ring[i].lat;
    }
    return FixedPoint{static_cast<std::int32_t>(lon / n), static_cast<std::int32_t>(lat / n)};
  }
  return ring[0];
}

bool DecodeBlob(const Statement& s, int column, Geometry& g) {
  return GeometryCodec::Decode(s.Blob(column), s.BlobSize(column), g) && !g.points.empty();
}

// The administrative areas, smallest first, to find the smallest one holding a point; a
// grid of cells over their bounds lists the areas whose bounds meet each cell, so that a
// city of thousands of districts is not searched area by area.
class AreaLocator {
 public:
  struct Shape {
    std::int64_t code;
    FixedBounds box;
    double size;
    Geometry rings;
  };
  void Add(Shape shape) { shapes_.push_back(std::move(shape)); }
  void Sort() {
    std::sort(shapes_.begin(), shapes_.end(),
              [](const Shape& a, const Shape& b) { return a.size < b.size; });
    if (shapes_.empty()) return;
    all_ = shapes_[0].box;
    for (const Shape& s : shapes_) {
      all_.Include(s.box);
    }
    cells_.assign(kGrid * kGrid, {});
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
      const FixedBounds& b = shapes_[i].box;
      for (int y = Cell(b.minLat, all_.minLat, all_.maxLat); y <= Cell(b.maxLat, all_.minLat, all_.maxLat); ++y) {
        for (int x = Cell(b.minLon, all_.minLon, all_.maxLon); x <= Cell(b.maxLon, all_.minLon, all_.maxLon); ++x) {
          cells_[static_cast<std::size_t>(y * kGrid + x)].push_back(i);
        }
      }
    }
  }
  std::int64_t Locate(FixedPoint p) const {
    if (cells_.empty() || !all_.Contains(p)) return kRootAreaCode;
    int x = Cell(p.lon, all_.minLon, all_.maxLon);
    int y = Cell(p.lat, all_.minLat, all_.maxLat);
    for (std::size_t i : cells_[static_cast<std::size_t>(y * kGrid + x)]) {
      const Shape& s = shapes_[i];
      if (s.box.Contains(p) && Rings::Hold(s.rings, p)) return s.code;
    }
    return kRootAreaCode;
  }

 private:
  static constexpr int kGrid = 128;
  static int Cell(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    double span = static_cast<double>(hi) - lo;
    if (span <= 0) return 0;
    int c = static_cast<int>((static_cast<double>(v) - lo) / span * kGrid);
    return std::clamp(c, 0, kGrid - 1);
  }
  std::vector<Shape> shapes_;
  FixedBounds all_;
  std::vector<std::vector<std::size_t>> cells_;  // indices into shapes_, smallest first
};

struct Way {
  std::int64_t feature;
  std::vector<FixedPoint> line;
  FixedBounds box;
};

struct SearchObject {
  int type = 0;
  std::int64_t feature = 0;
  int category = 0;
  std::string name;
  std::string folded;
  std::int64_t importance = 0;
  FixedPoint position{0, 0};
  std::int64_t area = kRootAreaCode;
  std::vector<std::size_t> ways;  // indices into the pass's ways, for merged lines
  std::int64_t id = 0;
};

// The address tags of one feature.
struct AddressTags {
  std::string street;
  std::string number;
};

// The first address point on a corner of an interpolation way.
struct CornerAddress {
  bool found = false;
  std::size_t object = 0;
  std::int64_t number = 0;
};

// The address points of one parity along one way: the first and the last along it.
struct Stretch {
  double loAlong = 0;
  double hiAlong = 0;
  std::size_t loObject = 0;
  std::int64_t loNumber = 0;
  std::int64_t hiNumber = 0;
};

std::uint64_t PointKey(FixedPoint p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.lon)) << 32) |
         static_cast<std::uint32_t>(p.lat);
}

// The number a house number begins with ("12a" is 12); 0 for none.
std::int64_t LeadingNumber(const std::string& text) {
  std::int64_t n = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || digits == 9) break;
    n = n * 10 + (c - '0');
    ++digits;
  }
  return n;
}

class Pass {
 public:
  Pass(Database& db, std::string& error) : db_(db), error_(error) {}
  bool Run();

 private:
  bool Fail(const char* what) {
    error_ = std::string("search pass: ") + what + ": " + sqlite3_errmsg(db_.Handle());
    return false;
  }
  bool Prepare(Statement& s, const char* sql) { return s.Prepare(db_.Handle(), sql) || Fail(sql); }
  bool LoadAreas();
  bool LoadFeatures();
  void MergeLines(std::vector<std::size_t>& members, SearchObject base);
  bool WriteObjects();
  bool WriteWords();
  bool LoadInterpolations();
  bool WriteAddress(std::int64_t feature, const AddressTags& tags, Statement& geometry,
                    Statement& insert);
  bool LoadAddresses();
  bool WriteSegments();
  bool WriteCrossings();
  std::size_t NearestStreet(const std::string& folded, FixedPoint p, std::size_t& way,
                            LineProjection& onWay) const;

  Database& db_;
  std::string& error_;
  AreaLocator areas_;
  std::vector<Way> ways_;
  std::vector<SearchObject> objects_;
  std::unordered_map<std::string, std::vector<std::size_t>> streetsByName_;
  // Address points are written as they are read; of them the pass keeps only what the
  // street segments need, so that memory does not grow with the number of houses.
  std::vector<std::pair<std::int64_t, int>> interpolations_;  // way feature, parity
  std::unordered_map<std::uint64_t, CornerAddress> corners_;  // by PointKey
  std::map<std::pair<std::size_t, int>, Stretch> stretches_;  // by way and parity
  std::int64_t addressPointCategory_ = -1;
};

bool Pass::LoadAreas() {
  // A boundary's feature: the same OpenStreetMap id and name (ways and relations share
  // ids, so the id alone could name another boundary).
  std::map<std::pair<std::int64_t, std::string>, std::int64_t> boundaryFeature;
  int boundaryCategory = static_cast<int>(
      db_.QueryInt("SELECT code FROM category WHERE name = 'boundary.administrative'", 0));
  Statement features;
  if (!Prepare(features,
               "SELECT f.osm_id, f.name, f.id FROM feature f JOIN category c ON c.code = f.category "
               "WHERE c.name = 'boundary.administrative' ORDER BY f.id DESC")) {
    return false;
  }
  while (features.Step()) boundaryFeature[{features.Int(0), features.Text(1)}] = features.Int(2);
  Statement s;
  if (!Prepare(s, "SELECT code, level, name, folded, label_lon, label_lat, min_lon, min_lat, "
                  "max_lon, max_lat, rings, osm_id FROM area")) {
    return false;
  }
  while (s.Step()) {
    std::int64_t code = s.Int(0);
    if (code == kRootAreaCode || s.IsNull(10)) continue;
    AreaLocator::Shape shape;
    shape.code = code;
    if (!GeometryCodec::Decode(s.Blob(10), s.BlobSize(10), shape.rings)) continue;
    shape.box = FixedBounds::Of(shape.rings.points);
    shape.size = (static_cast<double>(shape.box.maxLon) - shape.box.minLon) *
                 (static_cast<double>(shape.box.maxLat) - shape.box.minLat);
    areas_.Add(std::move(shape));
    SearchObject area;
    area.type = kSearchArea;
    area.category = boundaryCategory;
    area.name = s.Text(2);
    area.folded = TextFold::Fold(area.name.c_str());
    if (area.folded.empty()) continue;
    auto f = boundaryFeature.find({s.Int(11), area.name});
    area.feature = f != boundaryFeature.end() ? f->second : 0;
    int level = static_cast<int>(s.Int(1));
    area.importance = (kAreaImportanceBase + std::max(0, 12 - level)) * kPriorityRange;
    area.position = FixedPoint{static_cast<std::int32_t>(s.Int(4)), static_cast<std::int32_t>(s.Int(5))};
    area.area = code;
    objects_.push_back(std::move(area));
  }
  areas_.Sort();
  return !s.Failed() || Fail("reading areas");
}

// Splits the ways of one name into streets: ways whose bounds come within kMergeDistance
// of each other are one street.
void Pass::MergeLines(std::vector<std::size_t>& members, SearchObject base) {
  std::sort(members.begin(), members.end(), [this](std::size_t a, std::size_t b) {
    return ways_[a].box.minLon < ways_[b].box.minLon;
  });
  std::vector<std::size_t> parent(members.size());
  std::iota(parent.begin(), parent.end(), 0);
  auto root = [&parent](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    const FixedBounds& a = ways_[members[i]].box;
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      const FixedBounds& b = ways_[members[j]].box;
      if (static_cast<std::int64_t>(b.minLon) > static_cast<std::int64_t>(a.maxLon) + kMergeDistance) break;
      if (static_cast<std::int64_t>(b.minLat) <= static_cast<std::int64_t>(a.maxLat) + kMergeDistance &&
          static_cast<std::int64_t>(a.minLat) <= static_cast<std::int64_t>(b.maxLat) + kMergeDistance) {
        parent[root(j)] = root(i);
      }
    }
  }
  std::map<std::size_t, std::vector<std::size_t>> clusters;
  for (std::size_t i = 0; i < members.size(); ++i) clusters[root(i)].push_back(members[i]);
  for (auto& entry : clusters) {
    SearchObject street = base;
    street.ways = entry.second;
    objects_.push_back(std::move(street));
  }
}

bool Pass::LoadFeatures() {
  Statement s;
  if (!Prepare(s, "SELECT f.id, f.kind, f.category, f.priority, f.name, f.measure, f.geometry, "
                  "c.importance, c.search_type FROM feature f JOIN category c ON c.code = f.category "
                  "WHERE c.search_type > 0 AND f.name <> '' ORDER BY f.id")) {
    return false;
  }
  struct LineInfo {
    std::int64_t importance;
    double measure;
    std::string name;
    int category;
  };
  std::map<std::pair<int, std::string>, std::vector<std::size_t>> lines;
  std::vector<LineInfo> info;
  Geometry g;
  while (s.Step()) {
    int type = static_cast<int>(s.Int(8));
    if (type < kSearchPlace || type > kSearchOther) continue;
    if (!DecodeBlob(s, 6, g)) continue;
    int kind = static_cast<int>(s.Int(1));
    SearchObject object;
    object.type = type;
    object.feature = s.Int(0);
    object.category = static_cast<int>(s.Int(2));
    object.name = s.Text(4);
    object.folded = TextFold::Fold(object.name.c_str());
    if (object.folded.empty()) continue;
    object.importance = s.Int(7) * kPriorityRange + s.Int(3);
    std::vector<FixedPoint> ring = FirstRing(g);
    if (kind == kKindLine) {
      // Lines are merged by name first; their objects are made below.
      ways_.push_back(Way{object.feature, ring, FixedBounds::Of(ring)});
      info.push_back(LineInfo{object.importance, s.Double(5), object.name, object.category});
      lines[{type, object.folded}].push_back(ways_.size() - 1);
      continue;
    }
    object.position = PositionOf(kind, ring);
    object.area = areas_.Locate(object.position);
    objects_.push_back(std::move(object));
  }
  if (s.Failed()) return Fail("reading features");
  for (auto& entry : lines) {
    std::size_t first = objects_.size();
    SearchObject base;
    base.type = entry.first.first;
    base.folded = entry.first.second;
    MergeLines(entry.second, base);
    for (std::size_t i = first; i < objects_.size(); ++i) {
      SearchObject& street = objects_[i];
      // The longest way stands for the street: its name, category and middle.
      std::size_t best = street.ways[0];
      for (std::size_t w : street.ways) {
        if (info[w].measure > info[best].measure) best = w;
        street.importance = std::max(street.importance, info[w].importance);
      }
      street.feature = ways_[best].feature;
      street.name = info[best].name;
      street.category = info[best].category;
      street.position = PositionOf(kKindLine, ways_[best].line);
      street.area = areas_.Locate(street.position);
    }
  }
  return true;
}

bool Pass::WriteObjects() {
  std::sort(objects_.begin(), objects_.end(), [](const SearchObject& a, const SearchObject& b) {
    if (a.importance != b.importance) return a.importance > b.importance;
    if (a.folded != b.folded) return a.folded < b.folded;
    if (a.type != b.type) return a.type < b.type;
    return a.feature < b.feature;
  });
  Statement insert, member;
  if (!Prepare(insert, "INSERT INTO search_object(id, feature, type, category, name, folded, "
                       "importance, lon, lat, area) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)") ||
      !Prepare(member, "INSERT OR IGNORE INTO street_feature(object, feature) VALUES(?1, ?2)")) {
    return false;
  }
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    SearchObject& o = objects_[i];
    o.id = static_cast<std::int64_t>(i) + 1;
    insert.BindInt(1, o.id);
    insert.BindInt(2, o.feature);
    insert.BindInt(3, o.type);
    insert.BindInt(4, o.category);
    insert.BindText(5, o.name);
    insert.BindText(6, o.folded);
    insert.BindInt(7, o.importance);
    insert.BindInt(8, o.position.lon);
    insert.BindInt(9, o.position.lat);
    insert.BindInt(10, o.area);
    if (!insert.Run()) return Fail("writing search objects");
    insert.Reset();
    for (std::size_t w : o.ways) {
      member.BindInt(1, o.id);
      member.BindInt(2, ways_[w].feature);
      if (!member.Run()) return Fail("writing street features");
      member.Reset();
    }
    if (o.type == kSearchStreet) streetsByName_[o.folded].push_back(i);
  }
  return db_.Exec("INSERT INTO search_fts(search_fts) VALUES('rebuild')", error_);
}

// The word index of the fuzzy search: every distinct word of the names under each of
// its keys.
bool Pass::WriteWords() {
  std::set<std::string> words;
  for (const SearchObject& o : objects_) {
    for (std::string& w : TextFold::Words(o.folded)) words.insert(std::move(w));
  }
  Statement insert;
  if (!Prepare(insert, "INSERT OR IGNORE INTO search_word_key(key, word) VALUES(?1, ?2)")) {
    return false;
  }
  for (const std::string& w : words) {
    std::size_t letters = WordKeys::Letters(w);
    // A word too long to be within a searched word's typos is filed under itself alone.
    int deletions = letters > WordKeys::kMaxKeyedLetters ? 0 : WordKeys::AllowedTypos(letters);
    for (const std::string& key : WordKeys::Of(w, deletions)) {
      insert.BindText(1, key);
      insert.BindText(2, w);
      if (!insert.Run()) return Fail("writing the word index");
      insert.Reset();
    }
  }
  return true;
}

// The street of that folded name whose ways come nearest to `p`; objects_.size() when
// none is within kAddressReach.
std::size_t Pass::NearestStreet(const std::string& folded, FixedPoint p, std::size_t& way,
                                LineProjection& onWay) const {
  std::size_t best = objects_.size();
  auto it = streetsByName_.find(folded);
  if (it == streetsByName_.end()) return best;
  double bestDistance = kAddressReach;
  for (std::size_t object : it->second) {
    for (std::size_t w : objects_[object].ways) {
      LineProjection proj = StreetGeometry::Project(ways_[w].line, p);
      if (proj.distance <= bestDistance) {
        bestDistance = proj.distance;
        best = object;
        way = w;
        onWay = proj;
      }
    }
  }
  return best;
}

int ParityOf(std::int64_t number) { return number % 2 != 0 ? kParityOdd : kParityEven; }

// The interpolation ways, and the corners where their numbers are to be found.
bool Pass::LoadInterpolations() {
  Statement tags, geometry;
  if (!Prepare(tags, "SELECT feature, value FROM attribute WHERE name = 'addr:interpolation' "
                     "ORDER BY feature") ||
      !Prepare(geometry, "SELECT geometry FROM feature WHERE id = ?1 AND kind = 2")) {
    return false;
  }
  std::vector<std::pair<std::int64_t, std::string>> ways;
  while (tags.Step()) {
    std::int64_t feature = tags.Int(0);
    // A repeated key: the last value stands.
    if (!ways.empty() && ways.back().first == feature) ways.pop_back();
    ways.emplace_back(feature, tags.Text(1));
  }
  if (tags.Failed()) return Fail("reading interpolation tags");
  Geometry g;
  for (const auto& way : ways) {
    if (way.second.empty()) continue;
    int parity = way.second == "odd" ? kParityOdd : way.second == "even" ? kParityEven : kParityAll;
    interpolations_.emplace_back(way.first, parity);
    geometry.BindInt(1, way.first);
    bool found = geometry.Step() && DecodeBlob(geometry, 0, g);
    geometry.Reset();
    if (!found) continue;
    for (const FixedPoint& p : FirstRing(g)) corners_.emplace(PointKey(p), CornerAddress());
  }
  return true;
}

// Writes the address point of one feature, if it is one whose street is near, and notes
// what the segments need of it.
bool Pass::WriteAddress(std::int64_t feature, const AddressTags& tags, Statement& geometry,
                        Statement& insert) {
  if (tags.street.empty()) return true;
  geometry.BindInt(1, feature);
  Geometry g;
  bool found = geometry.Step() && DecodeBlob(geometry, 1, g);
  int kind = found ? static_cast<int>(geometry.Int(0)) : 0;
  // Address points of their own keep the number in ref.
  std::string number = tags.number;
  if (found && number.empty() && geometry.Int(2) == addressPointCategory_) number = geometry.Text(3);
  geometry.Reset();
  if (!found || number.empty()) return true;
  std::int64_t value = LeadingNumber(number);
  if (value <= 0) return true;
  FixedPoint position = PositionOf(kind, FirstRing(g));
  std::size_t way = 0;
  LineProjection onWay;
  std::size_t object = NearestStreet(TextFold::Fold(tags.street.c_str()), position, way, onWay);
  if (object == objects_.size()) return true;
  insert.BindInt(1, objects_[object].id);
  insert.BindInt(2, value);
  insert.BindText(3, number);
  insert.BindInt(4, position.lon);
  insert.BindInt(5, position.lat);
  insert.BindInt(6, feature);
  if (!insert.Run()) return Fail("writing address points");
  insert.Reset();
  auto corner = corners_.find(PointKey(position));
  if (corner != corners_.end() && !corner->second.found) {
    corner->second = CornerAddress{true, object, value};
  }
  auto stretch = stretches_.emplace(std::make_pair(way, ParityOf(value)),
                                    Stretch{onWay.along, onWay.along, object, value, value});
  if (!stretch.second) {
    Stretch& s = stretch.first->second;
    if (onWay.along < s.loAlong) {
      s.loAlong = onWay.along;
      s.loObject = object;
      s.loNumber = value;
    }
    if (onWay.along > s.hiAlong) {
      s.hiAlong = onWay.along;
      s.hiNumber = value;
    }
  }
  return true;
}

bool Pass::LoadAddresses() {
  if (!LoadInterpolations()) return false;
  addressPointCategory_ = db_.QueryInt("SELECT code FROM category WHERE name = 'addr.point'", -1);
  // The attributes come by feature: each feature's address is written once all its
  // tags are read.
  Statement tags, geometry, insert;
  if (!Prepare(tags, "SELECT feature, name, value FROM attribute WHERE name IN "
                     "('addr:street', 'addr:housenumber') ORDER BY feature") ||
      !Prepare(geometry, "SELECT kind, geometry, category, ref FROM feature WHERE id = ?1") ||
      !Prepare(insert, "INSERT INTO address(object, number, label, lon, lat, feature) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")) {
    return false;
  }
  std::int64_t feature = 0;
  AddressTags current;
  bool any = false;
  while (tags.Step()) {
    std::int64_t next = tags.Int(0);
    if (any && next != feature) {
      if (!WriteAddress(feature, current, geometry, insert)) return false;
      current = AddressTags();
    }
    feature = next;
    any = true;
    std::string name = tags.Text(1);
    (name == "addr:street" ? current.street : current.number) = tags.Text(2);
  }
  if (tags.Failed()) return Fail("reading address tags");
  return !any || WriteAddress(feature, current, geometry, insert);
}

bool Pass::WriteSegments() {
  Statement insert;
  if (!Prepare(insert, "INSERT INTO street_segment(object, feature, first_number, last_number, "
                       "parity, source, geometry) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")) {
    return false;
  }
  std::vector<std::uint8_t> blob;
  auto write = [&](std::int64_t object, std::int64_t feature, std::int64_t first,
                   std::int64_t last, int parity, int source,
                   const std::vector<FixedPoint>& line) {
    Geometry stretch;
    stretch.points = line;
    stretch.ringSizes.push_back(static_cast<std::uint32_t>(line.size()));
    blob.clear();
    GeometryCodec::Encode(stretch, blob);
    insert.BindInt(1, object);
    insert.BindInt(2, feature);
    insert.BindInt(3, first);
    insert.BindInt(4, last);
    insert.BindInt(5, parity);
    insert.BindInt(6, source);
    insert.BindBlob(7, blob.data(), blob.size());
    bool ok = insert.Run();
    insert.Reset();
    return ok || Fail("writing street segments");
  };

  // Interpolation ways: the numbers of the address points on their corners, with the
  // parity the way gives.
  Statement geometry;
  if (!Prepare(geometry, "SELECT geometry FROM feature WHERE id = ?1 AND kind = 2")) return false;
  Geometry g;
  for (const auto& interpolation : interpolations_) {
    std::int64_t id = interpolation.first;
    geometry.BindInt(1, id);
    bool found = geometry.Step() && DecodeBlob(geometry, 0, g);
    geometry.Reset();
    if (!found) continue;
    std::vector<FixedPoint> line = FirstRing(g);
    std::size_t previous = line.size();
    for (std::size_t v = 0; v < line.size(); ++v) {
      auto at = corners_.find(PointKey(line[v]));
      if (at == corners_.end() || !at->second.found) continue;
      if (previous < line.size()) {
        const CornerAddress& a = corners_[PointKey(line[previous])];
        const CornerAddress& b = at->second;
        if (a.object == b.object && a.number != b.number) {
          std::vector<FixedPoint> stretch(line.begin() + static_cast<std::ptrdiff_t>(previous),
                                       line.begin() + static_cast<std::ptrdiff_t>(v) + 1);
          if (!write(objects_[a.object].id, id, a.number, b.number, interpolation.second,
                     kSegmentInterpolation, stretch)) return false;
        }
      }
      previous = v;
    }
  }

  // Address points along a street: per way and side of the odd and even numbers, the
  // stretch of the way from the first to the last of them.
  for (const auto& entry : stretches_) {
    const Stretch& s = entry.second;
    const Way& way = ways_[entry.first.first];
    std::vector<FixedPoint> stretch = StreetGeometry::Cut(way.line, s.loAlong, s.hiAlong);
    if (!write(objects_[s.loObject].id, way.feature, s.loNumber, s.hiNumber, entry.first.second,
               kSegmentStreet, stretch)) {
      return false;
    }
  }
  return true;
}

bool Pass::WriteCrossings() {
  struct Corner {
    std::int32_t lon, lat;
    std::size_t object;
    bool operator<(const Corner& o) const {
      if (lon != o.lon) return lon < o.lon;
      if (lat != o.lat) return lat < o.lat;
      return object < o.object;
    }
  };
  std::vector<Corner> corners;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i].type != kSearchStreet) continue;
    for (std::size_t w : objects_[i].ways) {
      for (const FixedPoint& p : ways_[w].line) corners.push_back(Corner{p.lon, p.lat, i});
    }
  }
  std::sort(corners.begin(), corners.end());
  Statement insert;
  if (!Prepare(insert, "INSERT OR IGNORE INTO crossing(object_a, object_b, lon, lat) "
                       "VALUES(?1, ?2, ?3, ?4)")) {
    return false;
  }
  std::size_t i = 0;
  while (i < corners.size()) {
    std::size_t j = i;
    std::vector<std::size_t> here;
    while (j < corners.size() && corners[j].lon == corners[i].lon && corners[j].lat == corners[i].lat) {
      if (here.empty() || here.back() != corners[j].object) here.push_back(corners[j].object);
      ++j;
    }
    for (std::size_t a = 0; a < here.size(); ++a) {
      for (std::size_t b = 0; b < here.size(); ++b) {
        if (a == b || objects_[here[a]].folded == objects_[here[b]].folded) continue;
        insert.BindInt(1, objects_[here[a]].id);
        insert.BindInt(2, objects_[here[b]].id);
        insert.BindInt(3, corners[i].lon);
        insert.BindInt(4, corners[i].lat);
        if (!insert.Run()) return Fail("writing crossings");
        insert.Reset();
      }
    }
    i = j;
  }
  return true;
}

bool Pass::Run() {
  if (!db_.Exec("SAVEPOINT search_pass", error_)) return false;
  bool ok = LoadAreas() && LoadFeatures() && WriteObjects() && WriteWords() && LoadAddresses() &&
            WriteSegments() && WriteCrossings();
  std::string ignored;
  if (!ok) {
    db_.Exec("ROLLBACK TO search_pass; RELEASE search_pass", ignored);
    return false;
  }
  return db_.Exec("RELEASE search_pass", error_);
}

}  // namespace

bool BuildSearchTables(Database& db, std::string& error) {
  error.clear();
  Pass pass(db, error);
  return pass.Run();
}

}  // namespace QxHost
