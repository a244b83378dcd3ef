// Deletion keys of the fuzzy search's word index, made on whole UTF-8 characters.
#include "WordKeys.h"

#include <algorithm>

namespace QxHost {
namespace {

bool StartsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

// Adds the keys of `word` with one more letter deleted, `deletions` times over; a
// letter is only deleted after the one deleted before, so that each set of letters is
// deleted once.
void Delete(const std::string& word, std::size_t from, int deletions, std::vector<std::string>& keys) {
  if (deletions == 0) return;
  for (std::size_t at = from; at < word.size();) {
    std::size_t end = at + 1;
    while (end < word.size() && !StartsCharacter(static_cast<unsigned char>(word[end]))) ++end;
    std::string key = word.substr(0, at) + word.substr(end);
    Delete(key, at, deletions - 1, keys);
    keys.push_back(std::move(key));
    at = end;
  }
}

}  // namespace

int WordKeys::AllowedTypos(std::size_t letters) {
  if (letters <= 3) return 0;
  if (letters <= 7) return 1;
  return kMaxTypos;
}

std::size_t WordKeys::Letters(const std::string& folded) {
  return static_cast<std::size_t>(std::count_if(folded.begin(), folded.end(), [](char c) {
    return StartsCharacter(static_cast<unsigned char>(c));
  }));
}

std::vector<std::string> WordKeys::Of(const std::string& folded, int deletions) {
  std::vector<std::string> keys{folded};
  Delete(folded, 0, deletions, keys);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

}  // namespace QxHost
