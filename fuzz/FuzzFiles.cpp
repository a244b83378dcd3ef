// Scratch files of the fuzz targets, removed when the process ends.
#include "FuzzFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Plain arrays, so that they outlive every exit handler that uses them.
char g_path[4096];
char g_sidePath[4096];

void RemoveScratchFiles() {
  if (g_path[0] != '\0') std::remove(g_path);
  if (g_sidePath[0] != '\0') std::remove(g_sidePath);
}

// Taking the array by reference keeps `sizeof path` at 4096. An empty first byte means not made
// yet; later calls return the same path.
const char* ScratchPath(char (&path)[4096]) {
  if (path[0] == '\0') {
    std::string pattern = (std::filesystem::temp_directory_path() / "qx-fuzz-XXXXXX").string();
    if (pattern.size() >= sizeof path) std::abort();
    pattern.copy(path, pattern.size());
    path[pattern.size()] = '\0';
    // Replaces the six X's in place and creates the file, so the pattern must already be
    // zero-terminated.
    int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    // Shared by both arrays, so the handler, which removes both files, is registered once.
    static bool registered = false;
    if (!registered) std::atexit(RemoveScratchFiles);
    registered = true;
  }
  return path;
}

void WriteFile(const char* path, const void* bytes, std::size_t size) {
  // Mode "wb" truncates, so nothing of a longer earlier input remains.
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(bytes, 1, size, file) != size) std::abort();
  // Closing flushes buffered bytes, so a write error may show only here.
  if (std::fclose(file) != 0) std::abort();
}

}  // namespace

const char* WriteScratchFile(const std::uint8_t* bytes, std::size_t size) {
  const char* path = ScratchPath(g_path);
  WriteFile(path, bytes, size);
  return path;
}

const char* WriteSideFile(const char* text) {
  const char* path = ScratchPath(g_sidePath);
  WriteFile(path, text, std::strlen(text));
  return path;
}
