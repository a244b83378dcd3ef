// One configuration section: storing, replacing and finding entries, and refusing what
// cannot be stored.
#include <gtest/gtest.h>

#include <string>

#include "AllocationFaults.h"
#include "Config/CIniSection.h"

using Velmor::CIniSection;

namespace {

// Walks the entry chain of a section, which lets the tests see appended duplicates that a lookup
// by key would hide. Entries stay in insertion order and a lookup takes the first match, so
// whether a new value becomes visible depends on the replace argument. Anything refused must leave
// the chain as it was.
int CountEntries(const CIniSection& section) {
  int count = 0;
  for (const Velmor::CIniEntry* entry = section.m_firstEntry; entry != nullptr; entry = entry->next) ++count;
  return count;
}

}  // namespace

TEST(CIniSectionTest, SetValueAppendsOrReplaces) {
  CIniSection section;
  EXPECT_EQ(section.SetValue(" key\t", " one ", 0), 1);
  EXPECT_EQ(section.SetValue("key", "two", 0), 1);  // appended behind the first
  EXPECT_EQ(CountEntries(section), 2);
  char value[513];
  ASSERT_EQ(section.GetValue("key", value), 1);
  EXPECT_STREQ(value, "one");

  // Only the first "key" entry changes. The later duplicate keeps "two" and stays hidden behind
  // it.
  EXPECT_EQ(section.SetValue("key", "three", 1), 1);  // replaces the first entry of the key
  EXPECT_EQ(section.SetValue("new", "four", 1), 1);   // nothing to replace: appended
  EXPECT_EQ(CountEntries(section), 3);
  ASSERT_EQ(section.GetValue("key", value), 1);
  EXPECT_STREQ(value, "three");
  EXPECT_STREQ(section.m_firstEntry->next->value, "two");
  EXPECT_STREQ(section.m_firstEntry->next->next->key, "new");
}

TEST(CIniSectionTest, RefusesWhatCannotBeStored) {
  // Blanks are trimmed before the check for emptiness, so " \t" as key and "  " as value are
  // refused like empty texts.
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{nullptr, "v"}, {"k", nullptr}, {"", "v"}, {"k", ""}, {" \t", "v"}, {"k", "  "}};
  CIniSection section;
  for (const Case& c : cases) {
    EXPECT_EQ(section.SetValue(c.key, c.value, 0), 0) << (c.key ? c.key : "(null)");
  }
  const char* lines[] = {nullptr, "", "no equals", "=v", "k=", " = "};
  for (const char* line : lines) EXPECT_EQ(section.ParseLine(line, 0), 0) << (line ? line : "(null)");
  EXPECT_EQ(section.m_firstEntry, nullptr);

  char value[513] = "kept";
  EXPECT_EQ(section.GetValue("k", value), 0);
  EXPECT_EQ(section.GetValue(nullptr, value), 0);
  EXPECT_EQ(section.GetValue("k", nullptr), 0);
  EXPECT_STREQ(value, "kept");
}

TEST(CIniSectionTest, KeysAreCutToThirtyCharactersWhenStoredAndFound) {
  const std::string key40(40, 'k');
  CIniSection section;
  ASSERT_EQ(section.ParseLine((key40 + "=v").c_str(), 0), 1);
  EXPECT_STREQ(section.m_firstEntry->key, std::string(30, 'k').c_str());
  // FindEntry shortens its argument to 30 characters before comparing, so 40 match the stored 30
  // while 29 do not.
  EXPECT_EQ(section.FindEntry(key40.c_str()), section.m_firstEntry);
  EXPECT_EQ(section.FindEntry(std::string(29, 'k').c_str()), nullptr);
  EXPECT_EQ(section.FindEntry(nullptr), nullptr);
  char value[513];
  // GetValue compares all 40 characters with the stored 30 and finds nothing, so the two lookups
  // are not interchangeable for long keys.
  EXPECT_EQ(section.GetValue(key40.c_str(), value), 0);  // lookups are not cut
}

TEST(CIniSectionTest, ClearFreesTheEntriesAndTheName) {
  CIniSection section;
  section.m_name[0] = 'x';
  section.m_name[1] = '\0';
  section.SetValue("a", "1", 0);
  // Appending null must be harmless; the entry "a" is still there for Clear to free.
  section.Append(nullptr);
  section.Clear();
  EXPECT_EQ(section.m_firstEntry, nullptr);
  EXPECT_STREQ(section.m_name, "");
  EXPECT_EQ(section.SetValue("b", "2", 0), 1);  // usable again
}

TEST(CIniSectionTest, AFailedEntryAllocationStoresNothing) {
  int faults = RunWithEachAllocationFailing([] {
    CIniSection section;
    int result = section.ParseLine("k=v", 0);
    EXPECT_EQ(result, Velmor::AllocationFailed() ? 0 : 1);
    // The result doubles as the expected count: 0 entries after a failed allocation, 1 otherwise.
    EXPECT_EQ(CountEntries(section), result);
  });
  EXPECT_EQ(faults, 1);
}
