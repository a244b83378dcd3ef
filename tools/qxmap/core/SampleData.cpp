// Lookup of the sample data set folder.
#include "SampleData.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "CliError.h"

namespace QxMap {
namespace {

namespace fs = std::filesystem;

// Tries the folders in a fixed order: the one the environment names, the installed copy found from
// the running program's path, then the build tree's. A folder counts only when it holds map.cfg.
// When no folder qualifies, the search ends in a JobError.
constexpr const char* kSampleVariable = "QXMAP_SAMPLE";

bool HoldsConfig(const fs::path& folder) {
  // With the error code, a missing or unreadable folder gives false instead of an exception.
  std::error_code ec;
  return fs::is_regular_file(folder / "map.cfg", ec);
}

// The folder of the running program, empty when the system does not say.
fs::path ProgramFolder() {
  std::vector<char> buffer(4096);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return fs::path();
  // readlink writes no terminating zero, so the length must come from n.
  return fs::path(std::string(buffer.data(), static_cast<std::size_t>(n))).parent_path();
}

}  // namespace

std::string FindSampleData() {
  if (const char* named = std::getenv(kSampleVariable)) {
    if (*named != '\0') {
      // A non-empty variable is final: a bad folder throws and never falls through to the
      // candidates.
      if (!HoldsConfig(named)) {
        throw JobError(std::string(kSampleVariable) + " names no data set: " + named +
                       " has no map.cfg");
      }
      return named;
    }
  }
  std::vector<fs::path> candidates;
  fs::path programFolder = ProgramFolder();
  if (!programFolder.empty()) {
    candidates.push_back((programFolder / QXMAP_INSTALL_SAMPLE_DIR).lexically_normal());
  }
  candidates.push_back(QXMAP_BUILD_SAMPLE_DIR);
  for (const fs::path& candidate : candidates) {
    if (HoldsConfig(candidate)) return candidate.string();
  }
  throw JobError("no sample data set (build the target sample-data, or set " +
                 std::string(kSampleVariable) + " or pass --data)");
}

}  // namespace QxMap
