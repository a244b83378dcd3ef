// Bounded copy of a UTF-8 text into a caller's buffer, shared by the engine functions
// that write texts: never past the buffer's room, cut at a character boundary.
#ifndef QX_HOST_TEXT_COPY_H
#define QX_HOST_TEXT_COPY_H

#include <cstddef>
#include <cstring>

#include "Utf8Text.h"

namespace QxHost {

// Copies `text` (`length` bytes) into `out` of `room` bytes, terminating zero included;
// a text that does not fit is cut before the UTF-8 character that would overflow.
inline void CopyText(char* out, std::size_t room, const char* text, std::size_t length) {
  if (out == nullptr || room == 0) return;
  const std::size_t n = Utf8Text::CutSize(text, length, room - 1);
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace QxHost

#endif  // QX_HOST_TEXT_COPY_H
