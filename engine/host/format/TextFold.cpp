// Name folding shared by the compiler, the area object and the geocoder: utf8proc's case
// folding, decomposition and stripping of marks for the Latin, Greek and Cyrillic
// letters, with a short table of this project's own choices on top.
#include "TextFold.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace QxHost {
namespace {

struct Replacement {
  char32_t code;
  const char* text;  // ASCII
};

// Letters that utf8proc leaves as letters of their own, written as the plain letters a
// user types for them; sorted by code point. Capitals come here folded (Æ as æ).
const Replacement kOwnChoices[] = {
    {0x00D7, " "},   // ×, a word break
    {0x00DF, "ss"},  // ß
    {0x00E6, "ae"},  // æ
    {0x00F0, "d"},   // ð
    {0x00F7, " "},   // ÷, a word break
    {0x00F8, "o"},   // ø
    {0x00FE, "th"},  // þ
    {0x0111, "d"},   // đ
    {0x0127, "h"},   // ħ
    {0x0131, "i"},   // dotless ı
    {0x0133, "ij"},  // ĳ
    {0x0138, "k"},   // ĸ
    {0x0140, "l"},   // ŀ
    {0x0142, "l"},   // ł
    {0x0149, "n"},   // ŉ
    {0x014B, "n"},   // ŋ
    {0x0153, "oe"},  // œ
    {0x0167, "t"},   // ŧ
    {0x0180, "b"},   // ƀ
    {0x0192, "f"},   // ƒ
    {0x01B6, "z"},   // ƶ
    {0x0247, "e"},   // ɇ
    {0x0268, "i"},   // ɨ
    {0x1E9A, "a"},   // ẚ
};

// The letters that utf8proc folds: Latin, Greek and Cyrillic with their extensions, and
// the Latin and Greek letters of Vietnamese and polytonic Greek. Other scripts keep their
// marks (a Devanagari vowel sign is no diacritic) and stay as they are.
bool IsFoldedScript(char32_t c) {
  return c < 0x0530 || (c >= 0x1E00 && c < 0x2000) || (c >= 0x2C60 && c < 0x2C80) ||
         (c >= 0xA720 && c < 0xA800);
}

// Abbreviations written out in full, in both the stored names and the search words.
struct Abbreviation {
  const char* shortForm;
  const char* longForm;
};
const Abbreviation kAbbreviations[] = {
    {"av", "avenue"},      {"ave", "avenue"},    {"blvd", "boulevard"}, {"cir", "circle"},
    {"cres", "crescent"},  {"ct", "court"},      {"dr", "drive"},       {"expy", "expressway"},
    {"ft", "fort"},        {"fwy", "freeway"},   {"hts", "heights"},    {"hwy", "highway"},
    {"ln", "lane"},        {"mt", "mount"},      {"pkwy", "parkway"},   {"pl", "place"},
    {"pt", "point"},       {"rd", "road"},       {"sq", "square"},      {"st", "street"},
    {"str", "strasse"},    {"ter", "terrace"},
};

// German compounds abbreviate their last word: "Hauptstr." is "Hauptstrasse".
constexpr const char kStrSuffix[] = "str";
constexpr const char kStrasse[] = "strasse";

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one code point at `p` (before `end`); advances `p`. Returns false, having
// skipped one byte, for a byte that starts no valid UTF-8 sequence.
bool NextCodePoint(const unsigned char*& p, const unsigned char* end, char32_t& out) {
  unsigned char b = *p;
  int extra = 0;
  char32_t c = 0;
  if (b < 0x80) {
    out = b;
    ++p;
    return true;
  } else if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    c = b & 0x07;
  } else {
    ++p;
    return false;
  }
  if (end - p <= extra) {
    ++p;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      ++p;
      return false;
    }
    c = (c << 6) | (p[i] & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++p;
    return false;
  }
  p += extra + 1;
  out = c;
  return true;
}

// Combining diacritics vanish; the letter before them stays.
bool IsDropped(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// Punctuation, symbols and blanks outside ASCII that break words.
bool IsBreak(char32_t c) {
  return c == 0x02BC || (c >= 0x80 && c <= 0xBF) || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x2190 && c <= 0x23FF) || (c >= 0x3000 && c <= 0x303F) || c == 0xFEFF ||
         (c >= 0xFF01 && c <= 0xFF0F);
}

const char* FindOwnChoice(char32_t c) {
  auto it = std::lower_bound(std::begin(kOwnChoices), std::end(kOwnChoices), c,
                             [](const Replacement& r, char32_t v) { return r.code < v; });
  return it != std::end(kOwnChoices) && it->code == c ? it->text : nullptr;
}

// The word with its abbreviation written out, or the word itself.
std::string WriteOut(const std::string& word) {
  for (const Abbreviation& a : kAbbreviations) {
    if (word == a.shortForm) return a.longForm;
  }
  constexpr std::size_t kSuffix = sizeof kStrSuffix - 1;
  if (word.size() > kSuffix && word.compare(word.size() - kSuffix, kSuffix, kStrSuffix) == 0) {
    return word.substr(0, word.size() - kSuffix) + kStrasse;
  }
  return word;
}

// Appends one code point as it stands after folding: ASCII letters and digits in lower
// case, other ASCII and breaks as a blank, a letter of the own table as its letters,
// anything else as it is.
void AppendFolded(char32_t c, std::string& letters) {
  if (IsDropped(c)) return;
  if (c < 0x80) {
    if (c >= 'A' && c <= 'Z') {
      letters.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      letters.push_back(static_cast<char>(c));
    } else {
      letters.push_back(' ');
    }
  } else if (const char* own = FindOwnChoice(c)) {
    letters += own;
  } else if (IsBreak(c)) {
    letters.push_back(' ');
  } else {
    AppendUtf8(c, letters);
  }
}

// Appends one code point of the text: a letter of the folded scripts as utf8proc folds,
// decomposes and strips it (ς as σ, ǅ as ǆ, Ä as a, ẞ as ss), each resulting code point
// as AppendFolded writes it.
void AppendLetter(char32_t c, std::string& letters) {
  if (c < 0x80 || !IsFoldedScript(c) || FindOwnChoice(c) != nullptr || IsBreak(c)) {
    AppendFolded(c, letters);
    return;
  }
  // A full case folding and decomposition of one code point is at most a few; 8 is room.
  constexpr utf8proc_ssize_t kRoom = 8;
  utf8proc_int32_t folded[kRoom];
  int boundary = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(
      static_cast<utf8proc_int32_t>(c), folded, kRoom,
      static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK),
      &boundary);
  if (n < 0 || n > kRoom) {
    AppendFolded(c, letters);
    return;
  }
  for (utf8proc_ssize_t i = 0; i < n; ++i) AppendFolded(static_cast<char32_t>(folded[i]), letters);
}

}  // namespace

std::string TextFold::Fold(const char* text) { return Fold(text, false); }

std::string TextFold::Fold(const char* text, bool lastWordOpen) {
  std::string out;
  if (text == nullptr) return out;
  // First the letters: lower case, base letters, breaks as blanks.
  std::string letters;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + std::strlen(text);
  while (p < end) {
    char32_t c = 0;
    if (NextCodePoint(p, end, c)) AppendLetter(c, letters);
  }
  bool endsInBreak = letters.empty() || letters.back() == ' ';
  std::vector<std::string> words = Words(letters);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!out.empty()) out.push_back(' ');
    bool open = lastWordOpen && !endsInBreak && i + 1 == words.size();
    out += open ? words[i] : WriteOut(words[i]);
  }
  return out;
}

std::vector<std::string> TextFold::Words(const std::string& folded) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < folded.size()) {
    while (i < folded.size() && folded[i] == ' ') ++i;
    std::size_t start = i;
    while (i < folded.size() && folded[i] != ' ') ++i;
    if (i > start) words.push_back(folded.substr(start, i - start));
  }
  return words;
}

std::vector<char32_t> TextFold::Decode(const std::string& text) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    char32_t c = 0;
    if (NextCodePoint(p, end, c)) out.push_back(c);
  }
  return out;
}

}  // namespace QxHost
