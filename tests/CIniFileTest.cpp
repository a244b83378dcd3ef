// The configuration document on real files: the format's rules for headers, markers and
// key lines, replacing content on open and attach, and parsing under allocation failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AllocationFaults.h"
#include "Config/CIniFile.h"
#include "TempFolder.h"

using Velmor::CIniFile;

namespace {

// The value of section/key, or "(none)" when the lookup fails.
std::string Lookup(CIniFile& document, const char* section, const char* key) {
  char value[513] = "(unchanged)";
  if (!document.m_sections.GetValue(section, key, value)) return "(none)";
  return value;
}

}  // namespace

TEST(CIniFileTest, ParsesTheFormat) {
  const std::string name28(28, 'n');
  const std::string name29(29, 'm');
  const std::string key30(30, 'k');
  const std::string value600 = "  " + std::string(510, 'v') + "  " + std::string(88, 'w');
  const std::string text =
      "early=ignored\n"
      "[dataset]\n"
      "path = maps \t\n"
      "path=second\n"
      "  \t \n"
      "a=b=c\n"
      "novalue=\n"
      "=nokey\n"
      "justtext\n"
      "#commented=1\n"
      "    " + key30 + "=indented\n" +
      key30 + "xyz=cut\n"
      "long=" + value600 + "\n"
      "[other]\n"
      "x=1\n"
      "#x]\n"
      "afterbracket=1\n"
      "#[other]\n"
      "hidden=1\n"
      "[dataset]\n"
      "later=2\n"
      "[" + name28 + "]\n"
      "in28=1\n"
      "[" + name29 + "]\n"
      "in29=1\n"
      "[ spaced ]\n"
      "s=1\n"
      "[tail] text\n"
      "aftertail=1\n"
      "[]\n"
      "orphan=1\n"
      "[cr]\rone=1\rtwo=2\r\n"
      "[long]\n"
      "lk=" + std::string(1100, 'z') + "\n";
  TempFolder folder;
  std::string path = folder.Write("map.cfg", text);
  CIniFile document;
  ASSERT_EQ(document.Open(path.c_str(), "r"), 1);

  struct Case {
    std::string section;
    std::string key;
    std::string expected;
  } cases[] = {
      {"dataset", "path", "maps"},
      {"[dataset]", "path", "maps"},  // the first of a repeated key wins
      {"dataset", "Path", "(none)"},
      {"Dataset", "path", "(none)"},
      {"dataset", "early", "(none)"},  // before the first header
      {"dataset", "a", "b=c"},
      {"dataset", "novalue", "(none)"},
      {"dataset", "", "(none)"},
      {"dataset", "justtext", "(none)"},
      {"dataset", "commented", "(none)"},
      {"dataset", "#commented", "1"},
      {"dataset", std::string(26, 'k'), "indented"},  // leading blanks count towards 30
      {"dataset", key30, "cut"},
      {"dataset", key30 + "xyz", "(none)"},  // a lookup key is not cut
      {"dataset", "long", std::string(510, 'v')},  // cut to 512, then trimmed
      {"dataset", "later", "2"},  // a repeated header adds to the first section
      {"dataset", "x", "(none)"},
      {"other", "x", "1"},
      {"other", "afterbracket", "1"},  // "#x]" has no opening bracket: no end marker
      {"other", "hidden", "(none)"},  // behind a section end marker
      {name28, "in28", "1"},
      {"[" + name28 + "]", "in28", "1"},
      {name29, "in29", "(none)"},  // the header no longer fits with its bracket
      {" spaced ", "s", "1"},
      {"spaced", "s", "(none)"},
      {"tail", "aftertail", "(none)"},
      {" spaced ", "aftertail", "1"},  // text behind the bracket makes a key line
      {" spaced ", "orphan", "(none)"},  // an empty name leaves no current section
      {"cr", "one", "1"},  // lone CR line ends
      {"cr", "two", "2"},
      {"long", "lk", std::string(512, 'z')},
      {"missing", "x", "(none)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lookup(document, c.section.c_str(), c.key.c_str()), c.expected)
        << "[" << c.section << "] " << c.key;
  }

  // Sections in the order their names first appear, a repeated one not added again; the
  // header too long for its bracket is stored as its first 30 characters.
  std::vector<std::string> names;
  for (const Velmor::CIniSection* section = document.m_sections.m_first; section != nullptr;
       section = section->m_next) {
    names.emplace_back(section->m_name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"dataset", "other", name28, "[" + name29, " spaced ", "cr", "long"}));
}

TEST(CIniFileTest, AKeyLineLongerThanTheLineLimitIsCutBeforeItIsSplit) {
  TempFolder folder;
  std::string path = folder.Write("a.cfg", "[s]\n" + std::string(1100, 'v') + "=x\nk=" + std::string(1019, 'y') + "tail\n");
  CIniFile document;
  ASSERT_EQ(document.Open(path.c_str(), "r"), 1);
  // The "=" lies behind character 1024, so the first line has none.
  EXPECT_EQ(document.m_sections.m_first->m_firstEntry->next, nullptr);
  EXPECT_EQ(Lookup(document, "s", "k"), std::string(512, 'y'));
}

TEST(CIniFileTest, OpenAndAttachReplaceTheContentOnlyWhenTheyHaveAStream) {
  TempFolder folder;
  std::string first = folder.Write("a.cfg", "[s]\nk=1\n");
  std::string second = folder.Write("b.cfg", "[t]\nk=2\n");
  CIniFile document;
  EXPECT_EQ(document.Parse(), 0);
  ASSERT_EQ(document.Open(first.c_str(), "r"), 1);
  document.Close();
  EXPECT_EQ(Lookup(document, "s", "k"), "1");  // the content outlives the file

  EXPECT_EQ(document.Open(folder.Path("missing.cfg").c_str(), "r"), 0);
  EXPECT_EQ(document.Attach(nullptr), 0);
  EXPECT_EQ(Lookup(document, "s", "k"), "1");

  std::FILE* stream = std::fopen(second.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  std::fgetc(stream);  // parsing starts at the beginning whatever the position
  EXPECT_EQ(document.Attach(stream), 1);
  EXPECT_EQ(Lookup(document, "s", "k"), "(none)");
  EXPECT_EQ(Lookup(document, "t", "k"), "2");
  document.Close();
  std::fclose(stream);  // the caller's stream

  ASSERT_EQ(document.Open(first.c_str(), "r"), 1);
  EXPECT_EQ(document.Parse(), 1);  // parsing again does not duplicate anything
  EXPECT_EQ(document.m_sections.m_first->m_next, nullptr);
}

TEST(CIniFileTest, AllocationFailureNeverMovesAKeyToAnotherSection) {
  TempFolder folder;
  std::string path = folder.Write("a.cfg", "[a]\nk=1\n[b]\nk=2\nj=3\n[a]\nj=4\n[c]\nk=5\n");
  struct Expected {
    const char* section;
    const char* key;
    const char* value;
  } all[] = {{"a", "k", "1"}, {"b", "k", "2"}, {"b", "j", "3"}, {"a", "j", "4"}, {"c", "k", "5"}};
  int faults = RunWithEachAllocationFailing([&] {
    CIniFile document;
    int result = document.Open(path.c_str(), "r");
    if (result == 0) {
      EXPECT_TRUE(Velmor::AllocationFailed());
      return;
    }
    // A failed section drops its keys, a failed entry drops its line; nothing else moves.
    for (const Expected& e : all) {
      std::string found = Lookup(document, e.section, e.key);
      if (Velmor::AllocationFailed()) {
        EXPECT_TRUE(found == e.value || found == "(none)") << e.section << " " << e.key << " " << found;
      } else {
        EXPECT_EQ(found, e.value);
      }
    }
  });
  EXPECT_GE(faults, 8);  // path, line buffer, three sections, five entries
}
