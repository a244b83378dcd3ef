// Writing the tables of a map file (docs/map-format.md).
#include "MapWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "MapFormat.h"
#include "MapSchema.h"
#include "TextFold.h"

namespace QxHost {
namespace {

// Settings for a file that is written once by one process: a failed run deletes the
// file, so it needs no journal and no syncing until the end.
const char kWriteSettings[] =
    "PRAGMA page_size = 4096; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
    "PRAGMA locking_mode = EXCLUSIVE; PRAGMA temp_store = MEMORY;"
    "PRAGMA cache_size = -262144;";

bool IsNumber(const char* value) {
  const char* p = value;
  if (*p == '-') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (*p == '.') {
    ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  }
  return *p == '\0';
}

bool IsYesNo(const char* value) {
  return std::strcmp(value, "yes") == 0 || std::strcmp(value, "no") == 0 ||
         std::strcmp(value, "true") == 0 || std::strcmp(value, "false") == 0;
}

bool EndsWith(const char* text, std::size_t size, const char* tail) {
  std::size_t tailSize = std::strlen(tail);
  return size >= tailSize && std::memcmp(text + size - tailSize, tail, tailSize) == 0;
}

// The longest prefix of `size` bytes or fewer that ends on a whole UTF-8 character.
std::size_t Utf8Cut(const char* text, std::size_t size) {
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return size;
}

// Position on a Hilbert curve over a 65536 by 65536 grid: boxes inserted in this order
// land in neighbouring R*Tree nodes, which keeps the build fast and the tree tight.
std::uint64_t HilbertIndex(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t n = 1u << 16;
  std::uint64_t d = 0;
  for (std::uint32_t s = n / 2; s > 0; s /= 2) {
    std::uint32_t rx = (x & s) > 0 ? 1 : 0;
    std::uint32_t ry = (y & s) > 0 ? 1 : 0;
    d += static_cast<std::uint64_t>(s) * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = n - 1 - x;
        y = n - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

void Extend(Box& into, const Box& box, bool& empty) {
  if (empty) {
    into = box;
    empty = false;
    return;
  }
  into.minLon = std::min(into.minLon, box.minLon);
  into.minLat = std::min(into.minLat, box.minLat);
  into.maxLon = std::max(into.maxLon, box.maxLon);
  into.maxLat = std::max(into.maxLat, box.maxLat);
}

}  // namespace

bool MapWriter::Create(const std::string& path, std::string& error) {
  if (!db_.Create(path, error) || !db_.Exec(kWriteSettings, error) ||
      !MapSchema::CreateTables(db_, error) || !db_.Exec("BEGIN", error)) {
    return false;
  }
  if (!insertFeature_.Prepare(db_.Handle(),
                              "INSERT INTO feature(id, kind, category, priority, name, ref, "
                              "flags, layer, measure, osm_type, osm_id, geometry) "
                              "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)") ||
      !insertAttribute_.Prepare(db_.Handle(),
                                "INSERT INTO attribute(feature, seq, first, name, value) "
                                "VALUES(?,?,?,?,?)")) {
    error = sqlite3_errmsg(db_.Handle());
    return false;
  }
  return true;
}

bool MapWriter::Fail(const char* what) {
  error_ = std::string(what) + ": " + sqlite3_errmsg(db_.Handle());
  return false;
}

bool MapWriter::AddFeature(const FeatureRecord& feature, const Geometry& geometry,
                           const TagList& tags) {
  if (featureCount_ >= 0xFFFFFFFFll) {
    error_ = "more features than a map file can number";
    return false;
  }
  std::uint32_t id = static_cast<std::uint32_t>(featureCount_ + 1);
  blob_.clear();
  GeometryCodec::Encode(geometry, blob_);
  Statement& f = insertFeature_;
  f.Reset();
  f.BindInt(1, id);
  f.BindInt(2, feature.kind);
  f.BindInt(3, feature.category->code);
  f.BindInt(4, feature.category->priority);
  f.BindText(5, feature.name);
  f.BindText(6, feature.ref);
  f.BindInt(7, feature.flags);
  f.BindInt(8, feature.layer);
  f.BindDouble(9, feature.measure);
  f.BindInt(10, feature.osmType);
  f.BindInt(11, feature.osmId);
  f.BindBlob(12, blob_.data(), blob_.size());
  if (!f.Run()) return Fail("feature");

  int seq = 0;
  for (const auto& tag : tags) {
    std::size_t keySize = std::strlen(tag.first);
    if (keySize == 0 || keySize > kAttrNameMax) continue;
    std::size_t valueSize = std::strlen(tag.second);
    char first[kAttrFirstMax] = {'t', 's', '.', '-', '\0'};
    if (IsNumber(tag.second)) first[1] = 'n';
    else if (IsYesNo(tag.second)) first[1] = 'y';
    if (valueSize > kAttrValueMax) {
      valueSize = Utf8Cut(tag.second, kAttrValueMax);
      first[2] = '~';
    }
    if (EndsWith(tag.first, keySize, ":forward")) first[3] = '>';
    else if (EndsWith(tag.first, keySize, ":backward")) first[3] = '<';
    Statement& a = insertAttribute_;
    a.Reset();
    a.BindInt(1, id);
    a.BindInt(2, seq++);
    a.BindText(3, first, 4);
    a.BindText(4, tag.first, keySize);
    a.BindText(5, tag.second, valueSize);
    if (!a.Run()) return Fail("attribute");
    ++attributeCount_;
  }

  Box box = Geodesy::Bounds(geometry);
  bool empty = featureCount_ == 0;
  Extend(bounds_, box, empty);
  featureBoxes_.push_back(BoxEntry{0, id, box});
  ++featureCount_;
  return true;
}

bool MapWriter::WriteBoxes(const char* table, std::vector<BoxEntry>& boxes) {
  if (boxes.empty()) return true;
  Box all = boxes[0].box;
  bool empty = false;
  for (const BoxEntry& entry : boxes) Extend(all, entry.box, empty);
  double width = static_cast<double>(all.maxLon) - all.minLon + 1;
  double height = static_cast<double>(all.maxLat) - all.minLat + 1;
  for (BoxEntry& entry : boxes) {
    double cx = (static_cast<double>(entry.box.minLon) + entry.box.maxLon) / 2 - all.minLon;
    double cy = (static_cast<double>(entry.box.minLat) + entry.box.maxLat) / 2 - all.minLat;
    entry.order = HilbertIndex(static_cast<std::uint32_t>(cx / width * 65535),
                               static_cast<std::uint32_t>(cy / height * 65535));
  }
  std::sort(boxes.begin(), boxes.end(),
            [](const BoxEntry& a, const BoxEntry& b) { return a.order < b.order; });
  std::string sql = std::string("INSERT INTO ") + table +
                    " VALUES(?,?,?,?,?)";
  Statement insert;
  if (!insert.Prepare(db_.Handle(), sql.c_str())) return Fail(table);
  for (const BoxEntry& entry : boxes) {
    insert.Reset();
    insert.BindInt(1, entry.id);
    insert.BindInt(2, entry.box.minLon);
    insert.BindInt(3, entry.box.maxLon);
    insert.BindInt(4, entry.box.minLat);
    insert.BindInt(5, entry.box.maxLat);
    if (!insert.Run()) return Fail(table);
  }
  return true;
}

bool MapWriter::Finish(const std::deque<Category>& categories, const AreaTree& areas,
                       const std::map<std::string, std::string>& facts) {
  Statement category;
  if (!category.Prepare(db_.Handle(),
                        "INSERT INTO category(code, name, kind, importance, search_type) "
                        "VALUES(?,?,?,?,?)")) {
    return Fail("category");
  }
  for (const Category& c : categories) {
    category.Reset();
    category.BindInt(1, c.code);
    category.BindText(2, c.name);
    category.BindInt(3, c.kind);
    category.BindInt(4, c.importance);
    category.BindInt(5, c.searchType);
    if (!category.Run()) return Fail("category");
  }

  Statement area;
  if (!area.Prepare(db_.Handle(),
                    "INSERT INTO area(code, parent, level, name, folded, label_lon, label_lat, "
                    "min_lon, min_lat, max_lon, max_lat, rings, osm_id) "
                    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)")) {
    return Fail("area");
  }
  std::vector<BoxEntry> areaBoxes;
  for (const AdminArea& a : areas.Areas()) {
    area.Reset();
    area.BindInt(1, a.code);
    if (a.parent == 0) area.BindNull(2);
    else area.BindInt(2, a.parent);
    area.BindInt(3, a.level);
    area.BindText(4, a.name);
    area.BindText(5, TextFold::Fold(a.name.c_str()));
    area.BindInt(6, a.label.lon);
    area.BindInt(7, a.label.lat);
    area.BindInt(8, a.box.minLon);
    area.BindInt(9, a.box.minLat);
    area.BindInt(10, a.box.maxLon);
    area.BindInt(11, a.box.maxLat);
    if (a.rings.points.empty()) {
      area.BindNull(12);
    } else {
      blob_.clear();
      GeometryCodec::Encode(a.rings, blob_);
      area.BindBlob(12, blob_.data(), blob_.size());
    }
    area.BindInt(13, a.osmId);
    if (!area.Run()) return Fail("area");
    areaBoxes.push_back(BoxEntry{0, a.code, a.box});
  }
  if (!WriteBoxes("feature_box", featureBoxes_) || !WriteBoxes("area_box", areaBoxes)) {
    return false;
  }
  const Box& all = areas.Areas().empty() ? bounds_ : areas.Areas()[0].box;
  std::map<std::string, std::string> rows = facts;
  rows["min_lon"] = std::to_string(all.minLon);
  rows["min_lat"] = std::to_string(all.minLat);
  rows["max_lon"] = std::to_string(all.maxLon);
  rows["max_lat"] = std::to_string(all.maxLat);
  rows["features"] = std::to_string(featureCount_);
  rows["areas"] = std::to_string(areas.Areas().size());
  Statement meta;
  if (!meta.Prepare(db_.Handle(), "INSERT INTO meta(key, value) VALUES(?,?)")) {
    return Fail("meta");
  }
  for (const auto& row : rows) {
    meta.Reset();
    meta.BindText(1, row.first);
    meta.BindText(2, row.second);
    if (!meta.Run()) return Fail("meta");
  }
  return true;
}

void MapWriter::Close() {
  insertFeature_.Finalize();
  insertAttribute_.Finalize();
  db_.Close();
}

}  // namespace QxHost
