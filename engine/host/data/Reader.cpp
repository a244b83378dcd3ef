// The feature reader: one set of prepared statements per open map file, the walk within
// the limits, attribute and point lookups, nearest features and the identifier scan.
#include "Reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "Geodesy.h"
#include "GeometryCodec.h"
#include "MapFormat.h"
#include "Rings.h"
#include "Statement.h"
#include "Utf8Text.h"

namespace QxHost {
namespace {

// Walks, looks up and measures map features straight from SQLite, with one cursor of prepared
// statements per open map file. Reset starts a walk and repeated Next calls carry it from file to
// file, leaving the current statement on its row in between; ScanAll and NextId do the same for
// identifiers. Single lookups go through RowById and Nearest has its own statement, so neither
// moves a walk. Calls that use cursors begin with SyncCursors, which ends a walk or scan once the
// file set has changed. Kind and category limits are tested here, on rows the SQL has already
// narrowed by box and priority.
const char kWalkSql[] =
    "SELECT f.id, f.kind, f.category, f.priority, f.flags, f.measure, f.name, f.ref, "
    "f.geometry FROM feature_box AS b CROSS JOIN feature AS f ON f.id = b.id "
    "WHERE b.max_lon >= ?1 AND b.min_lon <= ?2 AND b.max_lat >= ?3 AND b.min_lat <= ?4 "
    "AND f.priority BETWEEN ?5 AND ?6";
const char kByIdSql[] =
    "SELECT id, kind, category, priority, flags, measure, name, ref, geometry "
    "FROM feature WHERE id = ?1";
const char kAttrSql[] = "SELECT first, name, value FROM attribute WHERE feature = ?1 AND seq = ?2";
const char kScanSql[] = "SELECT id FROM feature ORDER BY id";
const char kCategorySql[] = "SELECT code, name, kind FROM category";

// True for a feature id that word 1 of an identifier holds; the features of a damaged file
// with other ids are left out, as their identifiers would name another feature or none.
bool IdFits(std::int64_t id) { return id >= 1 && id <= static_cast<std::int64_t>(0xFFFFFFFFu); }

// Columns of kWalkSql and kByIdSql.
enum { kColId, kColKind, kColCategory, kColPriority, kColFlags, kColMeasure, kColName, kColRef,
       kColGeometry };

// Items are trimmed of blanks and tabs, and empty ones dropped: " highway. , ,rail" gives
// "highway." and "rail". CategoryAllowed relies on this, as it calls back() on each item.
std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> items;
  std::string item;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == '\0') {
      std::size_t b = item.find_first_not_of(" \t");
      std::size_t e = item.find_last_not_of(" \t");
      if (b != std::string::npos) items.push_back(item.substr(b, e - b + 1));
      item.clear();
      if (*p == '\0') break;
    } else {
      item += *p;
    }
  }
  return items;
}

// An attribute name with its ":forward" and ":backward" words swapped.
std::string SwapDirectionName(const std::string& name) {
  std::string out;
  std::size_t start = 0;
  // Whole words between colons are compared, so "maxspeed:forward" becomes "maxspeed:backward"
  // while "forwarding" stays. The <= lets a trailing colon yield one last empty word, which keeps
  // "a:" intact.
  while (start <= name.size()) {
    std::size_t colon = name.find(':', start);
    std::string word = name.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (word == "forward") word = "backward";
    else if (word == "backward") word = "forward";
    out += word;
    if (colon == std::string::npos) break;
    out += ':';
    start = colon + 1;
  }
  return out;
}

// Fills the row from the statement's current row, so it must run before that statement is stepped
// or reset. The category name is left to the caller, since the names live in the cursor.
void ReadRow(const Statement& q, int file, FeatureRow& row) {
  row.ref.file = file;
  row.ref.feature = q.Int(kColId);
  row.ref.reversed = false;
  row.kind = static_cast<int>(q.Int(kColKind));
  row.category = static_cast<int>(q.Int(kColCategory));
  row.priority = static_cast<int>(q.Int(kColPriority));
  row.flags = static_cast<int>(q.Int(kColFlags));
  row.measure = q.Double(kColMeasure);
  row.name.assign(q.Text(kColName), q.TextSize(kColName));
  row.reference.assign(q.Text(kColRef), q.TextSize(kColRef));
}

// The points a feature delivers: all of a point or a line, the first ring of an area.
bool DecodePoints(const Statement& q, std::vector<FixedPoint>& out) {
  Geometry g;
  if (!GeometryCodec::Decode(q.Blob(kColGeometry), q.BlobSize(kColGeometry), g) ||
      g.ringSizes.empty()) {
    return false;
  }
  // The first ring's points come first in the decoded list, so cutting the list to that ring's
  // size drops the inner and further rings. `out` is swapped in after a successful decode and
  // keeps its old points otherwise.
  g.points.resize(g.ringSizes[0]);
  out.swap(g.points);
  return true;
}

double SegmentDistance(double ax, double ay, double bx, double by) {
  // Distance from the origin to the segment a-b.
  double dx = bx - ax, dy = by - ay;
  double len2 = dx * dx + dy * dy;
  // t is where the origin projects onto the line, 0 at a and 1 at b; a zero-length segment takes t
  // = 0 to avoid dividing by zero. From (-3,4) to (3,4), t = 18/36 = 0.5 and the distance is 4.
  // From (1,0) to (3,0), t = -0.5 is clamped to 0 and the distance is 1.
  double t = len2 > 0 ? -(ax * dx + ay * dy) / len2 : 0;
  t = std::max(0.0, std::min(1.0, t));
  double px = ax + t * dx, py = ay + t * dy;
  return std::sqrt(px * px + py * py);
}

// Distance from the projection's origin (`position`) to a geometry; 0 inside an area.
double GeometryDistance(const Geometry& g, int kind, const Geodesy::Local& local,
                        FixedPoint position) {
  if (kind == kKindArea && Rings::Hold(g, position)) return 0.0;
  // A geometry without points keeps this infinity, which Nearest then rejects because its distance
  // limit is finite.
  double best = std::numeric_limits<double>::infinity();
  std::size_t start = 0;
  for (std::uint32_t size : g.ringSizes) {
    for (std::size_t i = 0; i < size; ++i) {
      const FixedPoint& a = g.points[start + i];
      double ax = local.X(a), ay = local.Y(a);
      // A ring of one point has no segment, so the point itself is measured.
      if (size == 1) {
        best = std::min(best, std::sqrt(ax * ax + ay * ay));
        continue;
      }
      if (i + 1 == size) break;
      const FixedPoint& b = g.points[start + i + 1];
      double bx = local.X(b), by = local.Y(b);
      best = std::min(best, SegmentDistance(ax, ay, bx, by));
    }
    start += size;
  }
  return best;
}

}  // namespace

void Reader::TurnAttribute(Attribute& a) {
  // The direction mark is the fourth character. Shorter texts and other characters there are left
  // as they are.
  if (a.first.size() >= 4) {
    if (a.first[3] == '>') a.first[3] = '<';
    else if (a.first[3] == '<') a.first[3] = '>';
  }
  if (a.name == "oneway") {
    // The spellings collapse to two values: "true" turns into "-1", and turning that again gives
    // "yes". Other values, such as "no", read the same both ways.
    if (a.value == "yes" || a.value == "true" || a.value == "1") a.value = "-1";
    else if (a.value == "-1" || a.value == "reverse") a.value = "yes";
  }
  a.name = SwapDirectionName(a.name);
  if (a.name.size() > kAttrNameMax) {
    // "backward" is longer than "forward": a name at its limit is cut, before the UTF-8
    // character that would not fit whole.
    a.name.resize(Utf8Text::CutSize(a.name.data(), a.name.size(), kAttrNameMax));
  }
}

struct Reader::FileCursor {
  bool Open(MapFile& file);
  int number = 0;
  MapFile* file = nullptr;
  // CROSS JOIN makes SQLite keep the table order, so boxes are tested before the feature rows are
  // fetched.
  Statement walk;
  Statement near;  // the same query as the walk, so that a walk in progress keeps its place
  Statement byId;
  Statement attr;
  Statement scan;
  std::vector<std::string> categoryNames;  // by code
  std::vector<int> categoryKinds;
  std::vector<char> allowed;               // by code, under the current limits
  // Starts at 0 while the reader's limitGeneration_ starts at 1, so the first check under a
  // category list builds the table.
  std::uint64_t allowedGeneration = 0;
  bool walkStarted = false;
  bool scanStarted = false;
};

bool Reader::FileCursor::Open(MapFile& mapFile) {
  number = mapFile.Number();
  file = &mapFile;
  sqlite3* db = mapFile.Db().Handle();
  if (!walk.Prepare(db, kWalkSql) || !near.Prepare(db, kWalkSql) || !byId.Prepare(db, kByIdSql) ||
      !attr.Prepare(db, kAttrSql) || !scan.Prepare(db, kScanSql)) {
    return false;
  }
  Statement categories;
  if (!categories.Prepare(db, kCategorySql)) return false;
  while (categories.Step()) {
    std::int64_t code = categories.Int(0);
    // Bounding the code bounds the tables as well: they are indexed directly by code, so the
    // highest accepted code, 65535, needs 65536 entries. Codes the file leaves out keep an empty
    // name.
    if (code < 1 || code > 65535) continue;
    std::size_t index = static_cast<std::size_t>(code);
    if (categoryNames.size() <= index) {
      categoryNames.resize(index + 1);
      categoryKinds.resize(index + 1, 0);
    }
    categoryNames[index] = categories.Text(1);
    categoryKinds[index] = static_cast<int>(categories.Int(2));
  }
  return true;
}

Reader::Reader(FileSet& files) : files_(files), cursors_(&files) {}
// Defined here because the header only declares FileCursor, and destroying the cursors needs the
// complete type.
Reader::~Reader() = default;

// Runs before a cursor is fetched. After a file is opened or closed, the positions walkFile_ and
// scanFile_ may point at other files, so Next and NextId return false until Reset or ScanAll is
// called again.
void Reader::SyncCursors() {
  if (!cursors_.Changed()) return;
  // A changed file set ends the walk, the scan and NextAttribute's feature.
  walking_ = false;
  scanning_ = false;
  hasLast_ = false;
}

Reader::FileCursor* Reader::CursorFor(MapFile& file) { return cursors_.For(file.Number()); }

// Name matching is done once per file and set of limits: the result is kept as one flag per
// category code, and each row then costs a single lookup. SetCategoryLimit makes the table stale
// by raising limitGeneration_.
bool Reader::CategoryAllowed(FileCursor& c, int category) {
  if (categoryNames_.empty()) return true;
  if (c.allowedGeneration != limitGeneration_) {
    c.allowed.assign(c.categoryNames.size(), 0);
    for (std::size_t code = 0; code < c.categoryNames.size(); ++code) {
      const std::string& name = c.categoryNames[code];
      for (const std::string& item : categoryNames_) {
        bool prefix = item.back() == '.';
        // An item ending in a dot is a prefix: "highway." accepts "highway.primary" but not
        // "highway". An item without the dot must equal the whole name.
        if (prefix ? name.compare(0, item.size(), item) == 0 : name == item) {
          c.allowed[code] = 1;
          break;
        }
      }
    }
    c.allowedGeneration = limitGeneration_;
  }
  // Under a category list, a feature whose code lies outside the file's table is refused rather
  // than let through.
  return category >= 0 && static_cast<std::size_t>(category) < c.allowed.size() &&
         c.allowed[static_cast<std::size_t>(category)] != 0;
}

void Reader::SetRect(const FixedBounds& rect) {
  rect_ = rect;
  hasRect_ = true;
}

void Reader::ClearRect() { hasRect_ = false; }

bool Reader::Rect(FixedBounds& out) const {
  if (hasRect_) {
    out = rect_;
    return true;
  }
  return files_.Bounds(out);
}

void Reader::SetPriority(int low, int high) {
  // Swapped ends are put in order and negative ones raised to 0: (9, 3) gives 3 to 9, and (-5, 4)
  // gives 0 to 4.
  if (low > high) std::swap(low, high);
  priorityLow_ = std::max(low, 0);
  priorityHigh_ = std::max(high, 0);
}

bool Reader::SetCategoryLimit(char kind, const char* text) {
  bool empty = text == nullptr || *text == '\0';
  switch (kind) {
    // This is the character value zero, not the digit '0'.
    case 0:
      categoryNames_.clear();
      kindMask_ = 0;
      break;
    case 'c':
      categoryNames_ = empty ? std::vector<std::string>() : SplitList(text);
      break;
    case 'k': {
      kindMask_ = 0;
      if (!empty) {
        // Letters other than p, l and a are ignored; a text with none of these leaves the mask 0,
        // which means no kind limit.
        for (const char* p = text; *p; ++p) {
          if (*p == 'p') kindMask_ |= 1 << kKindPoint;
          if (*p == 'l') kindMask_ |= 1 << kKindLine;
          if (*p == 'a') kindMask_ |= 1 << kKindArea;
        }
      }
      break;
    }
    default:
      return false;
  }
  // Reached for the known kinds alone, so an unknown one changes neither the limits nor the cached
  // tables.
  ++limitGeneration_;
  return true;
}

void Reader::Reset(const char* namePrefix, bool useLimits) {
  // Must come before walking_ is set. Otherwise a pending change of the file set would be noticed
  // in the first Next and end the new walk at once.
  SyncCursors();
  walking_ = true;
  walkLimits_ = useLimits;
  walkPrefix_ = namePrefix != nullptr ? namePrefix : "";
  walkFile_ = 0;
  for (FileCursor* c : cursors_.All()) c->walkStarted = false;
  hasLast_ = false;
}

bool Reader::Next(FeatureRow& row, const std::vector<FixedPoint>*& points) {
  SyncCursors();
  if (!walking_) return false;
  const auto& files = files_.Files();
  while (walkFile_ < files.size()) {
    FileCursor* c = CursorFor(*files[walkFile_]);
    if (c == nullptr) {
      ++walkFile_;
      continue;
    }
    Statement& q = c->walk;
    // The rectangle and priorities are bound once, when the walk reaches a file. Changing them
    // during a walk therefore affects files not yet started, whereas kind and category limits
    // apply from the next row on.
    if (!c->walkStarted) {
      q.Reset();
      FixedBounds r;
      if (!walkLimits_ || !hasRect_) {
        r = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
             std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
      } else {
        r = rect_;
      }
      // The order is minimum and maximum longitude, then minimum and maximum latitude, to suit the
      // overlap test of kWalkSql. A box that merely touches the rectangle is found too.
      q.BindInt(1, r.minLon);
      q.BindInt(2, r.maxLon);
      q.BindInt(3, r.minLat);
      q.BindInt(4, r.maxLat);
      q.BindInt(5, walkLimits_ ? priorityLow_ : 0);
      q.BindInt(6, walkLimits_ ? priorityHigh_ : std::numeric_limits<int>::max());
      c->walkStarted = true;
    }
    while (q.Step()) {
      int kind = static_cast<int>(q.Int(kColKind));
      int category = static_cast<int>(q.Int(kColCategory));
      if (!IdFits(q.Int(kColId))) continue;
      if (walkLimits_) {
        // The range test comes before the shift, because a kind read from the file could otherwise
        // shift by a negative or too large count.
        if (kindMask_ != 0 && (kind < 0 || kind > 7 || (kindMask_ & (1 << kind)) == 0)) continue;
        if (!CategoryAllowed(*c, category)) continue;
      }
      if (!walkPrefix_.empty() &&
          (q.TextSize(kColName) < walkPrefix_.size() ||
           std::memcmp(q.Text(kColName), walkPrefix_.data(), walkPrefix_.size()) != 0)) {
        continue;
      }
      if (!DecodePoints(q, points_)) continue;  // a damaged geometry is skipped
      ReadRow(q, c->number, row);
      row.categoryName = category >= 0 && static_cast<std::size_t>(category) < c->categoryNames.size()
                             ? c->categoryNames[static_cast<std::size_t>(category)]
                             : std::string();
      hasLast_ = true;
      last_ = row.ref;
      lastAttr_ = 0;
      points = &points_;
      // The statement is not reset here: it stays on this row, and the next call steps on from it.
      // The points stay valid until Next decodes another feature.
      return true;
    }
    q.Reset();
    ++walkFile_;
  }
  walking_ = false;
  return false;
}

// On success the statement is still on the row, since the callers read its columns before they
// reset it. A missing file, cursor or row gives null with nothing left open.
Reader::FileCursor* Reader::RowById(const FeatureRef& ref) {
  SyncCursors();
  MapFile* file = files_.File(ref.file);
  if (file == nullptr) return nullptr;
  FileCursor* c = CursorFor(*file);
  if (c == nullptr) return nullptr;
  c->byId.Reset();
  c->byId.BindInt(1, ref.feature);
  if (c->byId.Step()) return c;
  c->byId.Reset();
  return nullptr;
}

bool Reader::Feature(const FeatureRef& ref, FeatureRow& row) {
  FileCursor* c = RowById(ref);
  if (c == nullptr) return false;
  ReadRow(c->byId, c->number, row);
  // ReadRow marks the row as not reversed, so the caller's direction is put back.
  row.ref.reversed = ref.reversed;
  if (row.category >= 0 && static_cast<std::size_t>(row.category) < c->categoryNames.size()) {
    row.categoryName = c->categoryNames[static_cast<std::size_t>(row.category)];
  }
  c->byId.Reset();
  return true;
}

bool Reader::Points(const FeatureRef& ref, std::vector<FixedPoint>& out) {
  FileCursor* c = RowById(ref);
  if (c == nullptr) return false;
  bool ok = DecodePoints(c->byId, out);
  c->byId.Reset();
  if (ok && ref.reversed) std::reverse(out.begin(), out.end());
  return ok;
}

// Points keep their stored order here, even for a reversed identifier; `kind` is set on success
// only.
bool Reader::WholeGeometry(const FeatureRef& ref, Geometry& out, int& kind) {
  FileCursor* c = RowById(ref);
  if (c == nullptr) return false;
  bool ok = GeometryCodec::Decode(c->byId.Blob(kColGeometry), c->byId.BlobSize(kColGeometry),
                                  out) &&
            !out.ringSizes.empty();
  if (ok) kind = static_cast<int>(c->byId.Int(kColKind));
  c->byId.Reset();
  return ok;
}

bool Reader::AttributeAt(const FeatureRef& ref, int index, Attribute& out) {
  SyncCursors();
  if (index < 0) return false;
  MapFile* file = files_.File(ref.file);
  if (file == nullptr) return false;
  FileCursor* c = CursorFor(*file);
  if (c == nullptr) return false;
  Statement& q = c->attr;
  q.Reset();
  q.BindInt(1, ref.feature);
  q.BindInt(2, index);
  // The index is matched against the stored seq, so NextAttribute, which counts up from 0, stops
  // at the first number missing.
  bool found = q.Step();
  if (found) {
    out.first.assign(q.Text(0), q.TextSize(0));
    out.name.assign(q.Text(1), q.TextSize(1));
    out.value.assign(q.Text(2), q.TextSize(2));
    if (ref.reversed) TurnAttribute(out);
  }
  q.Reset();
  return found;
}

bool Reader::NextAttribute(Attribute& out) {
  SyncCursors();
  if (!hasLast_) return false;
  if (!AttributeAt(last_, lastAttr_, out)) {
    hasLast_ = false;
    return false;
  }
  ++lastAttr_;
  return true;
}

int Reader::Nearest(double lon, double lat, double metres, int count,
                    std::vector<FeatureRef>& out) {
  SyncCursors();
  out.clear();
  if (count <= 0 || !std::isfinite(lon) || !std::isfinite(lat) || !std::isfinite(metres) ||
      metres < 0 || std::fabs(lon) > 180 || std::fabs(lat) > 90) {
    return 0;
  }
  const Geodesy::Local local(lon, lat);
  const FixedPoint position{ToFixed(lon), ToFixed(lat)};
  // The distance becomes a box in degrees that merely preselects features; the measured distance
  // decides further down.
  const double dLat = metres / Geodesy::kMetresPerDegree;
  const double dLon = metres / Geodesy::MetresPerDegreeLon(lat, 1e-6);
  // A circle across ±180 is looked for on both sides of it.
  FixedBounds boxes[2];
  const int boxCount = FixedBounds::OnGlobe(lon - dLon, lat - dLat, lon + dLon, lat + dLat, boxes);

  // Only the `count` closest are kept, whatever the distance asks for: a max-heap by
  // distance, then by the order found, so that ties come out in file and query order.
  struct Hit {
    double distance;
    std::uint64_t order;
    FeatureRef ref;
  };
  auto closer = [](const Hit& a, const Hit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
  };
  const std::size_t keep = static_cast<std::size_t>(count);
  std::vector<Hit> hits;
  std::uint64_t found = 0;
  for (const auto& file : files_.Files()) {
    FileCursor* c = CursorFor(*file);
    if (c == nullptr) continue;
    Statement& query = c->near;
    Geometry g;
    // One set per file, because the same id in two files names two different features.
    std::unordered_set<std::int64_t> seen;
    for (int b = 0; b < boxCount; ++b) {
    const FixedBounds& box = boxes[b];
    query.Reset();
    query.BindInt(1, box.minLon);
    query.BindInt(2, box.maxLon);
    query.BindInt(3, box.minLat);
    query.BindInt(4, box.maxLat);
    query.BindInt(5, priorityLow_);
    query.BindInt(6, priorityHigh_);
    while (query.Step()) {
      if (!IdFits(query.Int(kColId))) continue;
      // A feature that the first box found as well is not taken twice.
      if (boxCount > 1 && !seen.insert(query.Int(kColId)).second) continue;
      int kind = static_cast<int>(query.Int(kColKind));
      if (kindMask_ != 0 && (kind < 0 || kind > 7 || (kindMask_ & (1 << kind)) == 0)) continue;
      if (!CategoryAllowed(*c, static_cast<int>(query.Int(kColCategory)))) continue;
      if (!GeometryCodec::Decode(query.Blob(kColGeometry), query.BlobSize(kColGeometry), g)) continue;
      double d = GeometryDistance(g, kind, local, position);
      // Written as a negation so that a distance that is not a number is dropped too.
      if (!(d <= metres)) continue;
      const Hit hit{d, found++, FeatureRef{c->number, query.Int(kColId), false}};
      if (hits.size() < keep) {
        hits.push_back(hit);
        std::push_heap(hits.begin(), hits.end(), closer);
      } else if (closer(hit, hits.front())) {
        std::pop_heap(hits.begin(), hits.end(), closer);
        hits.back() = hit;
        std::push_heap(hits.begin(), hits.end(), closer);
      }
    }
    }
    query.Reset();
  }
  std::sort_heap(hits.begin(), hits.end(), closer);
  for (const Hit& hit : hits) out.push_back(hit.ref);
  return static_cast<int>(hits.size());
}

void Reader::ScanAll() {
  SyncCursors();
  scanning_ = true;
  scanFile_ = 0;
  for (FileCursor* c : cursors_.All()) c->scanStarted = false;
}

bool Reader::NextId(FeatureRef& ref) {
  SyncCursors();
  if (!scanning_) return false;
  const auto& files = files_.Files();
  while (scanFile_ < files.size()) {
    FileCursor* c = CursorFor(*files[scanFile_]);
    if (c != nullptr) {
      if (!c->scanStarted) {
        c->scan.Reset();
        c->scanStarted = true;
      }
      // The statement keeps its place between calls, so each call returns the next fitting id of
      // this file before moving to the next file.
      while (c->scan.Step()) {
        if (!IdFits(c->scan.Int(0))) continue;
        ref = FeatureRef{c->number, c->scan.Int(0), false};
        return true;
      }
      c->scan.Reset();
    }
    ++scanFile_;
  }
  scanning_ = false;
  return false;
}

tagLonLat* Reader::Deliver(const std::vector<FixedPoint>& points) {
  delivered_.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    delivered_[i].lon = ToDegrees(points[i].lon);
    delivered_[i].lat = ToDegrees(points[i].lat);
  }
  // An empty list gives null, so callers must test the pointer before reading a point.
  return delivered_.empty() ? nullptr : delivered_.data();
}

}  // namespace QxHost
