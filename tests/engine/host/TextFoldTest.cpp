// Folding of names for search: a name folds alike with capitals or small letters and
// however often it is folded, also where a letter's plain form has a plainer form itself.
#include <gtest/gtest.h>

#include <string>

#include "TextFold.h"

namespace {

using QxHost::TextFold;

TEST(HostTextFold, LettersWithPlainerFormsFoldAlikeAndOnce) {
  struct Case {
    const char* text;
    const char* alike;   // the same name written otherwise
    const char* folded;
  };
  const Case cases[] = {
      {"\xC7\xBErsted", "\xC3\x98rsted", "orsted"},             // U+01FE and U+00D8
      {"\xC7\xA2sir", "\xC3\x86sir", "aesir"},                  // U+01E2 and U+00C6
      {"\xC6\x91jord", "\xC6\x92jord", "fjord"},                // U+0191 and U+0192
      {"Stra\xE1\xBA\x9B" "e", "Strase", "strase"},             // U+1E9B, long s with dot
      {"Ano\xCE\x87Poli", "Ano Poli", "ano poli"},              // U+0387, a Greek stop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string folded = TextFold::Fold(c.text);
    EXPECT_EQ(folded, c.folded);
    EXPECT_EQ(TextFold::Fold(c.alike), folded);
    EXPECT_EQ(TextFold::Fold(folded.c_str()), folded);
  }
}

}  // namespace
