// Scratch streams and truncation for POSIX hosts and for Windows.
#include "Config/StreamPlatform.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Velmor {

namespace {

// Reads the chunk character by character, which keeps it right on every stream, text
// mode included, where byte offsets cannot be used to step back.
LineChunk ReadLineChunkByCharacter(std::FILE* stream, char* dst, int room) {
  LineChunk chunk;
  while (chunk.stored < room - 1) {
    int c = std::fgetc(stream);
    if (c == EOF) break;
    chunk.consumed = true;
    if (c == '\n') {
      chunk.lineEnd = true;
      break;
    }
    if (c == '\r') {
      int next = std::fgetc(stream);
      if (next != '\n' && next != EOF) std::ungetc(next, stream);
      chunk.lineEnd = true;
      break;
    }
    dst[chunk.stored++] = static_cast<char>(c);
  }
  chunk.full = !chunk.lineEnd && chunk.stored == room - 1;
  dst[chunk.stored] = '\0';
  return chunk;
}

}  // namespace

#if defined(__GLIBC__)

// glibc keeps a stream's buffered input between _IO_read_ptr and _IO_read_end, the fields
// that its own getc_unlocked macro reads. Taking a line's characters from there in bulk,
// the line end found with memchr and the text copied with memcpy, gives what the
// character loop gives at the speed of getline, and still takes nothing behind the line
// end from the stream. Like the rest of the text file stream it takes no lock: the stream
// is used by one thread at a time.
LineChunk ReadLineChunk(std::FILE* stream, char* dst, int room) {
  // With output pending the stream is not in reading mode yet; getc switches it over.
  if (stream->_IO_write_ptr > stream->_IO_write_base) {
    return ReadLineChunkByCharacter(stream, dst, room);
  }
  LineChunk chunk;
  while (chunk.stored < room - 1) {
    if (stream->_IO_read_ptr >= stream->_IO_read_end) {
      // Refills the buffer and takes its first character, which is put back at once.
      if (__uflow(stream) == EOF) break;
      --stream->_IO_read_ptr;
    }
    char* begin = stream->_IO_read_ptr;
    std::size_t wanted = static_cast<std::size_t>(stream->_IO_read_end - begin);
    const std::size_t roomLeft = static_cast<std::size_t>(room - 1 - chunk.stored);
    if (wanted > roomLeft) wanted = roomLeft;
    // The first CR or LF among the wanted characters, if any.
    char* end = static_cast<char*>(std::memchr(begin, '\n', wanted));
    const std::size_t beforeLf = end != NULL ? static_cast<std::size_t>(end - begin) : wanted;
    char* cr = static_cast<char*>(std::memchr(begin, '\r', beforeLf));
    if (cr != NULL) end = cr;
    const std::size_t taken = end != NULL ? static_cast<std::size_t>(end - begin) : wanted;

    std::memcpy(dst + chunk.stored, begin, taken);
    chunk.stored += static_cast<int>(taken);
    stream->_IO_read_ptr = begin + taken;
    if (taken > 0) chunk.consumed = true;
    if (end != NULL) {
      chunk.consumed = true;
      chunk.lineEnd = true;
      ++stream->_IO_read_ptr;  // the line end is taken, not stored
      if (*end == '\r') {
        int next = getc_unlocked(stream);
        if (next != '\n' && next != EOF) std::ungetc(next, stream);
      }
      break;
    }
  }
  chunk.full = !chunk.lineEnd && chunk.stored == room - 1;
  dst[chunk.stored] = '\0';
  return chunk;
}

#else

LineChunk ReadLineChunk(std::FILE* stream, char* dst, int room) {
  return ReadLineChunkByCharacter(stream, dst, room);
}

#endif

#if defined(_WIN32)

namespace {

// The device's runtime has neither tmpfile nor a delete-on-close mode of fopen, so a
// scratch stream is a uniquely named file of the temporary folder, opened with _wfopen
// and removed by CloseStream. The open scratch streams and their names are kept here:
// the rewrite operations use one at a time, and like the rest of the text file stream
// the table is used by one thread at a time.
const int kScratchSlots = 4;

struct ScratchFile {
  std::FILE* stream;
  wchar_t name[MAX_PATH];
};

ScratchFile g_scratch[kScratchSlots];

}  // namespace

std::FILE* OpenScratchStream() {
  ScratchFile* slot = NULL;
  for (int i = 0; i < kScratchSlots && slot == NULL; ++i) {
    if (g_scratch[i].stream == NULL) slot = &g_scratch[i];
  }
  if (slot == NULL) return NULL;

  wchar_t folder[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return NULL;
  if (GetTempFileNameW(folder, L"qx", 0 /* unique name, file created */, slot->name) == 0) {
    return NULL;
  }
  std::FILE* stream = _wfopen(slot->name, L"w+b");
  if (stream == NULL) {
    DeleteFileW(slot->name);
    return NULL;
  }
  slot->stream = stream;
  return stream;
}

int CloseStream(std::FILE* stream) {
  const int result = std::fclose(stream);
  for (int i = 0; i < kScratchSlots; ++i) {
    if (g_scratch[i].stream == stream) {
      DeleteFileW(g_scratch[i].name);
      g_scratch[i].stream = NULL;
    }
  }
  return result;
}

bool CanTruncateStreams() { return false; }

int TruncateAtPosition(std::FILE* /*stream*/) { return 0; }

#else

std::FILE* OpenScratchStream() { return std::tmpfile(); }

int CloseStream(std::FILE* stream) { return std::fclose(stream); }

bool CanTruncateStreams() { return true; }

int TruncateAtPosition(std::FILE* stream) {
  if (std::fflush(stream) != 0) return 0;
  long position = std::ftell(stream);
  if (position < 0) return 0;
  return ftruncate(fileno(stream), static_cast<off_t>(position)) == 0 ? 1 : 0;
}

#endif

}  // namespace Velmor
