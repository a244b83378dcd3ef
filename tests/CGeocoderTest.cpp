// CGeocoder: ownership of the engine geocoder, the configuration test that fails only on
// 0, and, per family of queries, that each scope form reaches the engine function of the
// same form with the caller's arguments in their order and returns its result unchanged.
#include <climits>
#include <type_traits>

#include "EngineFixture.h"
#include "MapData/CGeocoder.h"
#include "WrapperLayout.h"

namespace {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Mock;
using ::testing::Ref;
using ::testing::Return;
using Velmor::CGeocoder;

// Checks the wrapper against a mock engine by comparing the calls it makes, and what it returns,
// with expectations set beforehand. The fixture attaches one mock handle to `geo`, so tests that
// need an owned geocoder either call Create on `geo`, which replaces the borrowed handle, or build
// a local wrapper. The forwarding tests first list the engine calls inside an InSequence and then
// make the wrapper calls in the same order, so reordering one half means reordering the other.
// Their return values differ from call to call, often negative, so a result that is swapped or
// reduced to 0 or 1 shows up.
const char* const kCfgFile = "map.cfg";

class CGeocoderTest : public EngineFixture {
 protected:
  // Member initialisers run before this body, so `handle` already has its value here although it
  // is declared further down.
  CGeocoderTest() { geo.Attach(handle); }

  // Attached, so the geocoder is never released by the wrapper.
  const XEL_GEOCODE handle = MockEngine::NewHandle<XEL_GEOCODE>();
  const XEL_READER reader = MockEngine::NewHandle<XEL_READER>();
  const XEL_ROAM roam = MockEngine::NewHandle<XEL_ROAM>();
  CGeocoder geo;

  // Texts told apart by their address; leading characters with the high bit set.
  const char* const t1 = "first";
  const char* const t2 = "second";
  const char* const t3 = "third";
  const char* const t4 = "fourth";
  // Where char is signed this is -23, so a detour through a wider or unsigned type can change the
  // value that the engine receives.
  const char lead = '\xE9';
  // 2147483653, which is above INT_MAX, so the top bit of a 32-bit value is in use.
  const unsigned long area = 0x80000005ul;
  const tagLonLat first = {1.0, 2.0};
  const tagLonLat second = {3.0, 4.0};
  tagLonLat ring[3] = {};
  // The two polygons overlap inside `ring`: the first starts at index 0 with 3 points, the second
  // at index 1 with 2, so both end at index 2, the last element. Keep `counts` in step when
  // changing the array.
  tagLonLat* polygons[2] = {ring, ring + 1};
  int counts[2] = {3, 2};
  // The list tests pass sizes 32, 31, 30 and 29 for this buffer. None may exceed 32, and the
  // different numbers show that the caller's size is forwarded.
  char buffer[32] = {};
  // Expectations match this object and `id` with Ref, which compares addresses. A wrapper that
  // passed a temporary copy would fail even though the contents are equal.
  tagLonLat position = {};
  _XEL_FEATURE_ID id = {};
};

// Ownership

TEST_F(CGeocoderTest, MembersAreVtableHandleAndAttachedFlag) {
  // Flag 1 means the handle is only borrowed. An empty wrapper starts with 0, the same value that
  // a wrapper has after creating its own geocoder.
  EXPECT_EQ(StoredHandle(geo), handle);
  EXPECT_EQ(StoredAttachedFlag(geo), 1);
  const CGeocoder empty;
  EXPECT_EQ(StoredHandle(empty), nullptr);
  EXPECT_EQ(StoredAttachedFlag(empty), 0);
}

TEST_F(CGeocoderTest, ConfiguredCreateFailsOnlyOnZeroAndThenReleases) {
  struct Case {
    int configResult;
    int expected;
  };
  // The expected value is what Create returns, not the configuration result: -1 and INT_MIN are
  // nonzero, so both come back as 1.
  const Case cases[] = {{0, 0}, {1, 1}, {-1, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configResult);
    const XEL_GEOCODE created = MockEngine::NewHandle<XEL_GEOCODE>();
    // A new wrapper for each case, so that its destructor runs at the end of the pass and can be
    // checked case by case.
    CGeocoder owner;
    {
      // Expectations made while this object lives must be met in order: create, configure, then
      // destroy if the configuration gave 0. The order still holds after the inner block ends.
      InSequence order;
      EXPECT_CALL(engine, XelGeoCreate(reader, roam)).WillOnce(Return(created));
      EXPECT_CALL(engine, XelCfgConfigGeoHandle(kCfgFile, created))
          .WillOnce(Return(c.configResult));
      if (c.expected == 0) EXPECT_CALL(engine, XelGeoDestroy(created));
    }
    EXPECT_EQ(owner.Create(reader, kCfgFile, roam), c.expected);
    // After a refused configuration the wrapper must hold null, otherwise its destructor would
    // release the same geocoder a second time.
    EXPECT_EQ(static_cast<XEL_GEOCODE>(owner), c.expected == 1 ? created : nullptr);
    EXPECT_EQ(StoredAttachedFlag(owner), 0);
    // Settles this pass before the destructor runs. For result 0 the release must already have
    // happened inside Create, and clearing leaves no expectation that a second release could
    // satisfy.
    Mock::VerifyAndClearExpectations(&engine);
    if (c.expected == 1) EXPECT_CALL(engine, XelGeoDestroy(created));  // by the destructor
  }
}

TEST_F(CGeocoderTest, CreateReleasesOnlyOwnedGeocodersAndFailsWithoutConfiguring) {
  const XEL_GEOCODE created = MockEngine::NewHandle<XEL_GEOCODE>();
  InSequence order;
  EXPECT_CALL(engine, XelGeoCreate(reader, roam)).WillOnce(Return(created));  // attached kept
  // The owned geocoder goes before the next creation is tried, so a failed Create leaves the
  // wrapper empty instead of keeping the old handle.
  EXPECT_CALL(engine, XelGeoDestroy(created));
  // Two calls, one from each Create overload below. Neither has anything to release first, because
  // the wrapper is already empty by then.
  EXPECT_CALL(engine, XelGeoCreate(reader, roam)).Times(2).WillRepeatedly(Return(nullptr));

  ASSERT_EQ(geo.Create(reader, roam), 1);
  // Creating turns the fixture's borrowed wrapper into an owning one: the flag goes from 1 to 0.
  EXPECT_EQ(StoredAttachedFlag(geo), 0);
  EXPECT_EQ(geo.Create(reader, roam), 0);
  EXPECT_EQ(geo.Create(reader, kCfgFile, roam), 0);  // no configuration call
  EXPECT_EQ(static_cast<XEL_GEOCODE>(geo), nullptr);
}

TEST_F(CGeocoderTest, AttachedFlagSurvivesDestroyAndFailedCreation) {
  geo.Destroy();  // attached: releases nothing
  EXPECT_EQ(static_cast<XEL_GEOCODE>(geo), nullptr);
  EXPECT_EQ(StoredAttachedFlag(geo), 1);
  // The wrapper is now empty but still flagged as attached. Only a successful creation resets the
  // flag, so this failure must leave it at 1.
  EXPECT_CALL(engine, XelGeoCreate(_, _)).WillOnce(Return(nullptr));
  EXPECT_EQ(geo.Create(reader, roam), 0);
  EXPECT_EQ(StoredAttachedFlag(geo), 1);
  // Attaching null is accepted and reports 1. Detach then returns that null and, unlike Destroy,
  // sets the flag back to 0.
  EXPECT_EQ(geo.Attach(nullptr), 1);
  EXPECT_EQ(geo.Detach(), nullptr);
  EXPECT_EQ(StoredAttachedFlag(geo), 0);
}

TEST_F(CGeocoderTest, DetachHandsTheOwnedGeocoderToTheCaller) {
  // No return value is given, so the mock's default applies. The checks below rely on it being a
  // non-null handle.
  EXPECT_CALL(engine, XelGeoCreate(_, _));
  ASSERT_EQ(geo.Create(reader, roam), 1);
  const XEL_GEOCODE detached = geo.Detach();
  EXPECT_NE(detached, nullptr);
  EXPECT_EQ(static_cast<XEL_GEOCODE>(geo), nullptr);
  EXPECT_EQ(StoredAttachedFlag(geo), 0);
  geo.Destroy();  // releases nothing
  // Set only after `geo.Destroy()`, so this expectation cannot account for a release made by the
  // wrapper there. The direct call below plays the caller, who now has to release the geocoder.
  EXPECT_CALL(engine, XelGeoDestroy(detached));
  XelGeoDestroy(detached);
}

TEST_F(CGeocoderTest, CopiesNeverAddAnOwnerAndAssignmentReleasesNothing) {
  const XEL_GEOCODE owned = MockEngine::NewHandle<XEL_GEOCODE>();
  EXPECT_CALL(engine, XelGeoCreate(_, _)).WillOnce(Return(owned));
  EXPECT_CALL(engine, XelGeoDestroy(owned)).Times(1);  // by `owner` alone
  CGeocoder owner;
  ASSERT_EQ(owner.Create(reader, roam), 1);
  {
    // Copying an owner gives a borrower with flag 1. Both wrappers in this block therefore go out
    // of scope without releasing `owned`, which `owner` still holds.
    CGeocoder copied(owner);
    EXPECT_EQ(StoredHandle(copied), owned);
    EXPECT_EQ(StoredAttachedFlag(copied), 1);
    CGeocoder assigned(geo);  // attached to `handle`
    assigned = owner;
    EXPECT_EQ(StoredHandle(assigned), owned);
    EXPECT_EQ(StoredAttachedFlag(assigned), 1);
    // The reference makes the next line a self-assignment. Elsewhere assignment sets the flag to
    // 1; here it must stay 0, or `owner` would stop owning its geocoder.
    CGeocoder& sameObject = owner;
    owner = sameObject;
    EXPECT_EQ(StoredAttachedFlag(owner), 0);
  }
  owner = geo;  // the owned geocoder stays unreleased
  EXPECT_EQ(StoredHandle(owner), handle);
  EXPECT_EQ(StoredAttachedFlag(owner), 1);
  // This is the one expected release. After the assignment `owner` only borrows `handle`, so its
  // destructor leaves `owned` alone and the test has to release it.
  XelGeoDestroy(owned);
}

// Forwarding, one family at a time

TEST_F(CGeocoderTest, SetupAndTypeNamesPassArgumentsAndResultsThrough) {
  // decltype does not evaluate its operand, so these four checks fix the return types without
  // calling the engine.
  static_assert(std::is_void_v<decltype(geo.SetReader(reader))>);
  static_assert(std::is_void_v<decltype(geo.SetRoam(roam))>);
  static_assert(std::is_void_v<decltype(geo.StopDoing())>);
  static_assert(std::is_void_v<decltype(geo.Clear())>);
  InSequence order;
  EXPECT_CALL(engine, XelGeoSetReader(handle, reader));
  EXPECT_CALL(engine, XelGeoSetRoam(handle, roam));
  EXPECT_CALL(engine, XelGeoStopDoing(handle));
  EXPECT_CALL(engine, XelGeoClear(handle));
  // The character sits between the third and fourth text, and -2 must come back as it is, not as a
  // plain success or failure.
  EXPECT_CALL(engine, XelGeoSetType(handle, t1, t2, t3, '\x80', t4)).WillOnce(Return(-2));
  EXPECT_CALL(engine, XelGeoGetTypeName(handle, lead)).WillOnce(Return(3));
  EXPECT_CALL(engine, XelGeoNextTypeName(handle, buffer, 32)).WillOnce(Return(INT_MIN));

  geo.SetReader(reader);
  geo.SetRoam(roam);
  geo.StopDoing();
  geo.Clear();
  EXPECT_EQ(geo.SetType(t1, t2, t3, '\x80', t4), -2);
  EXPECT_EQ(geo.GetTypeName(lead), 3);
  EXPECT_EQ(geo.NextTypeName(buffer, 32), INT_MIN);
  EXPECT_EQ(StoredHandle(geo), handle);  // SetReader and SetRoam store nothing
}

TEST_F(CGeocoderTest, ObjectListingPassesArgumentsAndResultsThrough) {
  InSequence order;
  EXPECT_CALL(engine, XelGeoStartListObjectAda(handle, lead, t1, area, t2)).WillOnce(Return(-1));
  // Overload resolution picks the form: an unsigned long leads to the Ada function, two positions
  // to Rect, and point arrays with counts to Poly. Ref also proves that the corners are not
  // exchanged.
  EXPECT_CALL(engine, XelGeoStartListObjectRect(handle, lead, t2, Ref(first), Ref(second), t3))
      .WillOnce(Return(2));
  // The polygon form has no text after the polygon count.
  EXPECT_CALL(engine, XelGeoStartListObjectPoly(handle, lead, t3, polygons, counts, 2))
      .WillOnce(Return(3));
  EXPECT_CALL(engine, XelGeoNextListObject(handle, buffer, 32, Ref(position), Ref(id)))
      .WillOnce(Return(-4));

  EXPECT_EQ(geo.StartListObject(lead, t1, area, t2), -1);
  EXPECT_EQ(geo.StartListObject(lead, t2, first, second, t3), 2);
  EXPECT_EQ(geo.StartListObject(lead, t3, polygons, counts, 2), 3);
  EXPECT_EQ(geo.NextListObject(buffer, 32, position, id), -4);
}

TEST_F(CGeocoderTest, FuzzySearchPassesArgumentsAndResultsThrough) {
  InSequence order;
  EXPECT_CALL(engine, XelGeoStartFuzzySearchAda(handle, lead, t1, area, t2, t3))
      .WillOnce(Return(11));
  EXPECT_CALL(engine, XelGeoStartFuzzySearchRect(handle, lead, t2, Ref(first), Ref(second), t3,
                                                 t4))
      .WillOnce(Return(-12));
  // The polygon form takes two texts, t3 and t4, where the other two forms take three.
  EXPECT_CALL(engine, XelGeoStartFuzzySearchPoly(handle, lead, t3, polygons, counts, 2, t4))
      .WillOnce(Return(13));
  EXPECT_CALL(engine, XelGeoNextFuzzyName(handle, buffer, 31, Ref(position), Ref(id)))
      .WillOnce(Return(-14));

  EXPECT_EQ(geo.StartFuzzySearch(lead, t1, area, t2, t3), 11);
  EXPECT_EQ(geo.StartFuzzySearch(lead, t2, first, second, t3, t4), -12);
  EXPECT_EQ(geo.StartFuzzySearch(lead, t3, polygons, counts, 2, t4), 13);
  EXPECT_EQ(geo.NextFuzzyName(buffer, 31, position, id), -14);
}

TEST_F(CGeocoderTest, PrefixMatchPassesArgumentsAndResultsThrough) {
  InSequence order;
  // These calls have the same shapes as the fuzzy search ones, so a call sent to the wrong family
  // shows only in the engine function reached and in results of 21 to 24 instead of 11 to 14.
  EXPECT_CALL(engine, XelGeoStartPrefixMatchAda(handle, lead, t1, area, t2, t3))
      .WillOnce(Return(21));
  EXPECT_CALL(engine, XelGeoStartPrefixMatchRect(handle, lead, t2, Ref(first), Ref(second), t3,
                                                 t4))
      .WillOnce(Return(-22));
  EXPECT_CALL(engine, XelGeoStartPrefixMatchPoly(handle, lead, t3, polygons, counts, 2, t4))
      .WillOnce(Return(23));
  EXPECT_CALL(engine, XelGeoNextPrefixName(handle, buffer, 30, Ref(position), Ref(id)))
      .WillOnce(Return(-24));

  EXPECT_EQ(geo.StartPrefixMatch(lead, t1, area, t2, t3), 21);
  EXPECT_EQ(geo.StartPrefixMatch(lead, t2, first, second, t3, t4), -22);
  EXPECT_EQ(geo.StartPrefixMatch(lead, t3, polygons, counts, 2, t4), 23);
  EXPECT_EQ(geo.NextPrefixName(buffer, 30, position, id), -24);
}

TEST_F(CGeocoderTest, ObjectPositionPassesArgumentsAndResultsThrough) {
  // An input, unlike the `id` member, which the other forms pass for output. Being separate
  // objects, the two cannot be mistaken for each other by Ref.
  const _XEL_FEATURE_ID known = {{7u, 8u, 9u, 10u}};
  InSequence order;
  EXPECT_CALL(engine, XelGeoObjectPositionId(handle, Ref(known), Ref(position)))
      .WillOnce(Return(31));
  EXPECT_CALL(engine, XelGeoObjectPositionAda(handle, lead, t1, area, t2, Ref(position), Ref(id),
                                              t3))
      .WillOnce(Return(-32));
  // Eight arguments after the handle, the last of them a text.
  EXPECT_CALL(engine, XelGeoObjectPositionRect(handle, lead, t2, Ref(first), Ref(second), t3,
                                               Ref(position), Ref(id), t4))
      .WillOnce(Return(33));
  // Here the outputs come last, behind the text. The Ada and Rect forms have one more text after
  // `id`.
  EXPECT_CALL(engine, XelGeoObjectPositionPoly(handle, lead, t3, polygons, counts, 2, t4,
                                               Ref(position), Ref(id)))
      .WillOnce(Return(-34));

  EXPECT_EQ(geo.ObjectPosition(known, position), 31);
  EXPECT_EQ(geo.ObjectPosition(lead, t1, area, t2, position, id, t3), -32);
  EXPECT_EQ(geo.ObjectPosition(lead, t2, first, second, t3, position, id, t4), 33);
  EXPECT_EQ(geo.ObjectPosition(lead, t3, polygons, counts, 2, t4, position, id), -34);
}

TEST_F(CGeocoderTest, CrossingsPassArgumentsAndResultsThrough) {
  InSequence order;
  EXPECT_CALL(engine, XelGeoListCrossAda(handle, t1, area, t2, t3)).WillOnce(Return(41));
  EXPECT_CALL(engine, XelGeoListCrossRect(handle, t2, Ref(first), Ref(second), t3, t4))
      .WillOnce(Return(-42));
  EXPECT_CALL(engine, XelGeoListCrossPoly(handle, t3, polygons, counts, 2, t4))
      .WillOnce(Return(43));
  EXPECT_CALL(engine, XelGeoNextCross(handle, buffer, 29, Ref(position))).WillOnce(Return(-44));
  EXPECT_CALL(engine, XelGeoCrossPositionAda(handle, t1, area, t2, t3, Ref(position), t4))
      .WillOnce(Return(45));
  // This form needs four texts, so t1 returns as the last one to keep all four addresses
  // different.
  EXPECT_CALL(engine, XelGeoCrossPositionRect(handle, t2, Ref(first), Ref(second), t3, t4,
                                              Ref(position), t1))
      .WillOnce(Return(-46));
  EXPECT_CALL(engine, XelGeoCrossPositionPoly(handle, t3, polygons, counts, 2, t4, t1,
                                              Ref(position)))
      .WillOnce(Return(47));

  EXPECT_EQ(geo.ListCross(t1, area, t2, t3), 41);
  EXPECT_EQ(geo.ListCross(t2, first, second, t3, t4), -42);
  EXPECT_EQ(geo.ListCross(t3, polygons, counts, 2, t4), 43);
  EXPECT_EQ(geo.NextCross(buffer, 29, position), -44);
  EXPECT_EQ(geo.CrossPosition(t1, area, t2, t3, position, t4), 45);
  EXPECT_EQ(geo.CrossPosition(t2, first, second, t3, t4, position, t1), -46);
  EXPECT_EQ(geo.CrossPosition(t3, polygons, counts, 2, t4, t1, position), 47);
}

TEST_F(CGeocoderTest, StreetNumbersPassArgumentsAndResultsThrough) {
  // All four hold 0, so only their addresses tell them apart. Ref catches two range outputs passed
  // in the wrong order.
  unsigned long a = 0;
  unsigned long b = 0;
  unsigned long c = 0;
  unsigned long d = 0;
  InSequence order;
  EXPECT_CALL(engine, XelGeoStreetNumPositionAda(handle, t1, area, t2, 51, Ref(position), t3))
      .WillOnce(Return(-51));
  // A negative street number goes through as well: the wrapper does not check or change it.
  EXPECT_CALL(engine, XelGeoStreetNumPositionRect(handle, t2, Ref(first), Ref(second), t3, -52,
                                                  Ref(position), t4))
      .WillOnce(Return(52));
  EXPECT_CALL(engine, XelGeoStreetNumPositionPoly(handle, t3, polygons, counts, 2, t4, 53,
                                                  Ref(position)))
      .WillOnce(Return(-53));
  EXPECT_CALL(engine, XelGeoListStreetNumRangeAda(handle, t1, area, t2, t3)).WillOnce(Return(54));
  EXPECT_CALL(engine, XelGeoListStreetNumRangeRect(handle, t2, Ref(first), Ref(second), t3, t4))
      .WillOnce(Return(-55));
  EXPECT_CALL(engine, XelGeoListStreetNumRangePoly(handle, t3, polygons, counts, 2, t4))
      .WillOnce(Return(56));
  EXPECT_CALL(engine, XelGeoNextStreetNumRange(handle, Ref(a), Ref(b), Ref(c), Ref(d)))
      .WillOnce(Return(-57));

  EXPECT_EQ(geo.StreetNumPosition(t1, area, t2, 51, position, t3), -51);
  EXPECT_EQ(geo.StreetNumPosition(t2, first, second, t3, -52, position, t4), 52);
  EXPECT_EQ(geo.StreetNumPosition(t3, polygons, counts, 2, t4, 53, position), -53);
  EXPECT_EQ(geo.ListStreetNumRange(t1, area, t2, t3), 54);
  EXPECT_EQ(geo.ListStreetNumRange(t2, first, second, t3, t4), -55);
  EXPECT_EQ(geo.ListStreetNumRange(t3, polygons, counts, 2, t4), 56);
  EXPECT_EQ(geo.NextStreetNumRange(a, b, c, d), -57);
}

TEST_F(CGeocoderTest, ConfigPassesArgumentsAndTheEngineResultThrough) {
  // Config returns the raw -9, whereas the configuring Create turns every nonzero result into 1.
  EXPECT_CALL(engine, XelCfgConfigGeoHandle(kCfgFile, handle)).WillOnce(Return(-9));
  EXPECT_EQ(geo.Config(kCfgFile), -9);
}

}  // namespace
