// Fuzz target: the host engine's decoding of the texts it reads from map files, on
// arbitrary bytes. Names and words are folded for search (valid UTF-8 out, words joined
// by single blanks, folding a folded text changes nothing), cut into the caller's buffers
// (never past the room, never inside a character), compared by the fuzzy search's edit
// distance (the same as a plain reference within the limit), quoted into full-text queries
// that SQLite must always accept, and attributes are turned for a reversed feature (the
// first text's direction mark flipped, the name within its limit and whole characters).
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FtsQuery.h"
#include "FuzzyWords.h"
#include "WordKeys.h"
#include "MapFormat.h"
#include "Reader.h"
#include "TextCopy.h"
#include "TextFold.h"
#include "Utf8Text.h"

namespace {

[[noreturn]] void Fail(int line) {
  std::fprintf(stderr, "FuzzRecords: check failed at line %d\n", line);
  std::abort();
}
#define QX_CHECK(condition) ((condition) ? static_cast<void>(0) : Fail(__LINE__))

// Strict UTF-8: shortest forms, no surrogates, nothing beyond U+10FFFF.
bool ValidUtf8(const std::string& text) { return QxHost::Utf8Text::IsValid(text.data(), text.size()); }

std::string Encode(const std::vector<char32_t>& letters) {
  std::string out;
  for (char32_t c : letters) {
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
  return out;
}

// A text as a C string in a buffer of exactly its length plus the zero, so that reading
// past the zero is a sanitizer report. Stored texts may hold zero bytes: the C string
// ends at the first.
class CText {
 public:
  explicit CText(const std::string& text) : bytes_(text.begin(), text.end()) { bytes_.push_back('\0'); }
  const char* Get() const { return bytes_.data(); }

 private:
  std::vector<char> bytes_;
};

// ---------------------------------------------------------------------------------------
// Folding.

void CheckFolded(const std::string& folded) {
  QX_CHECK(ValidUtf8(folded));
  QX_CHECK(folded.empty() || (folded.front() != ' ' && folded.back() != ' '));
  QX_CHECK(folded.find("  ") == std::string::npos);
  for (char c : folded) QX_CHECK(!(c >= 'A' && c <= 'Z') && c != '\0');
  std::vector<std::string> words = QxHost::TextFold::Words(folded);
  std::string joined;
  for (const std::string& w : words) {
    QX_CHECK(!w.empty() && w.find(' ') == std::string::npos);
    if (!joined.empty()) joined.push_back(' ');
    joined += w;
  }
  QX_CHECK(joined == folded);
}

void CheckFold(const std::string& text) {
  CText c(text);
  const std::string folded = QxHost::TextFold::Fold(c.Get());
  CheckFolded(folded);
  // A folded name is folded already: the search folds what the user types, and the user
  // may type a name as the index holds it.
  QX_CHECK(QxHost::TextFold::Fold(CText(folded).Get()) == folded);
  const std::string open = QxHost::TextFold::Fold(c.Get(), true);
  CheckFolded(open);
  // Only the last word may differ, and only when the text does not end in a break.
  std::vector<std::string> a = QxHost::TextFold::Words(folded);
  std::vector<std::string> b = QxHost::TextFold::Words(open);
  QX_CHECK(a.size() == b.size());
  for (std::size_t i = 0; i + 1 < a.size(); ++i) QX_CHECK(a[i] == b[i]);
  const std::string closed = std::string(c.Get()) + " ";
  QX_CHECK(QxHost::TextFold::Fold(closed.c_str(), true) == QxHost::TextFold::Fold(closed.c_str()));
  QX_CHECK(QxHost::TextFold::Fold(nullptr).empty());
}

void CheckDecode(const std::string& text) {
  std::vector<char32_t> letters = QxHost::TextFold::Decode(text);
  QX_CHECK(letters.size() <= text.size());
  for (char32_t c : letters) QX_CHECK(c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF));
  const std::string again = Encode(letters);
  QX_CHECK(again.size() <= text.size());
  if (ValidUtf8(text)) QX_CHECK(again == text);
  QX_CHECK(QxHost::TextFold::Decode(again) == letters);
}

// ---------------------------------------------------------------------------------------
// Texts cut into the caller's buffers.

void CheckCopy(const std::string& text, std::size_t room) {
  std::vector<char> out(room, '\x5A');
  QxHost::CopyText(out.data(), room, text.data(), text.size());
  const char* zero = static_cast<const char*>(std::memchr(out.data(), '\0', room));
  QX_CHECK(zero != nullptr);
  // The copy is the text's first n bytes, n as long as fits, stepped back to a character
  // start; text that holds zero bytes shows only up to the first.
  std::size_t n = std::min(text.size(), room - 1);
  QX_CHECK(std::memcmp(out.data(), text.data(), static_cast<std::size_t>(zero - out.data())) == 0);
  const std::size_t shown = text.substr(0, n).find('\0');
  std::size_t written = static_cast<std::size_t>(zero - out.data());
  if (shown != std::string::npos) {
    QX_CHECK(written <= n);
    return;
  }
  if (n == text.size()) {
    QX_CHECK(written == n);
    return;
  }
  QX_CHECK(written <= n);
  const auto next = static_cast<unsigned char>(text[written]);
  QX_CHECK(written == 0 || (next & 0xC0) != 0x80);
  if (ValidUtf8(text)) {
    QX_CHECK(n - written <= 3);
    QX_CHECK(ValidUtf8(std::string(out.data(), written)));
  }
}

// ---------------------------------------------------------------------------------------
// The fuzzy search's edit distance against a plain, unbounded reference.

int Reference(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

void CheckDistance(const std::string& text) {
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) return;
  std::vector<char32_t> a = QxHost::TextFold::Decode(text.substr(0, bar));
  std::vector<char32_t> b = QxHost::TextFold::Decode(text.substr(bar + 1));
  if (a.size() > 48 || b.size() > 48) return;
  const int exact = Reference(a, b);
  for (int limit : {0, 1, 2, 3}) {
    const int d = QxHost::FuzzyWords::Distance(a, b, limit);
    QX_CHECK(d == std::min(exact, limit + 1));
    QX_CHECK(QxHost::FuzzyWords::Distance(b, a, limit) == d);
    QX_CHECK(QxHost::FuzzyWords::Distance(a, a, limit) == 0);
  }
  const int typos = QxHost::WordKeys::AllowedTypos(a.size());
  QX_CHECK(typos >= 0 && typos <= 2);
}

// ---------------------------------------------------------------------------------------
// Full-text queries: whatever the words, SQLite parses the query, and the words of a name
// find that name.

class FtsIndex {
 public:
  FtsIndex() {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_,
                     "CREATE VIRTUAL TABLE search_fts USING fts5(folded, tokenize='ascii', "
                     "prefix='2 3')",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::abort();
    }
  }
  ~FtsIndex() { sqlite3_close(db_); }

  // Holds just this name.
  void Hold(const std::string& folded) {
    sqlite3_exec(db_, "DELETE FROM search_fts", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    QX_CHECK(sqlite3_prepare_v2(db_, "INSERT INTO search_fts(rowid, folded) VALUES (1, ?1)", -1,
                                &stmt, nullptr) == SQLITE_OK);
    sqlite3_bind_text64(stmt, 1, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    QX_CHECK(sqlite3_step(stmt) == SQLITE_DONE);
    sqlite3_finalize(stmt);
  }

  // The rows the query matches; aborts when SQLite refuses the query.
  int Matches(const std::string& query) {
    sqlite3_stmt* stmt = nullptr;
    QX_CHECK(sqlite3_prepare_v2(db_, "SELECT rowid FROM search_fts WHERE search_fts MATCH ?1", -1,
                                &stmt, nullptr) == SQLITE_OK);
    sqlite3_bind_text64(stmt, 1, query.data(), query.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ++rows;
    if (rc != SQLITE_DONE) {
      std::fprintf(stderr, "FuzzRecords: query refused: %s\n", sqlite3_errmsg(db_));
    }
    QX_CHECK(rc == SQLITE_DONE);
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

void CheckQueries(const std::string& text) {
  static FtsIndex index;
  CText c(text);
  const std::string folded = QxHost::TextFold::Fold(c.Get());
  std::vector<std::string> words = QxHost::TextFold::Words(folded);
  if (words.size() > 8) words.resize(8);
  index.Hold(folded);
  if (!words.empty()) {
    std::vector<std::vector<std::string>> groups;
    for (const std::string& w : words) groups.push_back({w});
    // Each word a group of its own, whole and as a prefix; all in one group; the name's
    // beginning.
    QX_CHECK(index.Matches(QxHost::FtsQuery::AllOf(groups, false)) == 1);
    QX_CHECK(index.Matches(QxHost::FtsQuery::AllOf(groups, true)) == 1);
    QX_CHECK(index.Matches(QxHost::FtsQuery::AllOf({words}, true)) == 1);
    QX_CHECK(index.Matches(QxHost::FtsQuery::Initial(words, false)) == 1);
    QX_CHECK(index.Matches(QxHost::FtsQuery::Initial(words, true)) == 1);
  }
  QX_CHECK(QxHost::FtsQuery::AllOf({{}}, true).empty());
  QX_CHECK(QxHost::FtsQuery::Initial({}, true).empty());
  // A stored word goes into a query as the file holds it (the fuzzy search's variants):
  // raw bytes, quotes, operators and zero bytes included, only letters to look for.
  if (!text.empty()) {
    index.Matches(QxHost::FtsQuery::AllOf({{text}}, false));
    index.Matches(QxHost::FtsQuery::AllOf({{text, folded}}, true));
    index.Matches(QxHost::FtsQuery::Initial({text}, true));
  }
}

// ---------------------------------------------------------------------------------------
// Attributes turned for a reversed feature.

void CheckTurn(const std::string& text) {
  // first, name and value from the input, split at the first two zero bytes, each within
  // the limits the file format keeps.
  QxHost::Attribute a;
  std::size_t z1 = text.find('\0');
  if (z1 == std::string::npos) return;
  std::size_t z2 = text.find('\0', z1 + 1);
  if (z2 == std::string::npos) return;
  a.first = text.substr(0, z1);
  a.name = text.substr(z1 + 1, z2 - z1 - 1);
  a.value = text.substr(z2 + 1);
  if (a.first.size() > QxHost::kAttrFirstMax || a.name.size() > QxHost::kAttrNameMax ||
      a.value.size() > QxHost::kAttrValueMax || a.value.find('\0') != std::string::npos) {
    return;
  }
  const QxHost::Attribute original = a;
  QxHost::Reader::TurnAttribute(a);
  QX_CHECK(a.first.size() == original.first.size());
  QX_CHECK(a.name.size() <= QxHost::kAttrNameMax);
  QX_CHECK(a.value.size() <= QxHost::kAttrValueMax);
  if (ValidUtf8(original.name)) QX_CHECK(ValidUtf8(a.name));
  if (original.first.size() >= 4) {
    const char mark = original.first[3];
    const char turned = mark == '>' ? '<' : mark == '<' ? '>' : mark;
    QX_CHECK(a.first[3] == turned);
  }
  // Turning twice gives the first text and the name back, unless turning cut the name:
  // each "forward" word of the name becomes one byte longer.
  QxHost::Attribute twice = a;
  QxHost::Reader::TurnAttribute(twice);
  QX_CHECK(twice.first == original.first);
  std::size_t turnedSize = original.name.size();
  for (std::size_t start = 0; start <= original.name.size();) {
    std::size_t colon = original.name.find(':', start);
    if (colon == std::string::npos) colon = original.name.size();
    const std::string word = original.name.substr(start, colon - start);
    if (word == "forward") ++turnedSize;
    if (word == "backward") --turnedSize;
    start = colon + 1;
  }
  if (turnedSize <= QxHost::kAttrNameMax) {
    QX_CHECK(a.name.size() == turnedSize);
    QX_CHECK(twice.name == original.name);
  } else {
    QX_CHECK(a.name.size() + 4 > QxHost::kAttrNameMax);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckFold(text);
  CheckDecode(text);
  for (std::size_t room : {std::size_t{1}, std::size_t{2}, std::size_t{4}, QxHost::kAttrFirstMax + 1,
                           QxHost::kAttrNameMax + 1, std::size_t{48}, QxHost::kAttrValueMax + 1}) {
    CheckCopy(text, room);
  }
  CheckDistance(text);
  CheckQueries(text);
  CheckTurn(text);
  return 0;
}
