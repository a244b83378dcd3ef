// Checks of a compiled map file through SQLite and through the host engine.
#include "MapFileCheck.h"

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "Database.h"
#include "GeometryCodec.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Read.h"
#include "MapFormat.h"
#include "Statement.h"
#include "Utf8Text.h"

namespace {

using QxHost::FixedPoint;
using QxHost::Geometry;
using QxHost::Statement;

// A closed box in the file's fixed point: points on an edge count as inside. Braced initialisers
// rely on the field order, both minimums before both maximums.
struct Bounds {
  long long minLon = 0, minLat = 0, maxLon = 0, maxLat = 0;
  bool Holds(const FixedPoint& p) const {
    return p.lon >= minLon && p.lon <= maxLon && p.lat >= minLat && p.lat <= maxLat;
  }
};

// True for a non-NULL column of at most `limit` bytes of valid UTF-8. Comparing strlen with the
// stored size rejects an embedded zero byte: five bytes "ab\0cd" measure 2 and fail. Empty text
// passes, so callers that need content test the size themselves.
bool Text(const Statement& s, int column, std::size_t limit) {
  const char* text = s.Text(column);
  std::size_t size = s.TextSize(column);
  return text != nullptr && size <= limit && std::strlen(text) == size &&
         QxHost::Utf8Text::IsValid(text, size);
}

// A geometry of its kind: one point, one line of two points or more, or closed rings
// of four points or more; every point inside the bounds.
bool Shape(const Geometry& g, int kind, const Bounds& bounds) {
  if (g.ringSizes.empty()) return false;
  if (kind == QxHost::kKindPoint && (g.ringSizes.size() != 1 || g.points.size() != 1)) return false;
  if (kind == QxHost::kKindLine && (g.ringSizes.size() != 1 || g.points.size() < 2)) return false;
  std::size_t start = 0;
  // `start` is the index of the current ring's first point. Rings of 5 and 4 points occupy points
  // 0 to 4 and 5 to 8. The ring sizes must not add up to more than the points held.
  for (std::uint32_t size : g.ringSizes) {
    if (kind == QxHost::kKindArea) {
      // The closing point is stored again, so the smallest ring, a triangle, is A, B, C, A.
      if (size < 4) return false;
      const FixedPoint& first = g.points[start];
      const FixedPoint& last = g.points[start + size - 1];
      if (first.lon != last.lon || first.lat != last.lat) return false;
    }
    start += size;
  }
  for (const FixedPoint& p : g.points) {
    if (!bounds.Holds(p)) return false;
  }
  return true;
}

// Returns the first problem found, or an empty string when the tables pass. The meta values come
// before the rows because the row checks use their bounds and counts.
std::string CheckTables(QxHost::Database& db) {
  if (db.QueryInt("PRAGMA application_id", 0) != QxHost::kApplicationId) return "application_id";
  if (db.QueryInt("PRAGMA user_version", 0) != QxHost::kFormatVersion) return "user_version";
  Statement integrity;
  // The argument 1 stops SQLite at the first error; a sound database gives a single row reading
  // "ok".
  if (!integrity.Prepare(db.Handle(), "PRAGMA integrity_check(1)") || !integrity.Step() ||
      std::strcmp(integrity.Text(0), "ok") != 0) {
    return "integrity_check";
  }
  std::map<std::string, std::string> meta;
  Statement m;
  if (!m.Prepare(db.Handle(), "SELECT key, value FROM meta")) return "meta table";
  while (m.Step()) {
    if (!Text(m, 0, 1000) || !Text(m, 1, 100000)) return "meta text not UTF-8";
    meta[m.Text(0)] = m.Text(1);
  }
  // Presence has to be settled before the conversions below: operator[] would add an absent key
  // with empty text, and std::stoll throws on that.
  for (const char* key : {"name", "source", "created", "mapping", "min_lon", "min_lat",
                          "max_lon", "max_lat", "features", "areas"}) {
    if (meta.count(key) == 0) return std::string("meta lacks ") + key;
  }
  Bounds bounds{std::stoll(meta["min_lon"]), std::stoll(meta["min_lat"]),
                std::stoll(meta["max_lon"]), std::stoll(meta["max_lat"])};
  if (bounds.minLon > bounds.maxLon || bounds.minLat > bounds.maxLat ||
      bounds.minLon < -QxHost::kMaxLon || bounds.maxLon > QxHost::kMaxLon ||
      bounds.minLat < -QxHost::kMaxLat || bounds.maxLat > QxHost::kMaxLat) {
    return "meta bounds";
  }
  if (db.QueryInt("SELECT count(*) FROM feature", -1) != std::stoll(meta["features"])) {
    return "meta features differs from the rows";
  }
  if (db.QueryInt("SELECT count(*) FROM area", -1) != std::stoll(meta["areas"])) {
    return "meta areas differs from the rows";
  }
  // Equal counts alone could hide a stray box. Features 1, 2, 3 and boxes 1, 2, 9 both count
  // three, but the join then finds feature 3 without a box.
  if (db.QueryInt("SELECT count(*) FROM feature_box", -1) != std::stoll(meta["features"]) ||
      db.QueryInt("SELECT count(*) FROM feature f LEFT JOIN feature_box b ON b.id = f.id "
                  "WHERE b.id IS NULL", -1) != 0) {
    return "feature_box rows";
  }

  Statement f;
  // The inner join loses no feature, since each was just shown to have a box. The category join is
  // a left one so that a feature with an unknown code still arrives, with NULL in column 12, and
  // can be reported.
  if (!f.Prepare(db.Handle(), "SELECT f.id, f.kind, f.name, f.ref, f.priority, f.flags, "
                              "f.layer, f.geometry, b.min_lon, b.max_lon, b.min_lat, b.max_lat, "
                              "c.code FROM feature f JOIN feature_box b ON b.id = f.id "
                              "LEFT JOIN category c ON c.code = f.category")) {
    return "feature table";
  }
  while (f.Step()) {
    std::string id = "feature " + std::to_string(f.Int(0));
    int kind = static_cast<int>(f.Int(1));
    if (f.Int(0) < 1 || f.Int(0) > 0xFFFFFFFFll) return id + ": id";
    if (kind < QxHost::kKindPoint || kind > QxHost::kKindArea) return id + ": kind";
    if (!Text(f, 2, 1u << 20) || !Text(f, 3, 1u << 20)) return id + ": name or ref";
    if (f.Int(4) < 0 || f.Int(4) > 127 || f.Int(5) < 0 || f.Int(5) > 15 || f.Int(6) < -5 ||
        f.Int(6) > 5) {
      return id + ": priority, flags or layer";
    }
    if (f.IsNull(12)) return id + ": category";
    Geometry g;
    if (!QxHost::GeometryCodec::Decode(f.Blob(7), f.BlobSize(7), g)) return id + ": geometry";
    if (!Shape(g, kind, bounds)) return id + ": shape or bounds";
    // The query lists both longitudes and then both latitudes, while Bounds takes the minimums
    // first, hence the order 8, 10, 9, 11.
    Bounds box{f.Int(8), f.Int(10), f.Int(9), f.Int(11)};
    // Only containment is required; a box wider than its geometry passes.
    for (const FixedPoint& p : g.points) {
      if (!box.Holds(p)) return id + ": box";
    }
  }
  // The loop also ends when a step fails, so a broken read must be told apart from the last row.
  if (f.Failed()) return "feature rows";

  Statement a;
  if (!a.Prepare(db.Handle(), "SELECT feature, seq, first, name, value FROM attribute "
                              "ORDER BY feature, seq")) {
    return "attribute table";
  }
  // Feature ids start at 1, so 0 matches no valid one and the first row opens a new group.
  long long feature = 0, seq = 0;
  while (a.Step()) {
    std::string id = "attribute " + std::to_string(a.Int(0)) + "/" + std::to_string(a.Int(1));
    if (a.Int(0) != feature) {
      feature = a.Int(0);
      seq = 0;
    }
    // Numbers run from 0 without gaps within a feature, which needs the query's ordering. Rows
    // 7/0, 7/1, 7/3 fail at the third, where 2 is expected.
    if (a.Int(1) != seq++) return id + ": seq";
    if (!Text(a, 2, QxHost::kAttrFirstMax) || !Text(a, 3, QxHost::kAttrNameMax) ||
        !Text(a, 4, QxHost::kAttrValueMax) || a.TextSize(3) == 0) {
      return id + ": texts";
    }
  }
  if (db.QueryInt("SELECT count(*) FROM attribute a LEFT JOIN feature f ON f.id = a.feature "
                  "WHERE f.id IS NULL", -1) != 0) {
    return "attribute of no feature";
  }

  Statement r;
  if (!r.Prepare(db.Handle(), "SELECT code, parent, level, name, folded, label_lon, label_lat, "
                              "rings FROM area ORDER BY code")) {
    return "area table";
  }
  bool root = false;
  while (r.Step()) {
    std::string id = "area " + std::to_string(r.Int(0));
    if (r.Int(0) < 1 || r.Int(0) > QxHost::kMaxLocalAreaCode) return id + ": code";
    // The root has no parent, level 0 and no rings. Every other area needs a parent with a lower
    // code than its own, so following parents can never loop.
    if (r.Int(0) == QxHost::kRootAreaCode) {
      root = r.IsNull(1) && r.Int(2) == 0 && r.IsNull(7);
      if (!root) return id + ": root";
    } else if (r.IsNull(1) || r.Int(1) >= r.Int(0) || r.Int(2) < 1 || r.Int(2) > 11) {
      return id + ": parent or level";
    }
    if (!Text(r, 3, 1u << 20) || !Text(r, 4, 1u << 20)) return id + ": name";
    if (!bounds.Holds(FixedPoint{static_cast<std::int32_t>(r.Int(5)),
                                 static_cast<std::int32_t>(r.Int(6))})) {
      return id + ": label";
    }
    // Rings are optional for areas below the root, but must be valid closed shapes when present.
    if (!r.IsNull(7)) {
      Geometry g;
      if (!QxHost::GeometryCodec::Decode(r.Blob(7), r.BlobSize(7), g) ||
          !Shape(g, QxHost::kKindArea, bounds)) {
        return id + ": rings";
      }
    }
  }
  if (!root) return "no root area";

  Statement o;
  if (!o.Prepare(db.Handle(), "SELECT name, folded FROM search_object")) return "search_object";
  while (o.Step()) {
    // Folded text may take four times the bytes allowed for the name.
    if (!Text(o, 0, 1u << 20) || !Text(o, 1, 1u << 22)) return "search_object text";
  }
  return "";
}

// strnlen gives `room` when no terminator is found, so an unterminated buffer fails. The UTF-8
// test also catches text cut off in the middle of a character.
bool EngineText(const char* text, std::size_t room) {
  std::size_t size = strnlen(text, room);
  return size < room && QxHost::Utf8Text::IsValid(text, size);
}

// Reads the file again through the engine's own interface and expects to meet `features` features.
// Problems are collected in one string instead of returned at once, so that every path reaches the
// clean-up at the end.
std::string CheckEngine(const std::string& path, long long features) {
  XEL_FILES files = XelFilesCreate();
  if (files == nullptr) return "engine: no file set";
  std::string problem;
  int number = XelFilesOpen(files, path.c_str(), 1);
  XEL_READER reader = number >= 1 ? XelReaderCreate(files) : nullptr;
  if (number < 1 || number > 255) {
    problem = "engine: open gives " + std::to_string(number);
  } else if (reader == nullptr) {
    problem = "engine: no reader";
  } else {
    _Bin_LonLat low{0, 0}, high{0, 0};
    XelFilesGetBound(files, low, high);
    // Degrees back to the file's fixed point: a little slack for the conversion.
    auto inside = [&](const tagLonLat& p) {
      // With low.lon at 134050001, a longitude that converts to 134050000.9 still passes, while
      // 134049999.9 does not.
      return std::isfinite(p.lon) && std::isfinite(p.lat) && p.lon * 1e7 >= low.lon - 1 &&
             p.lon * 1e7 <= high.lon + 1 && p.lat * 1e7 >= low.lat - 1 && p.lat * 1e7 <= high.lat + 1;
    };
    XelReaderReset(reader, nullptr, 0);
    long long walked = 0;
    char name[256], category[256], ref[256];
    _XEL_FEATURE_ID id{};
    tagLonLat* points = nullptr;
    // `count` is the feature's number of points; zero or less ends the walk. Testing `problem`
    // first keeps the reader from advancing after a failure, so the first message survives.
    for (int count; problem.empty() &&
                    (count = XelReaderNextFeature(reader, name, category, ref, id, points)) > 0;) {
      ++walked;
      if (!EngineText(name, sizeof name) || !EngineText(category, sizeof category) ||
          !EngineText(ref, sizeof ref)) {
        problem = "engine: feature texts";
      }
      for (int i = 0; problem.empty() && i < count; ++i) {
        if (!inside(points[i])) problem = "engine: point outside the bounds";
      }
      // Each buffer includes the terminator, leaving 5, 20 and 300 bytes of text. Attributes are
      // read here, before the next feature is fetched.
      char first[6], key[21], value[301];
      while (problem.empty() && XelReaderNextAttr(reader, first, key, value) == 1) {
        if (!EngineText(first, sizeof first) || !EngineText(key, sizeof key) ||
            !EngineText(value, sizeof value)) {
          problem = "engine: attribute texts";
        }
      }
    }
    // A walk that stops early shows up here as a low count.
    if (problem.empty() && walked != features) {
      problem = "engine: walked " + std::to_string(walked) + " of " + std::to_string(features);
    }
  }
  // The reader was created from the file set, so it goes first.
  if (reader != nullptr) XelReaderDestroy(reader);
  XelFilesDestroy(files);
  return problem;
}

}  // namespace

// Gives an empty string for a file that passes both checks. The engine is tried only after the
// tables pass.
std::string MapFileCheck::Problem(const std::string& path) {
  long long features = 0;
  {
    // The inner scope ends the database object's life before the engine opens the same path; only
    // the feature count is carried over.
    QxHost::Database db;
    std::string error;
    if (!db.OpenReadOnly(path, error)) return "cannot open: " + error;
    std::string problem = CheckTables(db);
    if (!problem.empty()) return problem;
    features = db.QueryInt("SELECT count(*) FROM feature", -1);
  }
  return CheckEngine(path, features);
}
