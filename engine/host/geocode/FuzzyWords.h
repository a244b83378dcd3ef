// The edit distance that counts the fuzzy search's typos (a swap of two neighbours is one
// typo); how many a word may have is the word index's rule (WordKeys).
#ifndef QX_HOST_FUZZY_WORDS_H
#define QX_HOST_FUZZY_WORDS_H

#include <cstddef>
#include <vector>

namespace QxHost {

class FuzzyWords {
 public:
  // The edit distance of two words (insertions, deletions, substitutions and swaps of
  // neighbours), or limit + 1 as soon as it is sure to exceed `limit`.
  static int Distance(const std::vector<char32_t>& a, const std::vector<char32_t>& b, int limit);
};

}  // namespace QxHost

#endif  // QX_HOST_FUZZY_WORDS_H
