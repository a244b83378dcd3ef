// CMapReader: ownership of the engine reader, the attribute search by name and by
// direction, the identifier tests and the arguments that the forwarding queries pass.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "MapData/CMapReader.h"
#include "WrapperLayout.h"

namespace {

using ::testing::_;
using ::testing::Eq;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::IsNull;
using ::testing::Lt;
using ::testing::Mock;
using ::testing::Ref;
using ::testing::Return;
using Velmor::CMapReader;

// The sizes of the buffers that the search hands to the engine; the engine writes at most
// this much.
constexpr int kFirstSize = 6;
// Room for 20 characters and the terminating zero, so no attribute name can be longer than 20.
constexpr int kNameSize = 21;
// Holds 300 characters and the terminating zero. A caller's value buffer needs this much, because
// the search may fill all of it.
constexpr int kValueSize = 301;

// Compares content instead of address, for calls where the wrapper may pass a copy of the
// identifier. It looks at the raw bytes, which works as long as the struct has no padding.
MATCHER_P(SameId, expected, "is the same feature identifier") {
  return std::memcmp(&arg, &expected, sizeof arg) == 0;
}

// The first word is the one that decides whether an identifier names a feature; 0 and 0xFFFFFFFF
// do not. The second word stands for the direction in the reversal test, and the last two are
// fixed filler.
_XEL_FEATURE_ID Id(std::uint32_t first, std::uint32_t second = 0) {
  return _XEL_FEATURE_ID{{first, second, 3u, 4u}};
}

// One attribute as the engine describes it.
struct Attr {
  // The three texts are borrowed pointers. AttrsOf copies the structs but not the characters, so
  // the strings must live until the last engine call of the test.
  const char* first;
  const char* name;
  const char* value;
};

// The engine's answer for a feature with these attributes, one per index; past the last
// one there is no attribute. Only the text itself is written, as an engine would.
auto AttrsOf(std::vector<Attr> attrs) {
  // Captures the list by value, because the returned lambda is called long after this function has
  // ended.
  return [attrs](XEL_READER, const _XEL_FEATURE_ID&, int index, char* first, char* name,
                 char* value) {
    // Returning 0 without touching the buffers is the signal on which a search stops.
    if (index < 0 || index >= static_cast<int>(attrs.size())) return 0;
    // Cuts the text to the buffer, here 5 characters and a zero, and leaves the bytes behind the
    // zero alone. The tests on leftover bytes depend on that.
    std::snprintf(first, kFirstSize, "%s", attrs[index].first);
    std::snprintf(name, kNameSize, "%s", attrs[index].name);
    std::snprintf(value, kValueSize, "%s", attrs[index].value);
    return 1;
  };
}

// Gives each test a reader attached to a made-up handle. Tests of owned readers call Create on it
// or use a wrapper of their own.
class CMapReaderTest : public EngineFixture {
 protected:
  // Members are built before this body runs, so both handle and reader are ready for Attach.
  CMapReaderTest() { reader.Attach(handle); }

  // Attached, so the reader is never released by the wrapper.
  const XEL_READER handle = MockEngine::NewHandle<XEL_READER>();
  // A first word other than 0 and 0xFFFFFFFF passes the identifier test, so lookups with it reach
  // the engine.
  const _XEL_FEATURE_ID feature = Id(0x1234u);
  CMapReader reader;
  // The starting text is a marker: a search that finds nothing must leave it in place.
  char value[kValueSize] = "unchanged";
};

// Ownership

TEST_F(CMapReaderTest, MembersAreVtableHandleAndAttachedFlag) {
  EXPECT_EQ(StoredHandle(reader), handle);
  EXPECT_EQ(StoredAttachedFlag(reader), 1);
  const CMapReader empty;
  EXPECT_EQ(StoredHandle(empty), nullptr);
  EXPECT_EQ(StoredAttachedFlag(empty), 0);
}

// Traced through: the first Create leaves the attached handle alone, the second releases `first`,
// and the third releases `second` before the engine answers null. A failed Create therefore does
// not bring the earlier reader back.
TEST_F(CMapReaderTest, CreateOwnsTheNewReaderAndReleasesOnlyOwnedOnes) {
  const XEL_FILES files = MockEngine::NewHandle<XEL_FILES>();
  const XEL_READER first = MockEngine::NewHandle<XEL_READER>();
  const XEL_READER second = MockEngine::NewHandle<XEL_READER>();
  InSequence order;
  EXPECT_CALL(engine, XelReaderCreate(files)).WillOnce(Return(first));  // attached one kept
  EXPECT_CALL(engine, XelReaderDestroy(first));
  EXPECT_CALL(engine, XelReaderCreate(files)).WillOnce(Return(second));
  EXPECT_CALL(engine, XelReaderDestroy(second));
  EXPECT_CALL(engine, XelReaderCreate(files)).WillOnce(Return(nullptr));

  ASSERT_EQ(reader.Create(files), 1);
  EXPECT_EQ(StoredAttachedFlag(reader), 0);
  ASSERT_EQ(reader.Create(files), 1);
  EXPECT_EQ(static_cast<XEL_READER>(reader), second);
  EXPECT_EQ(reader.Create(files), 0);
  EXPECT_EQ(static_cast<XEL_READER>(reader), nullptr);
}

TEST_F(CMapReaderTest, AttachedFlagSurvivesDestroyAndFailedCreation) {
  reader.Destroy();  // attached: releases nothing
  EXPECT_EQ(static_cast<XEL_READER>(reader), nullptr);
  EXPECT_EQ(StoredAttachedFlag(reader), 1);
  EXPECT_CALL(engine, XelReaderCreate(_)).WillOnce(Return(nullptr));
  // A null file set does not stop the wrapper; the engine is asked all the same and its null
  // answer makes the call fail.
  EXPECT_EQ(reader.Create(nullptr), 0);
  EXPECT_EQ(StoredAttachedFlag(reader), 1);
  EXPECT_EQ(reader.Attach(nullptr), 1);
  EXPECT_EQ(reader.Detach(), nullptr);
  EXPECT_EQ(StoredAttachedFlag(reader), 0);
}

TEST_F(CMapReaderTest, DetachHandsTheOwnedReaderToTheCaller) {
  // No action is set, so the handle comes from the mock's default; the check below relies on it
  // being non-null.
  EXPECT_CALL(engine, XelReaderCreate(_));
  ASSERT_EQ(reader.Create(nullptr), 1);
  const XEL_READER detached = reader.Detach();
  EXPECT_NE(detached, nullptr);
  EXPECT_EQ(static_cast<XEL_READER>(reader), nullptr);
  EXPECT_EQ(StoredAttachedFlag(reader), 0);
  reader.Destroy();  // releases nothing
  // Expected only after Destroy has run on the emptied wrapper, so the release it counts is the
  // direct call below.
  EXPECT_CALL(engine, XelReaderDestroy(detached));
  XelReaderDestroy(detached);
}

// An owner's handle is copied with flag 1, both by construction and by assignment. The inner block
// lets the copies go while the owner still lives, and their destructors must leave the reader
// alone.
TEST_F(CMapReaderTest, CopiesNeverAddAnOwnerAndAssignmentReleasesNothing) {
  const XEL_READER owned = MockEngine::NewHandle<XEL_READER>();
  EXPECT_CALL(engine, XelReaderCreate(_)).WillOnce(Return(owned));
  EXPECT_CALL(engine, XelReaderDestroy(owned)).Times(1);  // by `owner` alone
  CMapReader owner;
  ASSERT_EQ(owner.Create(nullptr), 1);
  {
    CMapReader copied(owner);
    EXPECT_EQ(StoredHandle(copied), owned);
    EXPECT_EQ(StoredAttachedFlag(copied), 1);
    CMapReader assigned(reader);  // attached to `handle`
    EXPECT_EQ(StoredAttachedFlag(assigned), 1);
    // Replaces an attached handle, so there is nothing to release on this side either.
    assigned = owner;
    EXPECT_EQ(StoredHandle(assigned), owned);
    EXPECT_EQ(StoredAttachedFlag(assigned), 1);
    CMapReader& sameObject = owner;
    owner = sameObject;
    EXPECT_EQ(StoredAttachedFlag(owner), 0);
  }
  // An owning target keeps its reader unreleased when it is assigned an attached one.
  owner = reader;
  EXPECT_EQ(StoredHandle(owner), handle);
  EXPECT_EQ(StoredAttachedFlag(owner), 1);
  // This is the one release expected above. By now `owner` holds `handle` with flag 1, so its
  // destructor releases nothing.
  XelReaderDestroy(owned);
}

// Identifier tests

TEST_F(CMapReaderTest, AttributeLookupsIgnoreIdentifiersThatNameNoFeature) {
  // The first word alone makes an identifier name nothing; the 5 in the second word does not
  // rescue it. All three FeatureOneAttr overloads, by index, by name and by direction, then return
  // 0.
  for (std::uint32_t none : {0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(none);
    const _XEL_FEATURE_ID id = Id(none, 5u);
    char first[kFirstSize] = {};
    char name[kNameSize] = {};
    EXPECT_EQ(reader.FeatureOneAttr(id, 0, first, name, value), 0);
    EXPECT_EQ(reader.FeatureOneAttr(id, "Name", value, 0), 0);
    EXPECT_EQ(reader.FeatureOneAttr(id, "Reversed", "Name", value), 0);
    EXPECT_STREQ(value, "unchanged");
    Mock::VerifyAndClearExpectations(&engine);

    // FeaturePoints has no such test and asks the engine.
    tagLonLat* points = nullptr;
    EXPECT_CALL(engine, XelFeaturePoints(handle, SameId(id), Ref(points))).WillOnce(Return(2));
    EXPECT_EQ(reader.FeaturePoints(id, points), 2);
  }
}

// A result of 0 says nothing about the pointer, which keeps its old value, so callers must go by
// the result before they use the points.
TEST_F(CMapReaderTest, FeaturePointsWithoutHandleLeavesThePointerAlone) {
  CMapReader empty;
  tagLonLat point = {1.0, 2.0};
  tagLonLat* points = &point;
  EXPECT_EQ(empty.FeaturePoints(feature, points), 0);
  EXPECT_EQ(points, &point);
}

// Search by name

TEST_F(CMapReaderTest, SearchByNameFindsIndex49AndNeverAsksForIndex50) {
  struct Case {
    const char* lastName;  // the name at index 49; the 49 before are "Other"
    int expected;
    const char* expectedValue;
  };
  const Case cases[] = {{"Name", 1, "found at 49"}, {"Other", 0, "unchanged"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastName);
    // The first case overwrites the marker, so it has to be put back for the second.
    std::strcpy(value, "unchanged");
    std::vector<Attr> attrs(49, Attr{"", "Other", "wrong"});
    attrs.push_back(Attr{"", c.lastName, "found at 49"});
    attrs.push_back(Attr{"", "Name", "beyond the limit"});
    // Lt(50) refuses a call with index 50, while the count of 50 makes sure that the search goes
    // right up to index 49.
    EXPECT_CALL(engine, XelFeatureOneAttr(handle, SameId(feature), Lt(50), _, _, _))
        .Times(50)
        .WillRepeatedly(Invoke(AttrsOf(attrs)));
    EXPECT_EQ(reader.FeatureOneAttr(feature, "Name", value, 0), c.expected);
    EXPECT_STREQ(value, c.expectedValue);
    Mock::VerifyAndClearExpectations(&engine);
  }
}

TEST_F(CMapReaderTest, SearchByNameStopsAtTheFirstMissingAttribute) {
  // Accepts index 0 alone: the first 0 from the engine ends the search, so a gap in the numbering
  // would hide the attributes behind it.
  EXPECT_CALL(engine, XelFeatureOneAttr(handle, SameId(feature), 0, _, _, _)).WillOnce(Return(0));
  EXPECT_EQ(reader.FeatureOneAttr(feature, "Name", value, 0), 0);
  EXPECT_STREQ(value, "unchanged");
}

// Only A to Z and a to z are folded. The bytes \xC4 and \xE4 are a capital and its small letter in
// Latin-1, yet they stay different. "@" and "`" differ by 0x20, as "A" and "a" do, and so do "["
// and "{", so setting that bit without a range check would wrongly match them. Prefixes fail in
// both directions.
TEST_F(CMapReaderTest, SearchByNameIgnoresTheCaseOfAsciiLettersOnly) {
  struct Case {
    const char* requested;
    const char* attrName;
    int expected;
  };
  const Case cases[] = {
      {"Street", "STREET", 1}, {"street", "Street", 1}, {"Name-2", "nAME-2", 1},
      {"Stree", "Street", 0},  {"Streets", "Street", 0}, {"\xC4x", "\xE4x", 0},
      {"\xC4x", "\xC4X", 1},
      // The longest attribute name has 20 characters; a longer request matches nothing.
      {"abcdefghijklmnopqrst", "ABCDEFGHIJKLMNOPQRST", 1},
      {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst", 0},
      // The characters next to the capitals in ASCII are no letters; names that end just
      // behind the 8 and 16 characters of a machine word step.
      {"@[`{", "@[`{", 1},
      {"Zz", "zZ", 1},
      {"@", "`", 0},
      {"[", "{", 0},
      {"RoadNames", "roadname", 0},
      {"Main_Road_Number_", "MAIN_ROAD_NUMBER", 0},
      {"Main_Road_Number_1", "MAIN_ROAD_NUMBER_1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.requested) + " / " + c.attrName);
    std::strcpy(value, "unchanged");
    // A match ends the search after index 0, which is 2 - 1 = 1 call. A mismatch goes on to index
    // 1, gets 0 there and stops, which is 2 - 0 = 2 calls.
    EXPECT_CALL(engine, XelFeatureOneAttr(handle, _, _, _, _, _))
        .Times(2 - c.expected)
        .WillRepeatedly(Invoke(AttrsOf({{"", c.attrName, "v"}})));
    EXPECT_EQ(reader.FeatureOneAttr(feature, c.requested, value, 0), c.expected);
    EXPECT_STREQ(value, c.expected == 1 ? "v" : "unchanged");
    Mock::VerifyAndClearExpectations(&engine);
  }
}

// After the second answer the name buffer holds "Name", a zero and the leftover "ndMore". The
// comparison must stop at the zero, or the match at index 1 would be lost.
TEST_F(CMapReaderTest, SearchByNameIgnoresBytesLeftOverFromAnEarlierLongerName) {
  EXPECT_CALL(engine, XelFeatureOneAttr(handle, _, _, _, _, _))
      .Times(2)
      .WillRepeatedly(Invoke(AttrsOf({{"", "NameAndMore", "x"}, {"", "Name", "hit"}})));
  EXPECT_EQ(reader.FeatureOneAttr(feature, "name", value, 0), 1);
  EXPECT_STREQ(value, "hit");
}

// With condition 1 an attribute counts only if byte 3 of its first text is a dash: "abc-" and
// "abc-e" pass, while "ab-" has its dash one place too early. With condition 0 the first text is
// not looked at. A refused attribute does not end the search.
TEST_F(CMapReaderTest, ConditionRequiresDashAsFourthCharacterOfFirstText) {
  struct Case {
    int condition;
    const char* first;  // first text of the attribute at index 0
    const char* expectedValue;
  };
  // Index 1 always matches, so a refused index 0 shows as its value.
  const Case cases[] = {
      {1, "abc-", "zero"}, {1, "abc-e", "zero"}, {1, "abcd", "one"}, {1, "ab-", "one"},
      {1, "-", "one"},     {1, "", "one"},       {0, "abcd", "zero"}, {0, "", "zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.condition) + " '" + c.first + "'");
    // No count is given, as a case takes one call when index 0 matches and two when it is refused.
    EXPECT_CALL(engine, XelFeatureOneAttr(handle, _, _, _, _, _))
        .WillRepeatedly(Invoke(AttrsOf({{c.first, "Name", "zero"}, {"xyz-", "Name", "one"}})));
    EXPECT_EQ(reader.FeatureOneAttr(feature, "name", value, c.condition), 1);
    EXPECT_STREQ(value, c.expectedValue);
    Mock::VerifyAndClearExpectations(&engine);
  }
}

TEST_F(CMapReaderTest, ConditionIgnoresADashLeftOverFromAnEarlierLongerFirstText) {
  // Index 1 writes the shorter "ab" over "abc-d": byte 3 of the buffer still holds '-',
  // but the attribute's own first text has no fourth character.
  EXPECT_CALL(engine, XelFeatureOneAttr(handle, _, _, _, _, _))
      .Times(3)
      .WillRepeatedly(Invoke(AttrsOf({{"abc-d", "Other", "x"}, {"ab", "Name", "stale"}})));
  // Three calls are made: index 0 has the wrong name, index 1 the right name but a first text of
  // two characters, and index 2 ends the search.
  EXPECT_EQ(reader.FeatureOneAttr(feature, "Name", value, 1), 0);
  EXPECT_STREQ(value, "unchanged");
}

TEST_F(CMapReaderTest, SearchByNameCopiesALongValueWithinItsRoom) {
  // 300 characters, the longest value that fits with its zero.
  const std::string longest(kValueSize - 1, 'v');
  // Eight spare bytes lie behind the 301 that the search may write, filled with '#' to show an
  // overrun.
  char room[kValueSize + 8];
  std::memset(room, '#', sizeof room);
  EXPECT_CALL(engine, XelFeatureOneAttr(handle, _, 0, _, _, _))
      .WillOnce(Invoke(AttrsOf({{"", "Name", longest.c_str()}})));
  EXPECT_EQ(reader.FeatureOneAttr(feature, "Name", room, 0), 1);
  EXPECT_EQ(std::string(room), longest);
  // Index 301 is the first byte past the permitted room.
  EXPECT_EQ(room[kValueSize], '#');
}

TEST_F(CMapReaderTest, SearchByNameKeepsAnUnterminatedEngineValueWithinItsRoom) {
  char room[kValueSize + 8];
  std::memset(room, '#', sizeof room);
  EXPECT_CALL(engine, XelFeatureOneAttr(handle, _, 0, _, _, _))
      .WillOnce(Invoke([](XEL_READER, const _XEL_FEATURE_ID&, int, char*, char* name,
                          char* attrValue) {
        std::snprintf(name, kNameSize, "Name");
        // Fills all 301 bytes, so the wrapper has to end the text itself. It gives up the last
        // byte for the zero, which leaves a length of 300.
        std::memset(attrValue, 'v', kValueSize);  // no terminating zero
        return 1;
      }));
  // The engine's answer leaves the first text unwritten, which does not matter because condition 0
  // ignores it.
  EXPECT_EQ(reader.FeatureOneAttr(feature, "Name", room, 0), 1);
  EXPECT_EQ(std::strlen(room), static_cast<std::size_t>(kValueSize - 1));
  EXPECT_EQ(room[kValueSize], '#');
}

// Search by direction

TEST_F(CMapReaderTest, SearchByDirectionReversesItsOwnCopyAndPicksTheName) {
  struct Case {
    int isReverse;
    const char* nameFound;
  };
  const Case cases[] = {{1, "Reversed"}, {-2, "Reversed"}, {0, "Forward"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isReverse);
    _XEL_FEATURE_ID id = Id(0x55u, 1u);
    // What the mocked reversal makes of id: the second word goes from 1 to 77, the rest is equal.
    const _XEL_FEATURE_ID reversed = Id(0x55u, 77u);
    const _XEL_FEATURE_ID& searched = c.isReverse != 0 ? reversed : id;
    std::strcpy(value, "unchanged");
    {
      InSequence order;
      EXPECT_CALL(engine, XelReaderIsReverseFeature(handle, SameId(id)))
          .WillOnce(Return(c.isReverse));
      if (c.isReverse != 0) {
        // Changes the identifier it is handed. That must be the wrapper's copy, since the caller's
        // id is compared with its old content at the end.
        EXPECT_CALL(engine, XelReaderReverseFeature(handle, SameId(id)))
            .WillOnce(Invoke([](XEL_READER, _XEL_FEATURE_ID& copy) { copy.words[1] = 77u; }));
      }
      // The first text carries no mark: the search runs with condition 0.
      EXPECT_CALL(engine, XelFeatureOneAttr(handle, SameId(searched), _, _, _, _))
          .WillRepeatedly(Invoke(AttrsOf({{"zzzz", "Other", "x"}, {"zzzz", c.nameFound, "hit"}})));
    }
    EXPECT_EQ(reader.FeatureOneAttr(id, "Reversed", "Forward", value), 1);
    EXPECT_STREQ(value, "hit");
    EXPECT_THAT(id, SameId(Id(0x55u, 1u)));  // the caller's identifier is unchanged
    Mock::VerifyAndClearExpectations(&engine);
  }
}

// Forwarding

TEST_F(CMapReaderTest, WalkOperationsPassArgumentsAndResultsThrough) {
  const tagLonLat first = {1.0, 2.0};
  const tagLonLat second = {3.0, 4.0};
  char kindText[] = "kind";
  // Never filled: the engine calls are matched by the addresses of the buffers. Each call below
  // takes the three in a different order, so swapped arguments would show.
  char text1[8];
  char text2[8];
  char text3[8];
  _XEL_FEATURE_ID id = {};
  tagLonLat* points = nullptr;
  double length = 0.0;
  InSequence order;
  EXPECT_CALL(engine, XelReaderRectLimit(handle, Ref(first), Ref(second)));
  // Values with the top bit set are negative where char is signed; they must arrive unchanged.
  EXPECT_CALL(engine, XelReaderPriLimit(handle, '\x81', '\x7f'));
  EXPECT_CALL(engine, XelReaderCatLimit(handle, '\xfe', kindText));
  // Reset takes no arguments here and passes null and 1 to the engine.
  EXPECT_CALL(engine, XelReaderReset(handle, IsNull(), 1));
  EXPECT_CALL(engine, XelReaderNextFeature(handle, text1, text2, text3, Ref(id), Ref(points),
                                           Ref(length)))
      .WillOnce(Return(-3));
  // The overload without a length goes to a separate engine function, XelReaderNextFeatureShort.
  EXPECT_CALL(engine, XelReaderNextFeatureShort(handle, text3, text2, text1, Ref(id), Ref(points)))
      .WillOnce(Return(9));
  EXPECT_CALL(engine, XelReaderNextAttr(handle, text2, text3, text1)).WillOnce(Return(-1));

  reader.RectLimit(first, second);
  reader.PriLimit('\x81', '\x7f');
  reader.CatLimit('\xfe', kindText);
  reader.Reset();
  EXPECT_EQ(reader.NextFeature(text1, text2, text3, id, points, length), -3);
  EXPECT_EQ(reader.NextFeature(text3, text2, text1, id, points), 9);
  EXPECT_EQ(reader.NextAttr(text2, text3, text1), -1);
}

// Results such as -7, 31 and -5 show that the wrapper hands back the engine's number instead of
// turning it into 0 or 1.
TEST_F(CMapReaderTest, GeometryAndAttributeQueriesPassArgumentsAndResultsThrough) {
  tagLonLat first = {};
  tagLonLat second = {};
  const tagLonLat position = {5.0, 6.0};
  _XEL_FEATURE_ID ids[4] = {};
  tagLonLat* points = nullptr;
  char attrFirst[kFirstSize];
  char attrName[kNameSize];
  char attrValue[kValueSize];
  InSequence order;
  EXPECT_CALL(engine, XelReaderRect(handle, Ref(first), Ref(second))).WillOnce(Return(2));
  EXPECT_CALL(engine, XelFeatureNearest(handle, Ref(position), 12.5, ids, 4)).WillOnce(Return(-7));
  // Matched by content, so this expectation does not demand the caller's own identifier object,
  // unlike the one for the lookup by index.
  EXPECT_CALL(engine, XelFeaturePoints(handle, SameId(feature), Ref(points))).WillOnce(Return(31));
  EXPECT_CALL(engine, XelFeatureOneAttr(handle, Ref(feature), 17, attrFirst, attrName, attrValue))
      .WillOnce(Return(-5));

  EXPECT_EQ(reader.Rect(first, second), 2);
  EXPECT_EQ(reader.FeatureNearest(position, 12.5, ids, 4), -7);
  EXPECT_EQ(reader.FeaturePoints(feature, points), 31);
  EXPECT_EQ(reader.FeatureOneAttr(feature, 17, attrFirst, attrName, attrValue), -5);
}

TEST_F(CMapReaderTest, IdentifierOperationsPassArgumentsAndResultsThrough) {
  _XEL_FEATURE_ID id = Id(7u);
  const _XEL_FEATURE_ID other = Id(8u);
  InSequence order;
  EXPECT_CALL(engine, XelReaderScanAllIDs(handle));
  // Ref, because the engine stores the next identifier in the caller's variable.
  EXPECT_CALL(engine, XelReaderNextID(handle, Ref(id))).WillOnce(Return(-1));
  // Works directly on the caller's identifier, unlike the search by direction, which reverses a
  // copy.
  EXPECT_CALL(engine, XelReaderReverseFeature(handle, Ref(id)));
  EXPECT_CALL(engine, XelReaderIsReverseFeature(handle, Ref(other))).WillOnce(Return(4));
  // Two different identifiers make an exchange of the arguments visible.
  EXPECT_CALL(engine, XelReaderIsSameFeature(handle, Ref(other), Ref(id))).WillOnce(Return(-6));

  reader.ScanAllIDs();
  EXPECT_EQ(reader.NextID(id), -1);
  reader.ReverseFeature(id);
  EXPECT_EQ(reader.IsReverseFeature(other), 4);
  EXPECT_EQ(reader.IsSameFeature(other, id), -6);
}

}  // namespace
