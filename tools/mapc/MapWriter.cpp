// Writing the tables of a map file (docs/map-format.md).
#include "MapWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "MapFormat.h"
#include "MapSchema.h"
#include "TextFold.h"
#include "Utf8Text.h"

namespace QxHost {
namespace {

// Settings for a file that is written once by one process: a failed run deletes the
// file, so it needs no journal and no syncing until the end. Sorts for the indexes and
// the search pass's temporary tables go to temporary files, and the page cache is a
// fixed budget, so that memory does not grow with the input.
const char kWriteSettings[] =
    "PRAGMA page_size = 4096; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
    "PRAGMA locking_mode = EXCLUSIVE; PRAGMA temp_store = FILE;"
    "PRAGMA cache_size = -131072;";

// Takes an optional minus, digits, and optionally a point with more digits. "-3" and "2.50" pass;
// an empty text, "+3", ".5", "5." and "3 m" do not.
bool IsNumber(const char* value) {
  const char* p = value;
  if (*p == '-') ++p;
  // The cast is needed because isdigit is undefined for negative values, which bytes of UTF-8 text
  // can be as plain char.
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
  // The size is compared first, so that the pointer never moves before the start of the text.
  return size >= tailSize && std::memcmp(text + size - tailSize, tail, tailSize) == 0;
}

// The first box replaces the old content instead of joining it, so that the initial value of the
// bounds does not count.
void Extend(FixedBounds& into, const FixedBounds& box, bool& empty) {
  if (empty) {
    into = box;
    empty = false;
    return;
  }
  into.Include(box);
}

}  // namespace

// The order matters. SQLite takes a page size only before the file has content, and cannot change
// the journal mode inside a transaction, so the settings come before the tables and BEGIN. The
// inserts can be prepared only when their tables exist. One open transaction spares a transaction
// per row.
bool MapWriter::Create(const std::string& path, std::string& error) {
  if (!db_.Create(path, error) || !db_.Exec(kWriteSettings, error) ||
      !MapSchema::CreateTables(db_, error) || !db_.Exec("BEGIN", error) ||
      !DeferIndexes(error)) {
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

bool MapWriter::DeferIndexes(std::string& error) {
  // An index built once over the finished table is much faster than one kept up to date
  // through every insert: the indexes of the tables this writer fills are dropped now and
  // made again from their own definitions when the rows are in.
  Statement list;
  // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE have no SQL text; they cannot be
  // dropped, so they are passed over.
  if (!list.Prepare(db_.Handle(),
                    "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                    "sql IS NOT NULL AND tbl_name IN ('feature', 'attribute', 'area')")) {
    error = sqlite3_errmsg(db_.Handle());
    return false;
  }
  std::vector<std::string> names;
  while (list.Step()) {
    // Copied, since SQLite's column text does not outlive the next step. The names are gathered
    // first because an index cannot be dropped while this query is still running.
    names.emplace_back(list.Text(0), list.TextSize(0));
    deferredIndexes_.emplace_back(list.Text(1), list.TextSize(1));
  }
  list.Finalize();
  for (const std::string& name : names) {
    std::string drop = "DROP INDEX \"" + name + "\"";
    if (!db_.Exec(drop.c_str(), error)) return false;
  }
  return true;
}

// Call it directly after the failed step, before another SQLite call replaces the message. It
// returns false so that callers can return it.
bool MapWriter::Fail(const char* what) {
  error_ = std::string(what) + ": " + sqlite3_errmsg(db_.Handle());
  return false;
}

// Writes the feature row, then one attribute row per tag, and keeps the box for Finish. The count
// goes up only at the end, after every row is in.
bool MapWriter::AddFeature(const FeatureRecord& feature, const Geometry& geometry,
                           const TagList& tags) {
  // Ids are 32 bits wide and start at 1. The last one given is 0xFFFFFFFF; one more would wrap to
  // 0.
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
    // Skipped before seq is taken, so the numbers of a feature's attributes have no gaps.
    if (keySize == 0 || keySize > kAttrNameMax) continue;
    std::size_t valueSize = std::strlen(tag.second);
    // Position 1 tells the value's type (s, n for a number, y for yes or no), position 2 whether
    // it was cut, position 3 the direction in the key. "maxspeed:forward" with "50" gives "tn.>".
    char first[kAttrFirstMax] = {'t', 's', '.', '-', '\0'};
    if (IsNumber(tag.second)) first[1] = 'n';
    else if (IsYesNo(tag.second)) first[1] = 'y';
    // The type mark above was made from the whole value; the mark here tells a reader that the
    // stored text is incomplete.
    if (valueSize > kAttrValueMax) {
      valueSize = Utf8Text::CutSize(tag.second, valueSize, kAttrValueMax);
      first[2] = '~';
    }
    if (EndsWith(tag.first, keySize, ":forward")) first[3] = '>';
    else if (EndsWith(tag.first, keySize, ":backward")) first[3] = '<';
    Statement& a = insertAttribute_;
    a.Reset();
    a.BindInt(1, id);
    a.BindInt(2, seq++);
    // Four characters, without the closing zero.
    a.BindText(3, first, 4);
    a.BindText(4, tag.first, keySize);
    a.BindText(5, tag.second, valueSize);
    if (!a.Run()) return Fail("attribute");
    ++attributeCount_;
  }

  FixedBounds box = FixedBounds::Of(geometry.points);
  // True for the first feature only, whose box starts the bounds.
  bool empty = featureCount_ == 0;
  Extend(bounds_, box, empty);
  // Held in memory for all features, so that Finish can load the box table in one go.
  featureBoxes_.push_back(RTreeLoader::Entry{id, box});
  ++featureCount_;
  return true;
}

bool MapWriter::WriteBoxes(const char* table, std::vector<RTreeLoader::Entry>& boxes) {
  std::string error;
  if (!RTreeLoader::Load(db_, table, boxes, error)) {
    error_ = error;
    return false;
  }
  return true;
}

// Comes after the last AddFeature: it writes the categories and areas, then the boxes gathered so
// far, then the dropped indexes, and last the totals. Any failure stops it with the reason in
// error_.
bool MapWriter::Finish(const std::deque<Category>& categories, const AreaNesting& areas,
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
  std::vector<RTreeLoader::Entry> areaBoxes;
  for (const AdminArea& a : areas.Areas()) {
    area.Reset();
    area.BindInt(1, a.code);
    // Code 0 stands for no parent and is stored as NULL.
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
    // An area without rings is still written, with NULL for its shape, and its box still goes into
    // area_box.
    if (a.rings.points.empty()) {
      area.BindNull(12);
    } else {
      blob_.clear();
      GeometryCodec::Encode(a.rings, blob_);
      area.BindBlob(12, blob_.data(), blob_.size());
    }
    area.BindInt(13, a.osmId);
    if (!area.Run()) return Fail("area");
    areaBoxes.push_back(RTreeLoader::Entry{a.code, a.box});
  }
  if (!WriteBoxes("feature_box", featureBoxes_) || !WriteBoxes("area_box", areaBoxes)) {
    return false;
  }
  // All rows of the indexed tables are in by now, so each index is built in a single run.
  for (const std::string& sql : deferredIndexes_) {
    if (!db_.Exec(sql.c_str(), error_)) return false;
  }
  // Swapping with an empty vector frees the memory, which clear would keep.
  std::vector<RTreeLoader::Entry>().swap(featureBoxes_);
  // With areas present, the map's bounds are the box of the first area, even where features reach
  // beyond it; the box around the features serves only when there are no areas.
  const FixedBounds& all = areas.Areas().empty() ? bounds_ : areas.Areas()[0].box;
  // A copy, so that the caller's facts stay unchanged. The keys set below replace facts of the
  // same name.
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

// The statements go first, because SQLite does not fully close a connection that still has open
// ones.
void MapWriter::Close() {
  insertFeature_.Finalize();
  insertAttribute_.Finalize();
  db_.Close();
}

}  // namespace QxHost
