// Opening and checking one map file of a file set.
#include "MapFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "MapFormat.h"
#include "MapSchema.h"
#include "Statement.h"

namespace QxHost {
namespace {

// SQLite's default page cache: 2,000 KiB.
constexpr long long kDefaultCacheKiB = 2000;

// A meta value as an integer; false when the key is missing or not a number.
bool MetaInt(Statement& query, const char* key, std::int32_t limit, std::int32_t& out) {
  query.Reset();
  query.BindText(1, key, std::char_traits<char>::length(key));
  if (!query.Step()) return false;
  const char* text = query.Text(0);
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (end == text || value < -limit || value > limit) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

int MapFile::Open(const std::string& path, int number, int cacheKiB, int mmapKiB,
                  std::string& error) {
  number_ = number;
  path_ = path;
  if (!db_.OpenReadOnly(path, error)) return kErrCannotOpen;
  int checked = MapSchema::Check(db_, path, error);
  if (checked != 0) {
    db_.Close();
    return checked;
  }
  SetBufferSize(cacheKiB, mmapKiB);

  Statement meta;
  if (!meta.Prepare(db_.Handle(), "SELECT value FROM meta WHERE key = ?1")) {
    error = "cannot read meta";
    db_.Close();
    return kErrCorrupt;
  }
  meta.BindText(1, std::string("name"));
  if (meta.Step()) name_ = meta.Text(0);
  FixedBounds b;
  bool known = MetaInt(meta, "min_lon", kMaxLon, b.minLon) &&
               MetaInt(meta, "min_lat", kMaxLat, b.minLat) &&
               MetaInt(meta, "max_lon", kMaxLon, b.maxLon) &&
               MetaInt(meta, "max_lat", kMaxLat, b.maxLat) && b.minLon <= b.maxLon &&
               b.minLat <= b.maxLat;
  if (!known) {
    b = FixedBounds();  // none of the meta values is kept
    // Older or hand-made files: the bounds of all feature and area boxes.
    Statement box;
    if (box.Prepare(db_.Handle(),
                    "SELECT min(min_lon), min(min_lat), max(max_lon), max(max_lat) FROM "
                    "(SELECT min_lon, min_lat, max_lon, max_lat FROM feature_box UNION ALL "
                    "SELECT min_lon, min_lat, max_lon, max_lat FROM area_box)") &&
        box.Step() && !box.IsNull(0)) {
      // Damaged boxes may lie beyond the world or the wrong way round.
      auto held = [&box](int column, std::int64_t limit) {
        return static_cast<std::int32_t>(std::max(-limit, std::min(limit, box.Int(column))));
      };
      std::int32_t lon1 = held(0, kMaxLon), lat1 = held(1, kMaxLat);
      std::int32_t lon2 = held(2, kMaxLon), lat2 = held(3, kMaxLat);
      b = {std::min(lon1, lon2), std::min(lat1, lat2), std::max(lon1, lon2), std::max(lat1, lat2)};
    }
  }
  bounds_ = b;
  return 0;
}

void MapFile::SetBufferSize(int cacheKiB, int mmapKiB) {
  if (!db_.IsOpen()) return;
  // The file is read, never mapped into memory: a mapped file that shrinks under the
  // process (cut short, or rewritten in place while open) raises SIGBUS on the next read
  // of a page past its new end, and no check before a read can close that gap. The
  // second share is page cache instead, so that the memory per file stays as set.
  char sql[96];
  const long long cache = (cacheKiB > 0 ? cacheKiB : kDefaultCacheKiB) + std::max(mmapKiB, 0);
  // A negative cache_size is a size in KiB. It is set every time, so that a size of 0
  // after another goes back to the default.
  std::snprintf(sql, sizeof sql, "PRAGMA cache_size = -%lld", cache);
  db_.QueryInt(sql, 0);
  db_.QueryInt("PRAGMA mmap_size = 0", 0);
}

}  // namespace QxHost
