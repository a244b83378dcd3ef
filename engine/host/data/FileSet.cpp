// The set of open map files: numbering, opening, closing and the bounds of the open data.
#include "FileSet.h"

#include <algorithm>
#include <new>

#include "MapFormat.h"

namespace QxHost {
namespace {

// The library joins paths with backslashes, as the device does; POSIX wants slashes.
std::string NativePath(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
#endif
}

}  // namespace

FileSet::FileSet() = default;
FileSet::~FileSet() = default;

int FileSet::Open(const std::string& path) {
  if (path.empty()) return kErrArgument;
  if (files_.size() >= static_cast<std::size_t>(kMaxOpenFiles)) return kErrTooManyFiles;
  // Numbers go on rising after a file is closed, so that identifiers and area codes of a
  // closed file do not name features of the next one; they wrap only after 255.
  int number = 0;
  for (int step = 0; step < kMaxOpenFiles; ++step) {
    int candidate = (nextNumber_ - 1 + step) % kMaxOpenFiles + 1;
    if (File(candidate) == nullptr) {
      number = candidate;
      break;
    }
  }
  if (number == 0) return kErrTooManyFiles;
  std::unique_ptr<MapFile> file(new (std::nothrow) MapFile);
  if (!file) return kErrNoMemory;
  std::string error;
  int result = file->Open(NativePath(path), number, cacheKiB_, mmapKiB_, error);
  if (result != 0) return result < 0 ? result : kErrCorrupt;
  files_.push_back(std::move(file));
  nextNumber_ = number % kMaxOpenFiles + 1;
  ++generation_;
  return number;
}

void FileSet::Close(int number) {
  auto it = std::find_if(files_.begin(), files_.end(),
                         [number](const std::unique_ptr<MapFile>& f) { return f->Number() == number; });
  if (it == files_.end()) return;
  files_.erase(it);
  ++generation_;
}

void FileSet::CloseAll() {
  if (files_.empty()) return;
  files_.clear();
  ++generation_;
}

MapFile* FileSet::File(int number) const {
  for (const auto& f : files_) {
    if (f->Number() == number) return f.get();
  }
  return nullptr;
}

bool FileSet::Bounds(FixedBounds& out) const {
  if (files_.empty()) return false;
  FixedBounds all = files_.front()->Bounds();
  for (const auto& f : files_) {
    Include(all, f->Bounds());
  }
  out = all;
  return true;
}

void FileSet::SetBufferSize(int cacheKiB, int mmapKiB) {
  cacheKiB_ = std::max(cacheKiB, 0);
  mmapKiB_ = std::max(mmapKiB, 0);
  for (const auto& f : files_) f->SetBufferSize(cacheKiB_, mmapKiB_);
}

}  // namespace QxHost
