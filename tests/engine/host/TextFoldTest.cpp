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
      // Greek capitals and the final sigma: ΟΔΟΣ ΕΡΜΟΥ is Οδός Ερμού.
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\x95\xCE\xA1\xCE\x9C\xCE\x9F\xCE\xA5",
       "\xCE\x9F\xCE\xB4\xCF\x8C\xCF\x82 \xCE\x95\xCF\x81\xCE\xBC\xCE\xBF\xCF\x8D",
       "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83 \xCE\xB5\xCF\x81\xCE\xBC\xCE\xBF\xCF\x85"},
      // Digraphs: the capital Ǆ and the title-case ǅ fold to the small ǆ.
      {"\xC7\x84" "emal", "\xC7\x85" "emal", "\xC7\x86" "emal"},
      // The capital sharp s (ẞ) and ß are ss, as the own table has them.
      {"GRO\xE1\xBA\x9E" "E", "Gro\xC3\x9F" "e", "grosse"},
      // Combining marks vanish with the letter before them staying: é written as e + U+0301.
      {"Cafe\xCC\x81", "Caf\xC3\xA9", "cafe"},
      // Cyrillic capitals and Ё.
      {"\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90", "\xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0",
       "\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0"},
      // Vietnamese letters with two marks.
      {"Nguy\xE1\xBB\x84N HU\xE1\xBB\x86", "Nguyen Hue", "nguyen hue"},
      // The own table: letters that are not a base letter with a mark.
      {"\xC4\xB2" "ssel \xC5\x81\xC3\xB3" "d\xC5\xBA", "ijssel lodz", "ijssel lodz"},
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
