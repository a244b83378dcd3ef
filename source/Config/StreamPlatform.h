// The two stream operations that the C runtime does not offer portably: an anonymous
// scratch stream and cutting a file behind the current position.
#ifndef QX_MAPDATA_CONFIG_STREAM_PLATFORM_H
#define QX_MAPDATA_CONFIG_STREAM_PLATFORM_H

#include <cstdio>

namespace Velmor {

// A new empty stream open for reading and writing in binary mode, positioned at its start
// and removed when closed with fclose; null when none can be made.
std::FILE* OpenScratchStream();

// Flushes the stream and cuts its file behind the current position; 1 on success, 0 when
// the flush, the position or the cut fails (for example on a stream that is no file).
int TruncateAtPosition(std::FILE* stream);

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_STREAM_PLATFORM_H
