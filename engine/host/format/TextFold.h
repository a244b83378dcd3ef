// Folding of names for search and lookup: the same folded text for a name written with
// or without capitals, accents and common abbreviations.
#ifndef QX_HOST_TEXT_FOLD_H
#define QX_HOST_TEXT_FOLD_H

#include <string>

namespace QxHost {

class TextFold {
 public:
  // The folded form of a UTF-8 text (invalid bytes are dropped).
  static std::string Fold(const char* text);
};

}  // namespace QxHost

#endif  // QX_HOST_TEXT_FOLD_H
