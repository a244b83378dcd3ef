// The section list: names with or without brackets, refused headers, and routing lines
// and lookups to the first section of a name.
#include <gtest/gtest.h>

#include "AllocationFaults.h"
#include "Config/CIniSectionList.h"

using Velmor::CIniSectionList;

// Drives the list directly, without a file, through adding sections, routing lines to them and
// reading values back. A pair of enclosing brackets is dropped both when a name is stored and when
// it is looked up, so either spelling reaches the same section. Calls report 1 or 0, and a failed
// lookup must leave the caller's buffer untouched.
TEST(CIniSectionListTest, NamesMatchWithOrWithoutTheirBrackets) {
  CIniSectionList list;
  ASSERT_EQ(list.AddSection("[dataset]"), 1);
  ASSERT_EQ(list.AddSection("plain"), 1);
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"dataset", true}, {"[dataset]", true}, {"[plain]", true}, {"plain", true},
               {"[dataset", false}, {"DATASET", false}, {"[]", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.FindSection(c.name) != nullptr, c.found) << (c.name ? c.name : "(null)");
  }
}

TEST(CIniSectionListTest, AddSectionRefusesAndNeverAddsANameTwice) {
  CIniSectionList list;
  const char* refused[] = {nullptr, "#[x]", "#x", "[]", ""};
  for (const char* header : refused) EXPECT_EQ(list.AddSection(header), 0) << (header ? header : "(null)");
  EXPECT_EQ(list.m_first, nullptr);

  EXPECT_EQ(list.AddSection("[a]"), 1);
  // The name already exists, so this reports 1 without adding anything; the chain checked below is
  // just "a", then "b".
  EXPECT_EQ(list.AddSection("a"), 1);
  EXPECT_EQ(list.AddSection("[b]"), 1);
  ASSERT_NE(list.m_first, nullptr);
  EXPECT_STREQ(list.m_first->m_name, "a");
  ASSERT_NE(list.m_first->m_next, nullptr);
  EXPECT_STREQ(list.m_first->m_next->m_name, "b");
  EXPECT_EQ(list.m_first->m_next->m_next, nullptr);
}

TEST(CIniSectionListTest, LinesAndLookupsGoToTheNamedSection) {
  CIniSectionList list;
  list.AddSection("[a]");
  list.AddSection("[b]");
  EXPECT_EQ(list.AddLine("[b]", "k = 2", 0), 1);
  EXPECT_EQ(list.AddLine("a", "k=1", 0), 1);
  EXPECT_EQ(list.AddLine("c", "k=3", 0), 0);
  EXPECT_EQ(list.AddLine(nullptr, "k=3", 0), 0);
  EXPECT_EQ(list.AddLine("a", nullptr, 0), 0);
  // With 1 as last argument the stored "1" is overwritten. With 0 a second entry would be
  // appended, and the lookup below would still find "1".
  EXPECT_EQ(list.AddLine("a", "k=replaced", 1), 1);

  // Room for 512 characters and the terminator.
  char value[513] = "kept";
  EXPECT_EQ(list.GetValue("c", "k", value), 0);
  EXPECT_EQ(list.GetValue(nullptr, "k", value), 0);
  EXPECT_EQ(list.GetValue("a", nullptr, value), 0);
  EXPECT_EQ(list.GetValue("a", "k", nullptr), 0);
  EXPECT_STREQ(value, "kept");
  ASSERT_EQ(list.GetValue("[b]", "k", value), 1);
  EXPECT_STREQ(value, "2");
  ASSERT_EQ(list.GetValue("a", "k", value), 1);
  EXPECT_STREQ(value, "replaced");

  list.Clear();
  EXPECT_EQ(list.m_first, nullptr);
  EXPECT_EQ(list.GetValue("a", "k", value), 0);
}

TEST(CIniSectionListTest, AFailedSectionAllocationAddsNothing) {
  int faults = RunWithEachAllocationFailing([] {
    CIniSectionList list;
    int result = list.AddSection("[a]");
    EXPECT_EQ(result, Velmor::AllocationFailed() ? 0 : 1);
    EXPECT_EQ(list.FindSection("a") != nullptr, result == 1);
    // On the run without a fault this is a repeated name, which also gives 1.
    EXPECT_EQ(list.AddSection("[a]"), 1);  // usable afterwards
  });
  // Adding a section takes exactly one allocation; another one in AddSection changes this count.
  EXPECT_EQ(faults, 1);
}
