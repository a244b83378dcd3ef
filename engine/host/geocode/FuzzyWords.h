// Typo tolerance of the fuzzy search: how many typos a word of a given length may have,
// and the edit distance that counts them (a swap of two neighbours is one typo).
#ifndef QX_HOST_FUZZY_WORDS_H
#define QX_HOST_FUZZY_WORDS_H

#include <cstddef>
#include <vector>

namespace QxHost {

class FuzzyWords {
 public:
  // None up to 3 letters, one up to 7, two beyond.
  static int AllowedTypos(std::size_t letters);
  // The edit distance of two words (insertions, deletions, substitutions and swaps of
  // neighbours), or limit + 1 as soon as it is sure to exceed `limit`.
  static int Distance(const std::vector<char32_t>& a, const std::vector<char32_t>& b, int limit);
};

}  // namespace QxHost

#endif  // QX_HOST_FUZZY_WORDS_H
