// Checking and mending UTF-8 texts.
#include "Utf8Text.h"

namespace QxHost {
namespace {

// The length of the well-formed character at `p` (at most `left` bytes), or 0.
std::size_t CharLength(const unsigned char* p, std::size_t left) {
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool Utf8Text::IsValid(const char* text, std::size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < size;) {
    std::size_t length = CharLength(p + i, size - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Utf8Text::Mend(const char* text, std::size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  std::string mended;
  mended.reserve(size);
  for (std::size_t i = 0; i < size;) {
    std::size_t length = CharLength(p + i, size - i);
    if (length == 0) {
      mended += "\xEF\xBF\xBD";
      ++i;
    } else {
      mended.append(text + i, length);
      i += length;
    }
  }
  return mended;
}

std::size_t Utf8Text::CutSize(const char* text, std::size_t size, std::size_t room) {
  if (size <= room) return size;
  std::size_t n = room;
  // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace QxHost
