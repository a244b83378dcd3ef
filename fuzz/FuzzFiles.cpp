// Scratch files of the fuzz targets, removed when the process ends.
#include "FuzzFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A plain array, so that it outlives every exit handler that uses it.
char g_path[4096];

void RemoveScratchFile() { std::remove(g_path); }

const char* ScratchPath() {
  if (g_path[0] == '\0') {
    std::string pattern = (std::filesystem::temp_directory_path() / "qx-fuzz-XXXXXX").string();
    if (pattern.size() >= sizeof g_path) std::abort();
    pattern.copy(g_path, pattern.size());
    g_path[pattern.size()] = '\0';
    int fd = mkstemp(g_path);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit(RemoveScratchFile);
  }
  return g_path;
}

}  // namespace

const char* WriteScratchFile(const std::uint8_t* bytes, std::size_t size) {
  const char* path = ScratchPath();
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(bytes, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
  return path;
}
