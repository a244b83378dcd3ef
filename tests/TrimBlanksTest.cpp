// Trimming of blanks and tabs: what is cut in place and where the text starts.
#include <gtest/gtest.h>

#include <cstdio>

#include "Config/TrimBlanks.h"

TEST(TrimBlanksTest, CutsBlanksAndTabsAtBothEnds) {
  struct Case {
    const char* text;
    const char* trimmed;  // null when the result is null
    const char* bufferAfter;
  } cases[] = {
      {"", nullptr, ""},
      {" \t ", nullptr, " \t "},
      {"a", "a", "a"},
      {"  a b \t", "a b", "  a b"},  // the leading blanks are only skipped
      {"\ra\n", "\ra\n", "\ra\n"},   // line ends are no blanks
      // Bytes of 0x80 and above, negative where char is signed, are text, a Latin-1
      // no-break space too.
      {" \xA0\xE9t\xE9\xA0\t", "\xA0\xE9t\xE9\xA0", " \xA0\xE9t\xE9\xA0"},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    char* result = Velmor::TrimBlanks(buffer);
    if (c.trimmed == nullptr) {
      EXPECT_EQ(result, nullptr) << '"' << c.text << '"';
    } else {
      EXPECT_STREQ(result, c.trimmed) << '"' << c.text << '"';
    }
    EXPECT_STREQ(buffer, c.bufferAfter) << '"' << c.text << '"';
  }
  EXPECT_EQ(Velmor::TrimBlanks(nullptr), nullptr);
}
