// One open map file of a file set: its read-only connection, its number in the set and
// the facts read once when it was opened.
#ifndef QX_HOST_MAP_FILE_H
#define QX_HOST_MAP_FILE_H

#include <cstdint>
#include <string>

#include "Database.h"
#include "FixedBounds.h"

namespace QxHost {

class MapFile {
 public:
  // Opens and checks `path` as file number `number`: 0, or an OpenError (MapFormat.h)
  // with the reason in `error`. `cacheKiB` and `mmapKiB` bound its page cache, as
  // SetBufferSize does.
  int Open(const std::string& path, int number, int cacheKiB, int mmapKiB, std::string& error);
  // Bounds the page cache of the open file: `cacheKiB` (0 or less: SQLite's default)
  // plus `mmapKiB`, the share that could be mapped; the file itself is never mapped.
  void SetBufferSize(int cacheKiB, int mmapKiB);

  int Number() const { return number_; }
  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }
  const FixedBounds& Bounds() const { return bounds_; }
  Database& Db() { return db_; }

 private:
  Database db_;
  int number_ = 0;
  std::string path_;
  std::string name_;
  FixedBounds bounds_;
};

}  // namespace QxHost

#endif  // QX_HOST_MAP_FILE_H
