// The comma-separated field list: fields as trimmed texts and as numbers, the length
// limit, and numbers out of the range of int.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Config/CFieldList.h"

using Velmor::CFieldList;

// Gives CFieldList a comma-separated text and reads fields back by index, through one GetField
// overload for texts and one for numbers. The result tells whether the field exists, and the
// output is checked too, because a missing field must still overwrite it with an empty text or 0.
TEST(CFieldListTest, FieldsAreTrimmedTexts) {
  // A negative index reads the first field. A comma makes a field even with nothing behind it, so
  // "a," has two and the empty text has one.
  struct Case {
    const char* text;
    int index;
    int result;
    const char* field;
  } cases[] = {
      {"8, 16", 0, 1, "8"},
      {"8, 16", 1, 1, "16"},
      {"8, 16", 2, 0, ""},
      {"8, 16", -3, 1, "8"},
      {"a,,b", 1, 1, ""},
      {"a,,b", 2, 1, "b"},
      {"a,", 1, 1, ""},
      {"", 0, 1, ""},
      {" \t x y \t,z", 0, 1, "x y"},
      {"\rcr\n", 0, 1, "\rcr\n"},  // only blanks and tabs are trimmed
  };
  for (const Case& c : cases) {
    CFieldList list;
    list.SetText(c.text);
    char field[CFieldList::kFieldRoom] = "stale";
    EXPECT_EQ(list.GetField(c.index, field), c.result) << c.text << " #" << c.index;
    EXPECT_STREQ(field, c.field) << c.text << " #" << c.index;
  }
}

TEST(CFieldListTest, TextsLongerThan512CharactersAreRefused) {
  // 510 letters plus ",b" make exactly 512 characters; one letter more makes 513.
  const std::string fits = std::string(510, 'a') + ",b";
  const std::string tooLong = std::string(511, 'a') + ",b";
  CFieldList list;
  char field[CFieldList::kFieldRoom] = "stale";
  EXPECT_EQ(list.GetField(0, field), 0);  // no text yet
  EXPECT_STREQ(field, "");
  list.SetText(fits.c_str());
  EXPECT_EQ(list.GetField(1, field), 1);
  EXPECT_STREQ(field, "b");
  // A refused text also discards the one before it, so field 1, readable until now, is gone.
  list.SetText(tooLong.c_str());
  EXPECT_EQ(list.GetField(0, field), 0);
  EXPECT_EQ(list.GetField(1, field), 0);
  list.SetText(nullptr);
  EXPECT_EQ(list.GetField(0, field), 0);
  EXPECT_EQ(list.GetField(0, static_cast<char*>(nullptr)), 0);
}

TEST(CFieldListTest, NumbersAreTheDigitsAFieldBeginsWith) {
  // Result 1 does not promise digits: "abc" gives 1 with the number 0.
  struct Case {
    const char* text;
    int index;
    int result;
    int number;
  } cases[] = {
      {"8, 16", 0, 1, 8},
      {"8, 16", 1, 1, 16},
      {"8, 16", 2, 0, 0},
      {"12abc", 0, 1, 12},
      {"abc", 0, 1, 0},
      {"", 0, 1, 0},
      {"-7,+9", 0, 1, -7},
      {"-7,+9", 1, 1, 9},
      {"2147483647", 0, 1, INT_MAX},
      {"2147483648", 0, 1, INT_MAX},  // beyond int: the nearest limit
      {"-2147483649", 0, 1, INT_MIN},
      {"99999999999999999999999", 0, 1, INT_MAX},
  };
  for (const Case& c : cases) {
    CFieldList list;
    list.SetText(c.text);
    // A start value that no case expects, so an output left unwritten shows up.
    int number = 12345;
    EXPECT_EQ(list.GetField(c.index, &number), c.result) << c.text << " #" << c.index;
    EXPECT_EQ(number, c.number) << c.text << " #" << c.index;
  }
  CFieldList list;
  list.SetText("1");
  EXPECT_EQ(list.GetField(0, static_cast<int*>(nullptr)), 0);
}
