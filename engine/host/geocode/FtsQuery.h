// The one builder of full-text queries: every term of the user's text is quoted, so that
// quotes, stars, NEAR, AND, "-" or ":" in a search word are only letters to look for.
#ifndef QX_HOST_FTS_QUERY_H
#define QX_HOST_FTS_QUERY_H

#include <string>
#include <vector>

namespace QxHost {

class FtsQuery {
 public:
  // Names holding, in any order, one word of every group; `prefix` lets each word stand
  // for every word that begins with it. Empty (match nothing) when a group is empty.
  static std::string AllOf(const std::vector<std::vector<std::string>>& groups, bool prefix);
  // Names that begin with these words; with `lastOpen` the last word is a prefix.
  static std::string Initial(const std::vector<std::string>& words, bool lastOpen);
  // A term as an FTS5 string: in double quotes, its own quotes doubled.
  static std::string Quote(const std::string& term);
};

}  // namespace QxHost

#endif  // QX_HOST_FTS_QUERY_H
