// The engine library XEL_Files of the host engine: the file set behind XEL_FILES and its
// configuration from the section "[files]" of the configuration file.
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "ConfigFile.h"
#include "HostHandles.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapFormat.h"

namespace {

// The engine's own section of the configuration file and its keys.
constexpr const char* kFilesSection = "files";
constexpr const char* kMapsKey = "maps";
constexpr const char* kPathKey = "path";
constexpr const char* kBufferKey = "buffer";

// A directory with a separator at its end, unless it is empty.
std::string AsDirectory(std::string dir) {
  dir = QxHost::ConfigFile::Trim(dir);
  // An empty directory stays empty, since adding a slash would turn a relative file name into one
  // at the root.
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

// Text that does not begin with a number gives 0, which SetBufferSize takes as the default; "64
// KiB" gives 64.
int ReadInt(const std::string& text) {
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

int Configure(const char* cfgFile, XEL_FILES files, const char* dataDir) {
  if (cfgFile == nullptr || files == nullptr) return -1;
  QxHost::ConfigFile cfg;
  std::string error;
  if (!cfg.Load(cfgFile, error)) return -1;
  const QxHost::ConfigFile::Section* section = cfg.Find(kFilesSection);
  if (section == nullptr) return -1;
  if (const std::string* buffer = cfg.Get(kFilesSection, kBufferKey)) {
    std::size_t comma = buffer->find(',');
    // "4096,8192" gives a cache of 4096 and a second share of 8192; "4096" alone leaves the second
    // share at 0.
    int cache = ReadInt(buffer->substr(0, comma));
    int mapped = comma == std::string::npos ? 0 : ReadInt(buffer->substr(comma + 1));
    files->set.SetBufferSize(cache, mapped);
  }
  std::string base = AsDirectory(dataDir != nullptr ? dataDir : "");
  // The path is appended to the data directory: "data" and "maps" give "data/maps/".
  if (const std::string* path = cfg.Get(kFilesSection, kPathKey)) base += AsDirectory(*path);
  int named = 0;
  bool allOpened = true;
  // Every "maps" line counts, each a comma-separated list of file names.
  for (const auto& entry : section->entries) {
    if (entry.first != kMapsKey) continue;
    std::size_t start = 0;
    while (start <= entry.second.size()) {
      std::size_t comma = entry.second.find(',', start);
      std::string name = QxHost::ConfigFile::Trim(entry.second.substr(
          start, comma == std::string::npos ? std::string::npos : comma - start));
      if (!name.empty()) {
        ++named;
        // A file that fails does not stop the loop. The rest are still opened and stay open,
        // although the result is then -1.
        if (files->set.Open(base + name) < 0) allOpened = false;
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  // Naming no map at all counts as a failure too.
  return named > 0 && allOpened ? 0 : -1;
}

}  // namespace

XEL_FILES XelFilesCreate() {
  try {
    // A failed allocation gives null through nothrow; the catch covers exceptions thrown while the
    // file set is constructed.
    return new (std::nothrow) XEL_FILES_tag;
  } catch (...) {
    return nullptr;
  }
}

// Readers and area objects refer to this file set, so they must be destroyed first. A null handle
// is allowed.
void XelFilesDestroy(XEL_FILES files) { delete files; }

int XelFilesOpen(XEL_FILES files, const char* path, int /*option: always read-only*/) {
  if (files == nullptr || path == nullptr) return QxHost::kErrArgument;
  // Exceptions end here and become negative codes, so callers see either a file number or an
  // error.
  try {
    return files->set.Open(path);
  } catch (const std::bad_alloc&) {
    return QxHost::kErrNoMemory;
  } catch (...) {
    return QxHost::kErrCorrupt;
  }
}

void XelFilesCloseFile(XEL_FILES files, int file) {
  if (files == nullptr) return;
  try {
    files->set.Close(file);
  } catch (...) {
  }
}

void XelFilesCloseAll(XEL_FILES files) {
  if (files == nullptr) return;
  try {
    files->set.CloseAll();
  } catch (...) {
  }
}

// Returns 1 with the south-west corner in `first` and the north-east one in `second`, in degrees.
// On 0, for a null handle or no open file, both are left untouched.
int XelFilesGetBound(XEL_FILES files, tagLonLat& first, tagLonLat& second) {
  if (files == nullptr) return 0;
  QxHost::FixedBounds b;
  if (!files->set.Bounds(b)) return 0;
  first = {QxHost::ToDegrees(b.minLon), QxHost::ToDegrees(b.minLat)};
  second = {QxHost::ToDegrees(b.maxLon), QxHost::ToDegrees(b.maxLat)};
  return 1;
}

// The same corners in the stored fixed-point units, without conversion to degrees.
int XelFilesGetBound(XEL_FILES files, _Bin_LonLat& first, _Bin_LonLat& second) {
  if (files == nullptr) return 0;
  QxHost::FixedBounds b;
  if (!files->set.Bounds(b)) return 0;
  first = {b.minLon, b.minLat};
  second = {b.maxLon, b.maxLat};
  return 1;
}

void XelFilesSetBufferSize(XEL_FILES files, int first, int second) {
  if (files == nullptr) return;
  try {
    files->set.SetBufferSize(first, second);
  } catch (...) {
  }
}

int XelCfgConfigFilesHandle(const char* cfgFile, XEL_FILES files, const char* dataDir) {
  try {
    return Configure(cfgFile, files, dataDir);
  } catch (...) {
    // Files opened before the exception remain open, so -1 does not mean an empty file set.
    return -1;
  }
}
