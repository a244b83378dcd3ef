// CRoam: ownership of the engine area object, the configuration test that fails only on
// 0, the child count, the 32-bit result of NextRgn and the arguments that the forwarding
// queries pass.
#include <climits>
#include <cstdint>

#include "EngineFixture.h"
#include "MapData/CRoam.h"
#include "WrapperLayout.h"

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::Mock;
using ::testing::NotNull;
using ::testing::Ref;
using ::testing::Return;
using Velmor::CRoam;

// The mock compares these as pointers, not as text, so the expectations and the calls have to use
// the same constants.
const char* const kCfgFile = "map.cfg";
const char* const kArg = "roam";

// Gives the tests a wrapper attached to a handle made by the mock. Tests of ownership create their
// own object or replace this one.
class CRoamTest : public EngineFixture {
 protected:
  // The body runs after the members are initialised, so the handle is ready even though the
  // wrapper is declared last.
  CRoamTest() { roam.Attach(handle); }

  // Attached, so the object is never released by the wrapper.
  const XEL_ROAM handle = MockEngine::NewHandle<XEL_ROAM>();
  const XEL_FILES files = MockEngine::NewHandle<XEL_FILES>();
  CRoam roam;
};

// Ownership

TEST_F(CRoamTest, MembersAreVtableHandleAndAttachedFlag) {
  EXPECT_EQ(StoredHandle(roam), handle);
  EXPECT_EQ(StoredAttachedFlag(roam), 1);
  const CRoam empty;
  // An empty wrapper has a null handle and counts as not attached.
  EXPECT_EQ(StoredHandle(empty), nullptr);
  EXPECT_EQ(StoredAttachedFlag(empty), 0);
}

TEST_F(CRoamTest, ConfiguredCreateFailsOnlyOnZeroAndThenReleases) {
  struct Case {
    int configResult;
    int expected;
  };
  // Negative results and both ends of the int range count as success, so a check for "greater than
  // zero" or "equal to 1" would fail here.
  const Case cases[] = {{0, 0}, {1, 1}, {-1, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configResult);
    const XEL_ROAM created = MockEngine::NewHandle<XEL_ROAM>();
    CRoam owner;
    {
      // The block limits the sequence to the expectations set inside it. The destructor's release
      // further down is not part of it.
      InSequence order;
      EXPECT_CALL(engine, XelRoamCreate(files)).WillOnce(Return(created));
      EXPECT_CALL(engine, XelCfgConfigRoamHandle(kCfgFile, created, kArg))
          .WillOnce(Return(c.configResult));
      // After a failed configuration the new object must be released within Create, because the
      // wrapper ends up empty and nobody else knows the handle.
      if (c.expected == 0) EXPECT_CALL(engine, XelRoamDestroy(created));
    }
    EXPECT_EQ(owner.Create(files, kCfgFile, kArg), c.expected);
    EXPECT_EQ(static_cast<XEL_ROAM>(owner), c.expected == 1 ? created : nullptr);
    EXPECT_EQ(StoredAttachedFlag(owner), 0);
    // Checks that Create made its calls, and in the failing row the release too, before the
    // expectation for the destructor is added.
    Mock::VerifyAndClearExpectations(&engine);
    if (c.expected == 1) EXPECT_CALL(engine, XelRoamDestroy(created));  // by the destructor
  }
}

TEST_F(CRoamTest, CreateReleasesOnlyOwnedObjectsAndFailsWithoutConfiguring) {
  const XEL_ROAM first = MockEngine::NewHandle<XEL_ROAM>();
  InSequence order;
  EXPECT_CALL(engine, XelRoamCreate(files)).WillOnce(Return(first));  // attached one kept
  // The first object is owned by the wrapper, so the next Create has to release it before it asks
  // for a new one.
  EXPECT_CALL(engine, XelRoamDestroy(first));
  EXPECT_CALL(engine, XelRoamCreate(files)).Times(2).WillRepeatedly(Return(nullptr));

  ASSERT_EQ(roam.Create(files), 1);
  EXPECT_EQ(StoredAttachedFlag(roam), 0);
  // The old object is gone although the creation failed, so a failed Create leaves the wrapper
  // empty and does not restore what it held.
  EXPECT_EQ(roam.Create(files), 0);
  EXPECT_EQ(roam.Create(files, kCfgFile, kArg), 0);  // no configuration call
  EXPECT_EQ(static_cast<XEL_ROAM>(roam), nullptr);
}

TEST_F(CRoamTest, AttachedFlagSurvivesDestroyAndFailedCreation) {
  roam.Destroy();  // attached: releases nothing
  EXPECT_EQ(static_cast<XEL_ROAM>(roam), nullptr);
  // Destroy clears the handle but not the flag, so a null handle with the flag at 1 is a valid
  // state.
  EXPECT_EQ(StoredAttachedFlag(roam), 1);
  EXPECT_CALL(engine, XelRoamCreate(_)).WillOnce(Return(nullptr));
  EXPECT_EQ(roam.Create(files), 0);
  EXPECT_EQ(StoredAttachedFlag(roam), 1);
  // Attaching null succeeds as well. It is Detach that brings the flag back to 0.
  EXPECT_EQ(roam.Attach(nullptr), 1);
  EXPECT_EQ(roam.Detach(), nullptr);
  EXPECT_EQ(StoredAttachedFlag(roam), 0);
}

TEST_F(CRoamTest, DetachHandsTheOwnedObjectToTheCaller) {
  EXPECT_CALL(engine, XelRoamCreate(_));
  ASSERT_EQ(roam.Create(files), 1);
  const XEL_ROAM detached = roam.Detach();
  EXPECT_NE(detached, nullptr);
  EXPECT_EQ(static_cast<XEL_ROAM>(roam), nullptr);
  EXPECT_EQ(StoredAttachedFlag(roam), 0);
  // The wrapper has given up the handle, so this must not reach the engine. The release is
  // expected only after this line.
  roam.Destroy();  // releases nothing
  EXPECT_CALL(engine, XelRoamDestroy(detached));
  // The caller owns the object after Detach and releases it through the engine directly.
  XelRoamDestroy(detached);
}

TEST_F(CRoamTest, CopiesNeverAddAnOwnerAndAssignmentReleasesNothing) {
  const XEL_ROAM owned = MockEngine::NewHandle<XEL_ROAM>();
  EXPECT_CALL(engine, XelRoamCreate(_)).WillOnce(Return(owned));
  EXPECT_CALL(engine, XelRoamDestroy(owned)).Times(1);  // by `owner` alone
  CRoam owner;
  ASSERT_EQ(owner.Create(files), 1);
  {
    // A copy shares the handle but is marked as attached, so its destructor leaves the object to
    // the owner.
    CRoam copied(owner);
    EXPECT_EQ(StoredHandle(copied), owned);
    EXPECT_EQ(StoredAttachedFlag(copied), 1);
    CRoam assigned(roam);  // attached to `handle`
    assigned = owner;
    EXPECT_EQ(StoredHandle(assigned), owned);
    EXPECT_EQ(StoredAttachedFlag(assigned), 1);
    // Self-assignment must not run as an ordinary copy, which would mark the owner as attached and
    // lose the release.
    CRoam& sameObject = owner;
    owner = sameObject;
    EXPECT_EQ(StoredAttachedFlag(owner), 0);
  }
  // Assignment overwrites the handle without a release, so whoever assigns to an owner must have
  // kept the old handle.
  owner = roam;  // the owned object stays unreleased
  EXPECT_EQ(StoredHandle(owner), handle);
  EXPECT_EQ(StoredAttachedFlag(owner), 1);
  // This is the one release expected above. The wrapper now holds an attached handle, and its
  // destructor releases nothing.
  XelRoamDestroy(owned);
}

TEST_F(CRoamTest, ConfigPassesArgumentsAndTheEngineResultThrough) {
  // Config hands on the raw result, here -8, while the configuring Create turns it into 1 or 0.
  EXPECT_CALL(engine, XelCfgConfigRoamHandle(kCfgFile, handle, kArg)).WillOnce(Return(-8));
  EXPECT_EQ(roam.Config(kCfgFile, kArg), -8);
}

// Own logic

TEST_F(CRoamTest, ChildCountIsTheEngineCounterPlusOneOnPositiveResults) {
  struct Case {
    int engineResult;
    unsigned short counter;  // what the engine writes
    int expected;
  };
  // On a positive result the count is the counter plus one: 3 gives 4, and 65535 gives 65536, so
  // the sum must be formed in an int and not in 16 bits. On 0 or a negative result the counter is
  // ignored and the engine's value returned.
  const Case cases[] = {{1, 0, 1},  {1, 65535, 65536}, {7, 3, 4},
                        {0, 5, 0},  {-3, 5, -3},       {INT_MIN, 9, INT_MIN}};
  const unsigned long area = 0x00ABCDEFul;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineResult);
    // Asks for a single code, as the number of children comes from the counter, but the engine
    // still needs a real buffer to write to.
    EXPECT_CALL(engine, XelRoamChildrenAda(handle, area, NotNull(), 1, _))
        .WillOnce(Invoke([&c](XEL_ROAM, unsigned long, unsigned long*, unsigned short,
                              unsigned short& count) {
          EXPECT_EQ(count, 0);  // the counter starts at 0
          count = c.counter;
          return c.engineResult;
        }));
    EXPECT_EQ(roam.GetChildAdaCount(area), c.expected);
    Mock::VerifyAndClearExpectations(&engine);
  }
}

TEST_F(CRoamTest, ChildCountOfTheNoAreaCodeIsMinusOneWithoutEngineCall) {
  // No engine call is expected, so the code has to be caught before the query.
  EXPECT_EQ(roam.GetChildAdaCount(0xFFFFFFFFul), -1);
  // On a 64-bit host the engine's all-ones code still means the 32-bit code.
  EXPECT_EQ(roam.GetChildAdaCount(static_cast<unsigned long>(-1)), -1);
}

TEST_F(CRoamTest, NextRgnReturnsTheEngineIntBitForBit) {
  struct Case {
    int engineResult;
    unsigned long expected;
  };
  // Where unsigned long has 64 bits, a plain conversion of -1 would fill the upper half as well.
  // The expected 4294967295 shows that the value passes through 32 bits first.
  const Case cases[] = {{-1, 4294967295ul}, {INT_MIN, 0x80000000ul}, {-2, 0xFFFFFFFEul},
                        {0, 0ul},           {5, 5ul},                {INT_MAX, 0x7FFFFFFFul}};
  unsigned long number = 0;
  tagLonLat position = {};
  char text[16];
  tagLonLat* points = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engineResult);
    // Ref demands the caller's own variables, since the engine returns its data through them.
    EXPECT_CALL(engine, XelRoamNextRgn(handle, Ref(number), Ref(position), text, Ref(points)))
        .WillOnce(Return(c.engineResult));
    EXPECT_EQ(roam.NextRgn(number, position, text, points), c.expected);
  }
}

// Forwarding

TEST_F(CRoamTest, HierarchyQueriesPassArgumentsAndResultsThrough) {
  const tagLonLat first = {1.0, 2.0};
  const tagLonLat second = {3.0, 4.0};
  unsigned long codes[4] = {};
  unsigned short count = 0;
  const char* const name = "Springfield";
  InSequence order;
  EXPECT_CALL(engine, XelRoamRootAda(handle)).WillOnce(Return(0xFFFFFFFFul));
  EXPECT_CALL(engine, XelRoamParentAda(handle, 0x80000001ul)).WillOnce(Return(11ul));
  EXPECT_CALL(engine, XelRoamChildAda(handle, 12ul, Ref(first))).WillOnce(Return(13ul));
  EXPECT_CALL(engine, XelRoamChildrenAda(handle, 14ul, codes, 65535, Ref(count)))
      .WillOnce(Return(-15));
  // Expected twice, because MatchAda and RightAda both lead to this one engine function with the
  // arguments in the same order.
  EXPECT_CALL(engine, XelRoamRightAda(handle, Ref(first), Ref(second)))
      .Times(2)
      .WillRepeatedly(Return(16ul));
  EXPECT_CALL(engine, XelRoamGetAdaID(handle, name, codes, 65535, -17)).WillOnce(Return(18));

  EXPECT_EQ(roam.RootAda(), 0xFFFFFFFFul);
  EXPECT_EQ(roam.ParentAda(0x80000001ul), 11ul);
  EXPECT_EQ(roam.ChildAda(12ul, first), 13ul);
  EXPECT_EQ(roam.ChildrenAda(14ul, codes, 65535, count), -15);
  EXPECT_EQ(roam.MatchAda(first, second), 16ul);
  EXPECT_EQ(roam.RightAda(first, second), 16ul);
  EXPECT_EQ(roam.GetAdaID(name, codes, 65535, -17), 18);
}

TEST_F(CRoamTest, BoundAndAttributeQueriesPassArgumentsAndResultsThrough) {
  tagLonLat first = {};
  tagLonLat second = {};
  unsigned long number = 0;
  char text[16];
  InSequence order;
  EXPECT_CALL(engine, XelRoamAdaBound(handle, 21ul, Ref(first), Ref(second))).WillOnce(Return(-2));
  // The two points are passed in swapped order compared with the call before, so a wrapper that
  // mixes them up would show.
  EXPECT_CALL(engine, XelRoamBound(handle, Ref(second), Ref(first))).WillOnce(Return(0));
  EXPECT_CALL(engine, XelRoamGetAdaAttr(handle, 22ul, Ref(number), Ref(first), text))
      .WillOnce(Return(23));

  EXPECT_EQ(roam.GetAdaBound(21ul, first, second), -2);
  roam.Bound(second, first);  // returns nothing even on the engine's failure
  EXPECT_EQ(roam.GetAdaAttr(22ul, number, first, text), 23);
}

TEST_F(CRoamTest, RegionAndColourOperationsPassArgumentsAndResultsThrough) {
  tagLonLat point = {7.0, 8.0};
  tagLonLat* points = nullptr;
  const char* const path = "colors.cfg";
  InSequence order;
  EXPECT_CALL(engine, XelRoamRetrieveAdaRgn(handle, 31ul)).WillOnce(Return(-32));
  // The engine hands out a pointer through a reference. The mock sets it to a local point, so the
  // check below proves that the caller's pointer itself was changed.
  EXPECT_CALL(engine, XelRoamNextRgnPoints(handle, Ref(points)))
      .WillOnce(DoAll(Invoke([&point](XEL_ROAM, tagLonLat*& out) { out = &point; }),
                      Return(33)));
  EXPECT_CALL(engine, XelRoamOpenCfg(handle, path, -34)).WillOnce(Return(35));
  EXPECT_CALL(engine, XelRoamSetAdaColor(handle, 36ul, 0xFF00FF00ul)).WillOnce(Return(-37));

  EXPECT_EQ(roam.RetrieveAdaRgn(31ul), -32);
  EXPECT_EQ(roam.NextAdaRgn(points), 33);
  EXPECT_EQ(points, &point);
  EXPECT_EQ(roam.OpenColorFile(path, -34), 35);
  EXPECT_EQ(roam.SetAdaColor(36ul, 0xFF00FF00ul), -37);
}

}  // namespace
