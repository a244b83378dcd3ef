// The one bounded text copy of the configuration code: it never writes past the room
// that the target array has.
#ifndef QX_MAPDATA_CONFIG_BOUNDED_COPY_H
#define QX_MAPDATA_CONFIG_BOUNDED_COPY_H

#include <cstddef>
#include <cstring>

namespace Velmor {

// Copies at most maxChars characters of text (and never more than the room allows) into
// room and terminates it; a null text gives the empty text. Returns the length copied.
template <std::size_t N>
std::size_t CopyBounded(char (&room)[N], const char* text, std::size_t maxChars = N - 1) {
  if (maxChars > N - 1) maxChars = N - 1;
  std::size_t length = 0;
  if (text != NULL) {
    // memchr reads no further than the first zero, so a shorter text is safe to search.
    const void* end = std::memchr(text, '\0', maxChars);
    length = end != NULL ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                            : maxChars;
    std::memcpy(room, text, length);
  }
  room[length] = '\0';
  return length;
}

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_BOUNDED_COPY_H
