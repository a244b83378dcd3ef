// Reading the features in view: one R*Tree query per open file, bound to the view's
// bounds in the file's fixed point.
#include "FeatureSource.h"

#include <algorithm>

#include "MapFile.h"
#include "Statement.h"

namespace QxHost {
namespace {

// Reads features, category names and single bounds from the open map files through SQL statements
// prepared once per file and reused. Each public call first syncs the cache to the given file set,
// then works on the entries of that set. In a box query a row is filtered before its geometry is
// decoded, and all rows share one geometry buffer, so a visitor must copy what it wants to keep.
constexpr const char* kFeaturesInBox =
    "SELECT f.id, f.kind, f.category, f.priority, f.flags, f.layer, f.name, f.ref, "
    "f.geometry, b.min_lon, b.max_lon, b.min_lat, b.max_lat "
    "FROM feature_box AS b JOIN feature AS f ON f.id = b.id "
    "WHERE b.max_lon >= ?1 AND b.min_lon <= ?2 AND b.max_lat >= ?3 AND b.min_lat <= ?4 "
    "AND f.priority >= ?5";
constexpr const char* kFeatureBox =
    "SELECT min_lon, max_lon, min_lat, max_lat FROM feature_box WHERE id = ?1";
constexpr const char* kCategories = "SELECT code, name FROM category";
// Category codes beyond this are not kept in the lookup table (a damaged file).
constexpr std::int64_t kMaxCategoryCode = 65535;

// Clamps in 64 bits before narrowing, so a stored 5000000000 with a limit of 127 becomes 127
// instead of a truncated number.
int StoredInt(std::int64_t v, std::int64_t least, std::int64_t most) {
  return static_cast<int>(std::max(least, std::min(most, v)));
}

}  // namespace

struct FeatureSource::FileStatements {
  bool Open(MapFile& file);
  int number = 0;
  Statement features;
  Statement box;
  std::vector<std::string> categories;
};

// Both feature statements must prepare for the file to be usable; a category table that cannot be
// read only leaves the names empty.
bool FeatureSource::FileStatements::Open(MapFile& file) {
  number = file.Number();
  sqlite3* db = file.Db().Handle();
  // A file without the tables draws nothing.
  if (!features.Prepare(db, kFeaturesInBox) || !box.Prepare(db, kFeatureBox)) return false;
  Statement names;
  if (names.Prepare(db, kCategories)) {
    while (names.Step()) {
      const std::int64_t code = names.Int(0);
      if (code < 0 || code > kMaxCategoryCode) continue;
      if (categories.size() <= static_cast<std::size_t>(code)) {
        // The code itself is the index, so a first code of 5 makes six entries, with 0 to 4 empty
        // until their rows come.
        categories.resize(static_cast<std::size_t>(code) + 1);
      }
      categories[static_cast<std::size_t>(code)] = names.Text(1);
    }
  }
  return true;
}

FeatureSource::FeatureSource() = default;
FeatureSource::~FeatureSource() = default;

void FeatureSource::Sync(FileSet& files) {
  if (set_ != &files) {
    set_ = &files;
    files_.Attach(&files);
  }
  // Moves the generation on so that holders of looked-up category codes can tell that these are
  // out of date.
  if (files_.Changed()) ++generation_;
}

void FeatureSource::Query(FileSet& files, const FixedBounds& rect, int minPriority,
                          const Filter& filter, const Visit& visit) {
  Sync(files);
  for (FileStatements* statements : files_.All()) {
    Statement& q = statements->features;
    // SQLite refuses new bindings on a statement that is still being stepped, so the reset comes
    // before them.
    q.Reset();
    // The query compares each edge with the opposite edge of the stored box, so boxes that merely
    // touch count as meeting.
    q.BindInt(1, rect.minLon);
    q.BindInt(2, rect.maxLon);
    q.BindInt(3, rect.minLat);
    q.BindInt(4, rect.maxLat);
    q.BindInt(5, minPriority);
    DrawFeature f;
    f.file = statements->number;
    while (q.Step()) {
      f.id = q.Int(0);
      f.kind = static_cast<int>(q.Int(1));
      // A category beyond the lookup table is one that no style draws.
      f.category = StoredInt(q.Int(2), -1, kMaxCategoryCode + 1);
      f.priority = StoredInt(q.Int(3), 0, FeatureSource::kMaxPriority);
      f.flags = static_cast<int>(q.Int(4));
      f.layer = StoredInt(q.Int(5), -1000, 1000);
      f.box.minLon = static_cast<std::int32_t>(q.Int(9));
      f.box.maxLon = static_cast<std::int32_t>(q.Int(10));
      f.box.minLat = static_cast<std::int32_t>(q.Int(11));
      f.box.maxLat = static_cast<std::int32_t>(q.Int(12));
      f.name.assign(q.Text(6), q.TextSize(6));
      f.ref.assign(q.Text(7), q.TextSize(7));
      if (filter && !filter(f)) continue;
      if (!GeometryCodec::Decode(q.Blob(8), q.BlobSize(8), geometry_)) continue;
      // The visitor must not query this source again: that would reset the statement being stepped
      // and overwrite the geometry it was handed.
      visit(f, geometry_);
    }
    // Ends the read now; a statement left unreset could keep its read transaction open until the
    // next query.
    q.Reset();
  }
}

const std::vector<std::string>& FeatureSource::Categories(FileSet& files, int file) {
  // Static, so that the reference returned for an unknown file stays valid after the call.
  static const std::vector<std::string> kNone;
  Sync(files);
  FileStatements* statements = files_.For(file);
  return statements != nullptr ? statements->categories : kNone;
}

bool FeatureSource::FeatureBounds(FileSet& files, int file, std::int64_t id, FixedBounds& out) {
  Sync(files);
  FileStatements* statements = files_.For(file);
  if (statements == nullptr) return false;
  Statement& q = statements->box;
  q.Reset();
  q.BindInt(1, id);
  const bool found = q.Step();
  // When no row is found, the caller's bounds stay as they were.
  if (found) {
    out.minLon = static_cast<std::int32_t>(q.Int(0));
    out.maxLon = static_cast<std::int32_t>(q.Int(1));
    out.minLat = static_cast<std::int32_t>(q.Int(2));
    out.maxLat = static_cast<std::int32_t>(q.Int(3));
  }
  q.Reset();
  return found;
}

}  // namespace QxHost
