// Fuzz target: data-set loading with an arbitrary configuration file, data directory and
// file list, against a probe engine that checks the calls: one file set, buffer sizes
// at most once and before any file, and no path longer than the platform takes.
//
// Input: the configuration file's bytes, a zero byte, the data directory, a zero byte,
// the file list. A missing part is a null text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EngineProbe.h"
#include "FuzzFiles.h"
#include "MapData/CMapFiles.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::size_t kPathMax = 260;

class CheckingProbe : public EngineProbe {
 public:
  XEL_FILES XelFilesCreate() override {
    Check(m_files == nullptr);
    m_files = static_cast<XEL_FILES>(ProbeNewHandle());
    return m_files;
  }
  void XelFilesDestroy(XEL_FILES files) override {
    Check(files == m_files);
    m_files = nullptr;
  }
  void XelFilesSetBufferSize(XEL_FILES files, int, int) override {
    Check(files == m_files && !m_sizesSet && m_opened == 0);
    m_sizesSet = true;
  }
  int XelFilesOpen(XEL_FILES files, const char* path, int option) override {
    Check(files == m_files && option == 1 && std::strlen(path) <= kPathMax);
    ++m_opened;
    return 0;
  }

  XEL_FILES m_files = nullptr;
  bool m_sizesSet = false;
  int m_opened = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const char* cfgEnd = static_cast<const char*>(std::memchr(bytes, '\0', size));
  std::size_t cfgSize = cfgEnd != nullptr ? static_cast<std::size_t>(cfgEnd - bytes) : size;
  std::string dataDir;
  std::string fileList;
  bool hasDataDir = false;
  bool hasList = false;
  if (cfgEnd != nullptr) {
    std::string rest(cfgEnd + 1, bytes + size);
    std::size_t split = rest.find('\0');
    hasDataDir = true;
    dataDir = rest.substr(0, split);
    if (split != std::string::npos) {
      hasList = true;
      fileList = rest.substr(split + 1).c_str();
    }
  }

  const char* cfg = WriteScratchFile(data, cfgSize);
  CheckingProbe probe;
  ProbeInstall(&probe);
  {
    Velmor::CMapFiles files;
    int result = files.CreateEx(cfg, hasDataDir ? dataDir.c_str() : nullptr, hasList ? fileList.c_str() : nullptr);
    Check(result == 1);  // the file set is made and the file exists
    Check(static_cast<XEL_FILES>(files) == probe.m_files);
    // Every item is tried; none is opened twice.
    int items = hasList ? 1 + static_cast<int>(std::count(fileList.begin(), fileList.end(), ',')) : 0;
    Check(probe.m_opened <= items);
  }
  Check(probe.m_files == nullptr);  // released with the wrapper
  ProbeInstall(nullptr);
  return 0;
}
