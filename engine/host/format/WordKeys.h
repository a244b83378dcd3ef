// The fuzzy search's index of the words of a map file (the table search_word_key): each
// word under every key made by deleting up to its allowed typos' worth of letters. Two
// words within the allowed edits of each other share a key, so a search looks up the
// keys of the word asked for instead of reading every word.
#ifndef QX_HOST_WORD_KEYS_H
#define QX_HOST_WORD_KEYS_H

#include <cstddef>
#include <string>
#include <vector>

namespace QxHost {

class WordKeys {
 public:
  // The longest word a fuzzy search looks up, in letters; a longer one is matched as it is.
  static constexpr std::size_t kMaxSearchedLetters = 40;
  // The most typos any word may have.
  static constexpr int kMaxTypos = 2;
  // Words longer than this have no keys: none is within kMaxTypos of a searched word.
  static constexpr std::size_t kMaxKeyedLetters = kMaxSearchedLetters + kMaxTypos;

  // The typos a word of `letters` letters may have: none up to 3 letters, one up to 7,
  // two beyond.
  static int AllowedTypos(std::size_t letters);
  // The number of letters (code points) of a folded word.
  static std::size_t Letters(const std::string& folded);
  // The distinct keys of a folded word with up to `deletions` letters deleted, the word
  // itself among them, in no particular order.
  static std::vector<std::string> Of(const std::string& folded, int deletions);
};

}  // namespace QxHost

#endif  // QX_HOST_WORD_KEYS_H
