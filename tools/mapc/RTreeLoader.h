// Bulk loading of an SQLite rtree_i32 table: packs the boxes into full nodes level by
// level (sort-tile-recursive) and writes the table's node, rowid and parent tables in
// one go, some twenty times faster than inserting the boxes one by one, and into a
// tighter tree.
#ifndef QX_MAPC_RTREE_LOADER_H
#define QX_MAPC_RTREE_LOADER_H

#include <cstdint>
#include <string>
#include <vector>

#include "Database.h"
#include "FixedBounds.h"

namespace QxHost {

class RTreeLoader {
 public:
  struct Entry {
    std::int64_t id;
    FixedBounds box;
  };

  // Replaces the content of the empty rtree_i32 table `table` (5 columns: id, min_lon,
  // max_lon, min_lat, max_lat) with `entries`; false with the reason in `error`.
  // `entries` is reordered.
  static bool Load(Database& db, const std::string& table, std::vector<Entry>& entries,
                   std::string& error);
};

}  // namespace QxHost

#endif  // QX_MAPC_RTREE_LOADER_H
