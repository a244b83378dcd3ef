// The administrative-area hierarchy: prepared statements per open map file over the
// tables `area` and `area_box`, point-in-polygon on the decoded outlines, and colours.
#include "AreaTree.h"

#include <algorithm>

#include "FeatureId.h"
#include "MapFormat.h"
#include "Rings.h"
#include "Statement.h"
#include "TextFold.h"

namespace QxHost {
namespace {

// Rows are read by position through the kCol enum below, so the order here and there must stay the
// same. The queries that use this list must call the table `a`.
#define QX_AREA_COLUMNS \
  "a.code, a.parent, a.level, a.name, a.label_lon, a.label_lat, a.min_lon, a.min_lat, " \
  "a.max_lon, a.max_lat, a.rings"

// Overlapping areas of one level (a union of countries beside the countries) are tried
// smallest first, so that a position finds the most particular area.
#define QX_AREA_BOX_SIZE "(a.max_lon - a.min_lon) * (a.max_lat - a.min_lat)"

const char kInfoSql[] = "SELECT " QX_AREA_COLUMNS " FROM area AS a WHERE a.code = ?1";
const char kChildrenSql[] = "SELECT code FROM area WHERE parent = ?1 ORDER BY name, code";
// The bounds test only narrows the rows, edges included. ChildAt still checks each outline, since
// a position inside the box can lie outside the area.
const char kChildCandidatesSql[] =
    "SELECT " QX_AREA_COLUMNS " FROM area AS a WHERE a.parent = ?1 AND a.min_lon <= ?2 AND "
    "a.max_lon >= ?2 AND a.min_lat <= ?3 AND a.max_lat >= ?3 ORDER BY " QX_AREA_BOX_SIZE ", a.code";
// Areas whose bounds hold a box, deepest first.
const char kHoldingSql[] =
    "SELECT " QX_AREA_COLUMNS " FROM area_box AS b CROSS JOIN area AS a ON a.code = b.code "
    "WHERE b.min_lon <= ?1 AND b.max_lon >= ?2 AND b.min_lat <= ?3 AND b.max_lat >= ?4 "
    "ORDER BY a.level DESC, " QX_AREA_BOX_SIZE ", a.code";
// Two boxes meet when each begins no later than the other ends, so touching edges count. A rect
// from 10 to 20 takes a box from 20 to 30 but not one from 21 to 30. The root has no parent, and
// the NULL test leaves it out.
const char kInRectSql[] =
    "SELECT " QX_AREA_COLUMNS " FROM area_box AS b CROSS JOIN area AS a ON a.code = b.code "
    "WHERE b.max_lon >= ?1 AND b.min_lon <= ?2 AND b.max_lat >= ?3 AND b.min_lat <= ?4 "
    "AND a.parent IS NOT NULL ORDER BY a.level, a.code";
const char kExactNameSql[] = "SELECT code FROM area WHERE folded = ?1 ORDER BY level, name, code";
// Comparing a cut of the same length, rather than using LIKE, keeps % and _ in the searched text
// ordinary characters.
const char kPrefixNameSql[] =
    "SELECT code FROM area WHERE substr(folded, 1, length(?1)) = ?1 ORDER BY level, name, code";

enum { kColCode, kColParent, kColLevel, kColName, kColLabelLon, kColLabelLat, kColMinLon,
       kColMinLat, kColMaxLon, kColMaxLat, kColRings };

// A stored coordinate held to the world: a damaged file must not yield positions beyond
// ±180 degrees of longitude or ±90 of latitude.
std::int32_t Fixed(const Statement& q, int column, std::int32_t limit) {
  // The value is clamped while still 64 bits wide. Narrowing first could wrap a huge number into a
  // position that looks valid.
  std::int64_t v = q.Int(column);
  return static_cast<std::int32_t>(std::max<std::int64_t>(-limit, std::min<std::int64_t>(limit, v)));
}

// The outline of the root: its bounds as one closed counter-clockwise ring.
void BoundsRing(const FixedBounds& b, Geometry& out) {
  // The first corner is repeated to close the ring, hence five points for four corners.
  out.points = {{b.minLon, b.minLat}, {b.maxLon, b.minLat}, {b.maxLon, b.maxLat},
                {b.minLon, b.maxLat}, {b.minLon, b.minLat}};
  out.ringSizes = {5};
}

}  // namespace

// The statements of one map file. They are prepared on that file's own database handle, so each
// open file needs its own set.
struct AreaTree::FileQueries {
  bool Open(MapFile& file);
  int number = 0;
  Statement info;
  Statement children;
  Statement childCandidates;
  Statement holding;
  Statement inRect;
  Statement exactName;
  Statement prefixName;
};

// Stops at the first statement that cannot be prepared. FileCache then remembers the file as
// refused, QueriesFor gives null for it, and the searches over all files pass it by.
bool AreaTree::FileQueries::Open(MapFile& file) {
  number = file.Number();
  sqlite3* db = file.Db().Handle();
  return info.Prepare(db, kInfoSql) && children.Prepare(db, kChildrenSql) &&
         childCandidates.Prepare(db, kChildCandidatesSql) && holding.Prepare(db, kHoldingSql) &&
         inRect.Prepare(db, kInRectSql) && exactName.Prepare(db, kExactNameSql) &&
         prefixName.Prepare(db, kPrefixNameSql);
}

// Both members refer to the caller's file set, which must therefore outlive the tree.
AreaTree::AreaTree(FileSet& files) : files_(files), queries_(&files) {}
// Defined here because destroying the cache needs the full FileQueries type, which the header only
// declares.
AreaTree::~AreaTree() = default;

// The pointer holds only until a file is opened or closed. The next lookup after that drops all
// entries, so fetch it again for each operation.
AreaTree::FileQueries* AreaTree::QueriesFor(int fileNumber) { return queries_.For(fileNumber); }

namespace {

// Reads the row on which `s` stands, which must have been selected with QX_AREA_COLUMNS. With
// `rings` null the outline is not decoded, which keeps Info cheap. On false, `out` may be partly
// filled.
bool RowToInfo(const Statement& s, int file, AreaInfo& out, Geometry* rings) {
  std::int64_t local = s.Int(kColCode);
  // The range is checked before MakeAreaCode, which keeps just the low 24 bits: 0x01000005 would
  // become 5 and name another area.
  if (local < 1 || local > static_cast<std::int64_t>(kMaxLocalAreaCode)) return false;
  out.code = MakeAreaCode(file, static_cast<std::uint32_t>(local));
  if (s.IsNull(kColParent)) {
    out.parent = kNoAreaCode;
  } else {
    // A parent code out of range does not spoil the row. The area is kept and reported as having
    // no parent.
    std::int64_t parent = s.Int(kColParent);
    out.parent = parent >= 1 && parent <= static_cast<std::int64_t>(kMaxLocalAreaCode)
                     ? MakeAreaCode(file, static_cast<std::uint32_t>(parent))
                     : kNoAreaCode;
  }
  out.level = static_cast<int>(s.Int(kColLevel));
  out.name.assign(s.Text(kColName), s.TextSize(kColName));
  out.label = {Fixed(s, kColLabelLon, kMaxLon), Fixed(s, kColLabelLat, kMaxLat)};
  // Corners stored the wrong way round still give south-west before north-east.
  std::int32_t lon1 = Fixed(s, kColMinLon, kMaxLon), lon2 = Fixed(s, kColMaxLon, kMaxLon);
  std::int32_t lat1 = Fixed(s, kColMinLat, kMaxLat), lat2 = Fixed(s, kColMaxLat, kMaxLat);
  out.bounds = {std::min(lon1, lon2), std::min(lat1, lat2), std::max(lon1, lon2), std::max(lat1, lat2)};
  if (rings != nullptr) {
    if (s.IsNull(kColRings)) {
      BoundsRing(out.bounds, *rings);
    } else if (!GeometryCodec::Decode(s.Blob(kColRings), s.BlobSize(kColRings), *rings)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// With several files open this is the root of the one opened first. The code is built without a
// look at the table, so it does not prove that the row exists.
std::uint32_t AreaTree::Root() {
  const auto& files = files_.Files();
  if (files.empty()) return kNoAreaCode;
  return MakeAreaCode(files.front()->Number(), kRootAreaCode);
}

// Splits the code into file and local part: 0x02000007 is area 7 of file 2. The file part picks
// the statements, the local part the row.
bool AreaTree::Info(std::uint32_t code, AreaInfo& out) {
  if (code == kNoAreaCode || AreaCodeLocal(code) == 0) return false;
  FileQueries* q = QueriesFor(AreaCodeFile(code));
  if (q == nullptr) return false;
  q->info.Reset();
  q->info.BindInt(1, AreaCodeLocal(code));
  bool ok = q->info.Step() && RowToInfo(q->info, q->number, out, nullptr);
  // Reset only after RowToInfo has copied the name, since the column text belongs to the current
  // row.
  q->info.Reset();
  return ok;
}

// Runs the same query as Info but decodes the outline too, so it can fail for an area that Info
// accepts, when the stored rings do not decode.
bool AreaTree::Rings(std::uint32_t code, Geometry& out) {
  if (code == kNoAreaCode || AreaCodeLocal(code) == 0) return false;
  FileQueries* q = QueriesFor(AreaCodeFile(code));
  if (q == nullptr) return false;
  AreaInfo info;
  q->info.Reset();
  q->info.BindInt(1, AreaCodeLocal(code));
  bool ok = q->info.Step() && RowToInfo(q->info, q->number, info, &out);
  q->info.Reset();
  return ok;
}

// Bounds that do not reach at least halfway to ±180 on both sides are returned as they are. An
// area lying from 170 to 180 and from -180 to -170 has bounds of -180 to 180, so its rings are
// loaded to find the narrower extent.
bool AreaTree::Extent(std::uint32_t code, FixedBounds& out) {
  AreaInfo info;
  if (!Info(code, info)) return false;
  out = info.bounds;
  // Only an area that spans the whole range of longitude can run across ±180.
  if (info.bounds.minLon > -kMaxLon / 2 || info.bounds.maxLon < kMaxLon / 2) return true;
  // If the outline cannot be read, the plain bounds set above stand and the result is still true.
  // Latitudes are never changed here.
  Geometry rings;
  if (Rings(code, rings) && !rings.points.empty()) {
    const FixedBounds unwrapped = FixedBounds::Unwrapped(rings);
    out.minLon = unwrapped.minLon;
    out.maxLon = unwrapped.maxLon;
  }
  return true;
}

// Info is asked first to tell an unknown area (false) from one without children (true and an empty
// list).
bool AreaTree::Children(std::uint32_t code, std::vector<std::uint32_t>& out) {
  out.clear();
  AreaInfo info;
  if (!Info(code, info)) return false;
  FileQueries* q = QueriesFor(AreaCodeFile(code));
  if (q == nullptr) return false;
  q->children.Reset();
  q->children.BindInt(1, AreaCodeLocal(code));
  while (q->children.Step()) {
    std::int64_t local = q->children.Int(0);
    if (local >= 1 && local <= static_cast<std::int64_t>(kMaxLocalAreaCode)) {
      out.push_back(MakeAreaCode(q->number, static_cast<std::uint32_t>(local)));
    }
  }
  q->children.Reset();
  return true;
}

// The bounds are tested before the rings are loaded, so a position far away costs no decoding.
bool AreaTree::Holds(std::uint32_t code, FixedPoint position) {
  Geometry rings;
  AreaInfo info;
  if (!Info(code, info) || !info.bounds.Contains(position) || !Rings(code, rings)) return false;
  return Rings::Hold(rings, position);
}

// Goes down one level only. Candidates come smallest box first and the first outline that holds
// the position wins; a row whose outline does not decode is skipped.
std::uint32_t AreaTree::ChildAt(std::uint32_t code, FixedPoint position) {
  if (code == kNoAreaCode || AreaCodeLocal(code) == 0) return kNoAreaCode;
  FileQueries* q = QueriesFor(AreaCodeFile(code));
  if (q == nullptr) return kNoAreaCode;
  Statement& s = q->childCandidates;
  s.Reset();
  s.BindInt(1, AreaCodeLocal(code));
  s.BindInt(2, position.lon);
  s.BindInt(3, position.lat);
  std::uint32_t found = kNoAreaCode;
  AreaInfo info;
  Geometry rings;
  while (s.Step()) {
    if (RowToInfo(s, q->number, info, &rings) && Rings::Hold(rings, position)) {
      found = info.code;
      break;
    }
  }
  s.Reset();
  return found;
}

// Takes the deepest match of each file and keeps the deepest of those. The two positions may come
// in any order, since the box around them is built with min and max.
std::uint32_t AreaTree::Smallest(FixedPoint a, FixedPoint b) {
  std::uint32_t best = kNoAreaCode;
  // Starts below level 0 so that a root can win. The strict comparison further down keeps the file
  // opened earlier when levels are equal.
  int bestLevel = -1;
  for (const auto& file : files_.Files()) {
    FileQueries* q = QueriesFor(file->Number());
    if (q == nullptr) continue;
    Statement& s = q->holding;
    s.Reset();
    s.BindInt(1, std::min(a.lon, b.lon));
    s.BindInt(2, std::max(a.lon, b.lon));
    s.BindInt(3, std::min(a.lat, b.lat));
    s.BindInt(4, std::max(a.lat, b.lat));
    AreaInfo info;
    Geometry rings;
    while (s.Step()) {
      if (RowToInfo(s, q->number, info, &rings) && Rings::Hold(rings, a) && Rings::Hold(rings, b)) {
        // Rows come deepest first: the first that holds both is this file's smallest.
        if (info.level > bestLevel) {
          best = info.code;
          bestLevel = info.level;
        }
        break;
      }
    }
    s.Reset();
  }
  return best;
}

// Files are searched in the order they were opened and share one `capacity`, so an early file can
// use it up. Sorting by level holds within each file's run of results.
void AreaTree::FindByName(const char* text, bool prefix, std::size_t capacity,
                          std::vector<std::uint32_t>& out) {
  out.clear();
  if (text == nullptr || capacity == 0) return;
  std::string folded = TextFold::Fold(text);
  if (folded.empty()) return;
  for (const auto& file : files_.Files()) {
    FileQueries* q = QueriesFor(file->Number());
    if (q == nullptr) continue;
    Statement& s = prefix ? q->prefixName : q->exactName;
    s.Reset();
    s.BindText(1, folded);
    while (out.size() < capacity && s.Step()) {
      std::int64_t local = s.Int(0);
      if (local >= 1 && local <= static_cast<std::int64_t>(kMaxLocalAreaCode)) {
        out.push_back(MakeAreaCode(q->number, static_cast<std::uint32_t>(local)));
      }
    }
    s.Reset();
    if (out.size() >= capacity) break;
  }
}

// Falls back to the file's own bounds when its root row cannot be read. The first box is copied,
// not merged, so that the initial value of `all` never enters the union.
bool AreaTree::AllBounds(FixedBounds& out) {
  bool any = false;
  FixedBounds all;
  for (const auto& file : files_.Files()) {
    AreaInfo root;
    FixedBounds b = Info(MakeAreaCode(file->Number(), kRootAreaCode), root) ? root.bounds : file->Bounds();
    if (!any) {
      all = b;
      any = true;
    } else {
      Include(all, b);
    }
  }
  if (any) out = all;
  return any;
}

// True means that a file is open, even if no area meets `rect`. Rows whose outline does not decode
// are left out.
bool AreaTree::AreasIn(const FixedBounds& rect, std::vector<AreaShape>& out) {
  out.clear();
  for (const auto& file : files_.Files()) {
    FileQueries* q = QueriesFor(file->Number());
    if (q == nullptr) continue;
    Statement& s = q->inRect;
    s.Reset();
    s.BindInt(1, rect.minLon);
    s.BindInt(2, rect.maxLon);
    s.BindInt(3, rect.minLat);
    s.BindInt(4, rect.maxLat);
    while (s.Step()) {
      AreaShape shape;
      if (!RowToInfo(s, q->number, shape.info, &shape.rings)) continue;
      shape.hasColor = ColorOf(shape.info.code, shape.info.level, shape.color);
      out.push_back(std::move(shape));
    }
    s.Reset();
  }
  // Each file's rows are already sorted by level, but files follow one another: levels 1, 2, 1, 2
  // become 1, 1, 2, 2. The stable sort keeps file and code order within a level.
  std::stable_sort(out.begin(), out.end(), [](const AreaShape& a, const AreaShape& b) {
    return a.info.level < b.info.level;
  });
  return !files_.Files().empty();
}

bool AreaTree::SetAreaColor(std::uint32_t code, std::uint32_t color) {
  AreaInfo info;
  if (!Info(code, info)) return false;
  // Tested before the mask, which would turn kNoColor into 0x00FFFFFF, plain white.
  if (color == kNoColor) {
    areaColors_.erase(code);
  } else {
    areaColors_[code] = color & 0x00FFFFFFu;
  }
  return true;
}

// Leaves `color` untouched when neither the area nor its level has one.
bool AreaTree::ColorOf(std::uint32_t code, int level, std::uint32_t& color) const {
  auto own = areaColors_.find(code);
  if (own != areaColors_.end()) {
    color = own->second;
    return true;
  }
  auto byLevel = levelColors_.find(level);
  if (byLevel != levelColors_.end()) {
    color = byLevel->second;
    return true;
  }
  return false;
}

// Returns the number of rings, and 0 on failure with nothing left from the area before. Each call
// starts NextRing again from the first ring.
int AreaTree::Retrieve(std::uint32_t code) {
  nextRing_ = 0;
  nextRingStart_ = 0;
  retrievedRings_ = Geometry();
  retrieved_ = AreaInfo();
  if (!Info(code, retrieved_) || !Rings(code, retrievedRings_)) {
    retrievedRings_ = Geometry();
    retrieved_ = AreaInfo();
    return 0;
  }
  return static_cast<int>(retrievedRings_.ringSizes.size());
}

// All rings lie end to end in one point list. With sizes 5 and 4, the first call gives points 0 to
// 4, the second 5 to 8, and the third returns false and leaves `points` alone.
bool AreaTree::NextRing(std::vector<FixedPoint>& points) {
  if (nextRing_ >= retrievedRings_.ringSizes.size()) return false;
  std::size_t size = retrievedRings_.ringSizes[nextRing_];
  auto begin = retrievedRings_.points.begin() + static_cast<std::ptrdiff_t>(nextRingStart_);
  points.assign(begin, begin + static_cast<std::ptrdiff_t>(size));
  nextRingStart_ += size;
  ++nextRing_;
  return true;
}

}  // namespace QxHost
