// Full-text query texts for the search index.
#include "FtsQuery.h"

namespace QxHost {

std::string FtsQuery::Quote(const std::string& term) {
  std::string out = "\"";
  for (char c : term) {
    // FTS5 reads its query text up to a zero byte, which would leave the quotes open: a
    // zero byte (a damaged file's stored word) is left out.
    if (c == '\0') continue;
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string FtsQuery::AllOf(const std::vector<std::vector<std::string>>& groups, bool prefix) {
  std::string query;
  for (const std::vector<std::string>& group : groups) {
    if (group.empty()) return std::string();
    if (!query.empty()) query += " AND ";
    query += "(";
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (i > 0) query += " OR ";
      query += Quote(group[i]);
      if (prefix) query += "*";
    }
    query += ")";
  }
  return query;
}

std::string FtsQuery::Initial(const std::vector<std::string>& words, bool lastOpen) {
  if (words.empty()) return std::string();
  std::string phrase;
  for (const std::string& w : words) {
    if (!phrase.empty()) phrase.push_back(' ');
    phrase += w;
  }
  return "^" + Quote(phrase) + (lastOpen ? "*" : "");
}

}  // namespace QxHost
