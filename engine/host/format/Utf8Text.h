// The texts of a map file are all UTF-8: the check of a text, and the compiler's mending
// of input texts, whose bytes that form no UTF-8 character are replaced.
#ifndef QX_HOST_UTF8_TEXT_H
#define QX_HOST_UTF8_TEXT_H

#include <cstddef>
#include <string>

namespace QxHost {

class Utf8Text {
 public:
  // True when the `size` bytes at `text` are well-formed UTF-8 (no overlong forms, no
  // surrogates, nothing above U+10FFFF).
  static bool IsValid(const char* text, std::size_t size);
  // The text with every byte that is not part of a well-formed character replaced by
  // U+FFFD.
  static std::string Mend(const char* text, std::size_t size);
  static std::string Mend(const std::string& text) { return Mend(text.data(), text.size()); }
  // How many of the `size` bytes at `text` fit into `room` bytes without cutting a
  // character: `size` when it fits, else the start of the character that would not.
  static std::size_t CutSize(const char* text, std::size_t size, std::size_t room);
};

}  // namespace QxHost

#endif  // QX_HOST_UTF8_TEXT_H
