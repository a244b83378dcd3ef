// The fuzzy search's word index: a word asked for with typos shares a key with every word
// of the file within its allowed typos, so the index finds what reading every word would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WordKeys.h"

namespace {

using QxHost::WordKeys;
using Letters = std::vector<std::string>;  // one UTF-8 character each

std::string Join(const Letters& letters) {
  std::string text;
  for (const std::string& l : letters) text += l;
  return text;
}

// Every word made from `word` by one edit: a letter replaced, put in, left out, or two
// neighbours swapped.
std::vector<Letters> OneEdit(const Letters& word) {
  static const Letters kAlphabet = {"a", "x", "\xC3\x9F" /* ß */};
  std::vector<Letters> out;
  for (std::size_t i = 0; i <= word.size(); ++i) {
    for (const std::string& c : kAlphabet) {
      Letters inserted = word;
      inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(i), c);
      out.push_back(inserted);
      if (i < word.size() && word[i] != c) {
        Letters replaced = word;
        replaced[i] = c;
        out.push_back(replaced);
      }
    }
    if (i < word.size()) {
      Letters removed = word;
      removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(i));
      out.push_back(removed);
    }
    if (i + 1 < word.size() && word[i] != word[i + 1]) {
      Letters swapped = word;
      std::swap(swapped[i], swapped[i + 1]);
      out.push_back(swapped);
    }
  }
  return out;
}

bool ShareAKey(const std::string& a, const std::string& b) {
  std::vector<std::string> ka = WordKeys::Of(a, WordKeys::AllowedTypos(WordKeys::Letters(a)));
  std::vector<std::string> kb = WordKeys::Of(b, WordKeys::AllowedTypos(WordKeys::Letters(b)));
  std::vector<std::string> both;
  std::set_intersection(ka.begin(), ka.end(), kb.begin(), kb.end(), std::back_inserter(both));
  return !both.empty();
}

TEST(HostWordKeys, KeysDeleteWholeLettersUpToTheGivenCount) {
  struct Case {
    const char* word;
    int deletions;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"abc", 0, {"abc"}},
      {"abc", 1, {"ab", "abc", "ac", "bc"}},
      {"abc", 2, {"a", "ab", "abc", "ac", "b", "bc", "c"}},
      {"aab", 1, {"aa", "aab", "ab"}},
      {"a\xC3\x9F", 1, {"a", "a\xC3\x9F", "\xC3\x9F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(WordKeys::Of(c.word, c.deletions), c.keys);
  }
  EXPECT_EQ(WordKeys::Letters("stra\xC3\x9F" "e"), 6u);
}

// Every word within the typos its asker may make (one or two edits of a file's word)
// meets that word under a key, across the lengths where the allowance changes.
TEST(HostWordKeys, AWordWithinItsAllowedTyposSharesAKeyWithTheFilesWord) {
  const std::vector<Letters> words = {
      {"o", "a", "k"},
      {"m", "a", "i", "n"},
      {"s", "t", "r", "a", "\xC3\x9F", "e"},
      {"w", "i", "l", "l", "o", "w"},
      {"b", "r", "o", "a", "d", "w", "a"},
      {"b", "r", "o", "a", "d", "w", "a", "y"},
      {"\xC3\xBC", "b", "e", "r", "g", "a", "n", "g", "s", "w", "e", "g"},
  };
  long checked = 0;
  for (const Letters& word : words) {
    const std::string stored = Join(word);
    for (const Letters& once : OneEdit(word)) {
      std::string asked = Join(once);
      if (WordKeys::AllowedTypos(once.size()) >= 1) {
        EXPECT_TRUE(ShareAKey(asked, stored)) << asked << " / " << stored;
        ++checked;
      }
      for (const Letters& twice : OneEdit(once)) {
        if (WordKeys::AllowedTypos(twice.size()) < 2) continue;
        asked = Join(twice);
        EXPECT_TRUE(ShareAKey(asked, stored)) << asked << " / " << stored;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
