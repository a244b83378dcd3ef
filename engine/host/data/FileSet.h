// The set of open map files behind an XEL_FILES handle.
#ifndef QX_HOST_FILE_SET_H
#define QX_HOST_FILE_SET_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MapFile.h"

namespace QxHost {

class FileSet {
 public:
  FileSet();
  // Out of line, so that the libraries that delete a file set need not see the format
  // unit that closes its files.
  ~FileSet();
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // Opens one more map file: its number (1 to 255) or a negative OpenError; the files
  // already open are not disturbed by a failure.
  int Open(const std::string& path);
  void Close(int number);
  void CloseAll();

  // The open files in the order they were opened.
  const std::vector<std::unique_ptr<MapFile>>& Files() const { return files_; }
  MapFile* File(int number) const;
  // Changes whenever a file is opened or closed, so that objects that keep prepared
  // statements per file know when to prepare them again.
  std::uint64_t Generation() const { return generation_; }
  // The union of the open files' bounds; false when no file is open.
  bool Bounds(FixedBounds& out) const;
  // Page cache and memory-mapped size per file in KiB (0 or less: the defaults, a page
  // cache of SQLite's default size and no memory mapping), for the open files and those
  // opened from now on.
  void SetBufferSize(int cacheKiB, int mmapKiB);

 private:
  std::vector<std::unique_ptr<MapFile>> files_;
  std::uint64_t generation_ = 1;
  int nextNumber_ = 1;
  int cacheKiB_ = 0;
  int mmapKiB_ = 0;
};

}  // namespace QxHost

#endif  // QX_HOST_FILE_SET_H
