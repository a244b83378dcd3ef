// The stream operations that the C runtime does not offer portably or not fast enough: an
// anonymous scratch stream, cutting a file behind the current position, and reading a
// line's characters up to its end.
#ifndef QX_MAPDATA_CONFIG_STREAM_PLATFORM_H
#define QX_MAPDATA_CONFIG_STREAM_PLATFORM_H

#include <cstdio>

namespace Velmor {

// A new empty stream open for reading and writing in binary mode, positioned at its start
// and removed when closed with CloseStream; null when none can be made.
std::FILE* OpenScratchStream();

// Closes a stream with fclose; a scratch stream's file is removed as well. 0 when fclose
// succeeded, as fclose reports it.
int CloseStream(std::FILE* stream);

// True where TruncateAtPosition can cut a stream's file; false on Windows, whose device
// runtime gives no way from a stream to its file.
bool CanTruncateStreams();

// Flushes the stream and cuts its file behind the current position; 1 on success, 0 when
// the flush, the position or the cut fails (for example on a stream that is no file), and
// always 0 where CanTruncateStreams is false.
int TruncateAtPosition(std::FILE* stream);

// What one ReadLineChunk took from the stream.
struct LineChunk {
  LineChunk() : stored(0), consumed(false), lineEnd(false), full(false) {}
  int stored;     // characters stored, line end excluded
  bool consumed;  // anything at all was taken from the stream
  bool lineEnd;   // the chunk ended at a line end, which was taken and not stored
  bool full;      // the room was filled before a line end or the end of the stream
};

// Reads at most room - 1 characters into dst, as fgets would, and terminates them. A line
// ends at LF, at CR LF and at a CR alone; the character behind a lone CR stays in the
// stream, so it starts the next line. Nothing behind the line end is taken.
LineChunk ReadLineChunk(std::FILE* stream, char* dst, int room);

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_STREAM_PLATFORM_H
