// Folding of names for search and lookup: the same folded text for a name written with
// or without capitals, accents and common abbreviations (docs/host-engine.md, "Name
// folding").
#ifndef QX_HOST_TEXT_FOLD_H
#define QX_HOST_TEXT_FOLD_H

#include <string>
#include <vector>

namespace QxHost {

class TextFold {
 public:
  // The folded form of a UTF-8 text: lower case, without diacritics, punctuation turned
  // into word breaks, abbreviations written out, words joined by single blanks (invalid
  // bytes are dropped). Empty for a null text.
  static std::string Fold(const char* text);
  // As Fold, but when `lastWordOpen` is true and the text does not end in a word break,
  // the last word is not written out as an abbreviation: it is still being typed, and
  // "st" then stands for every word that begins with it.
  static std::string Fold(const char* text, bool lastWordOpen);
  // The words of a folded text.
  static std::vector<std::string> Words(const std::string& folded);
  // The code points of a UTF-8 text (invalid bytes are dropped).
  static std::vector<char32_t> Decode(const std::string& text);
};

}  // namespace QxHost

#endif  // QX_HOST_TEXT_FOLD_H
