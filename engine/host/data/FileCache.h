// The per-file part of a handle: for each open map file of a file set, the prepared
// statements (and what is read with them) that the handle reuses for every query, made on
// first use and dropped once a file is opened or closed, since a statement may belong to
// a file that is gone.
#ifndef QX_HOST_FILE_CACHE_H
#define QX_HOST_FILE_CACHE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "FileSet.h"

namespace QxHost {

// `Entry` is default-constructible and has `bool Open(MapFile&)`, false for a file it
// cannot serve (one without its tables), which the cache then leaves out.
template <class Entry>
class FileCache {
 public:
  explicit FileCache(const FileSet* files = nullptr) : files_(files) {}

  // Serves another file set (or none); the entries are dropped.
  void Attach(const FileSet* files) {
    files_ = files;
    Clear();
  }
  void Clear() {
    Drop();
    generation_ = 0;
  }
  // True when files were opened or closed since the last call (or since Clear); the
  // entries were dropped then.
  bool Changed() {
    const std::uint64_t now = files_ != nullptr ? files_->Generation() : 0;
    if (generation_ == now && generation_ != 0) return false;
    generation_ = now;
    Drop();
    return true;
  }
  // The entry of open file `number`; null when no file of that number is open or the
  // entry refused it.
  Entry* For(int number) {
    Changed();
    for (const Slot& s : slots_) {
      if (s.number == number) return s.entry.get();
    }
    MapFile* file = files_ != nullptr ? files_->File(number) : nullptr;
    if (file == nullptr) return nullptr;
    return Make(*file);
  }
  // The entries of every open file that they serve, in the order the files were opened.
  const std::vector<Entry*>& All() {
    if (!Changed() && complete_) return all_;
    all_.clear();
    if (files_ != nullptr) {
      for (const std::unique_ptr<MapFile>& file : files_->Files()) {
        Entry* e = For(file->Number());
        if (e != nullptr) all_.push_back(e);
      }
    }
    complete_ = true;
    return all_;
  }

 private:
  struct Slot {
    int number;
    std::unique_ptr<Entry> entry;  // null for a file the entry refused
  };

  void Drop() {
    all_.clear();
    complete_ = false;
    slots_.clear();
  }
  Entry* Make(MapFile& file) {
    complete_ = false;
    std::unique_ptr<Entry> entry(new Entry());
    if (!entry->Open(file)) entry.reset();
    slots_.push_back(Slot{file.Number(), std::move(entry)});
    return slots_.back().entry.get();
  }

  const FileSet* files_;
  std::vector<Slot> slots_;
  std::vector<Entry*> all_;
  bool complete_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace QxHost

#endif  // QX_HOST_FILE_CACHE_H
