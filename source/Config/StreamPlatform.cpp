// Scratch streams and truncation for POSIX hosts and for Windows.
#include "Config/StreamPlatform.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Velmor {

#if defined(_WIN32)

std::FILE* OpenScratchStream() {
  // The runtime's tmpfile creates its file in the root of the current drive, which a
  // user may not write to; the user's temporary folder always takes a file. "D" makes the
  // runtime delete the file when the stream is closed.
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  DWORD length = GetTempPathA(sizeof folder, folder);
  if (length > 0 && length < sizeof folder &&
      GetTempFileNameA(folder, "qx", 0 /* unique name */, name) != 0) {
    std::FILE* stream = std::fopen(name, "w+bD");
    if (stream != nullptr) return stream;
    DeleteFileA(name);
  }
  return std::tmpfile();
}

int TruncateAtPosition(std::FILE* stream) {
  if (std::fflush(stream) != 0) return 0;
  long position = std::ftell(stream);
  if (position < 0) return 0;
  return _chsize(_fileno(stream), position) == 0 ? 1 : 0;
}

#else

std::FILE* OpenScratchStream() { return std::tmpfile(); }

int TruncateAtPosition(std::FILE* stream) {
  if (std::fflush(stream) != 0) return 0;
  long position = std::ftell(stream);
  if (position < 0) return 0;
  return ftruncate(fileno(stream), static_cast<off_t>(position)) == 0 ? 1 : 0;
}

#endif

}  // namespace Velmor
