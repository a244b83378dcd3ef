// CMapFiles: ownership of the engine file set (create, configure, attach, detach, copy)
// and the file operations, which leave the engine alone on an empty wrapper.
#include <climits>

#include "EngineFixture.h"
#include "MapData/CMapFiles.h"
#include "WrapperLayout.h"

namespace {

using ::testing::InSequence;
using ::testing::Mock;
using ::testing::Ref;
using ::testing::Return;
using Velmor::CMapFiles;

// A bare pointer in EXPECT_CALL is compared by address, not by text. Sharing these constants
// between the expectation and the call keeps the addresses equal, and a wrapper that handed on a
// copy would not match.
const char* const kCfgFile = "map.cfg";
const char* const kDataDir = "data";

class CMapFilesTest : public EngineFixture {
 protected:
  // A handle that the engine never created: releasing it counts as a bad release.
  static XEL_FILES Foreign() { return MockEngine::NewHandle<XEL_FILES>(); }
};

// The flag tells who releases the handle: 0 means the wrapper does, 1 means it belongs to someone
// else. A new wrapper starts with no handle and flag 0.
TEST_F(CMapFilesTest, MembersAreVtableHandleAndAttachedFlag) {
  CMapFiles files;
  EXPECT_EQ(StoredHandle(files), nullptr);
  EXPECT_EQ(StoredAttachedFlag(files), 0);
  const XEL_FILES foreign = Foreign();
  files.Attach(foreign);
  EXPECT_EQ(StoredHandle(files), foreign);
  EXPECT_EQ(StoredAttachedFlag(files), 1);
}

// The sign of the configuration result alone decides: 0, 7 and INT_MAX give 1 and keep the set,
// while -1 and INT_MIN give 0, release it and leave the handle null.
TEST_F(CMapFilesTest, ConfiguredCreateSucceedsOnZeroOrMoreAndReleasesOnNegative) {
  struct Case {
    int configResult;
    int expected;
  };
  const Case cases[] = {{0, 1}, {7, 1}, {INT_MAX, 1}, {-1, 0}, {INT_MIN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configResult);
    const XEL_FILES created = MockEngine::NewHandle<XEL_FILES>();
    CMapFiles files;
    {
      // The inner braces end the sequence before Create is called, so the destructor's release
      // expected further down is not part of it.
      InSequence order;
      EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(created));
      EXPECT_CALL(engine, XelCfgConfigFilesHandle(kCfgFile, created, kDataDir))
          .WillOnce(Return(c.configResult));
      if (c.expected == 0) EXPECT_CALL(engine, XelFilesDestroy(created));
    }
    EXPECT_EQ(files.Create(kCfgFile, kDataDir), c.expected);
    EXPECT_EQ(static_cast<XEL_FILES>(files), c.expected == 1 ? created : nullptr);
    EXPECT_EQ(StoredAttachedFlag(files), 0);
    // Checked while the wrapper still lives, so after a negative result the release must have
    // happened inside Create and not in the destructor.
    Mock::VerifyAndClearExpectations(&engine);
    if (c.expected == 1) EXPECT_CALL(engine, XelFilesDestroy(created));  // by the destructor
  }
}

// Both overloads ask the engine once and give up on null: there is no handle to configure or to
// release.
TEST_F(CMapFilesTest, CreateFailsWithoutConfiguringWhenEngineCreatesNothing) {
  CMapFiles files;
  EXPECT_CALL(engine, XelFilesCreate()).Times(2).WillRepeatedly(Return(nullptr));
  EXPECT_EQ(files.Create(), 0);
  EXPECT_EQ(files.Create(kCfgFile, kDataDir), 0);
  EXPECT_EQ(static_cast<XEL_FILES>(files), nullptr);
}

TEST_F(CMapFilesTest, CreateReleasesAnOwnedSetFirstButLeavesAnAttachedOne) {
  const XEL_FILES first = MockEngine::NewHandle<XEL_FILES>();
  const XEL_FILES second = MockEngine::NewHandle<XEL_FILES>();
  const XEL_FILES third = MockEngine::NewHandle<XEL_FILES>();
  const XEL_FILES foreign = Foreign();
  InSequence order;
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(first));
  // Released by the second Create, before it asks for a new set.
  EXPECT_CALL(engine, XelFilesDestroy(first));
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(second));
  EXPECT_CALL(engine, XelFilesDestroy(second));  // by Attach
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(third));
  EXPECT_CALL(engine, XelFilesDestroy(third));  // by the destructor

  CMapFiles files;
  ASSERT_EQ(files.Create(), 1);
  ASSERT_EQ(files.Create(), 1);
  EXPECT_EQ(static_cast<XEL_FILES>(files), second);
  EXPECT_EQ(files.Attach(foreign), 1);
  ASSERT_EQ(files.Create(), 1);  // the attached set is not released
  EXPECT_EQ(static_cast<XEL_FILES>(files), third);
  // The flag has to fall back to 0 here. Left at 1 from Attach, it would keep the destructor from
  // releasing the third set.
  EXPECT_EQ(StoredAttachedFlag(files), 0);
}

// Of the calls here, just the successful Create clears the flag. Destroy and a failed Create drop
// or lack the handle but leave the flag at 1, so a flag of 1 does not mean that a handle is held.
TEST_F(CMapFilesTest, AttachedFlagSurvivesDestroyAndFailedCreation) {
  CMapFiles files;
  EXPECT_EQ(files.Attach(Foreign()), 1);
  files.Destroy();  // releases nothing
  EXPECT_EQ(static_cast<XEL_FILES>(files), nullptr);
  EXPECT_EQ(StoredAttachedFlag(files), 1);

  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(nullptr));
  EXPECT_EQ(files.Create(), 0);
  EXPECT_EQ(StoredAttachedFlag(files), 1);

  const XEL_FILES created = MockEngine::NewHandle<XEL_FILES>();
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(created));
  EXPECT_EQ(files.Create(), 1);
  EXPECT_EQ(StoredAttachedFlag(files), 0);
  // The destructor makes this release, which it would skip if the flag were still 1.
  EXPECT_CALL(engine, XelFilesDestroy(created));
}

// Attaching null counts as success and sets the flag although nothing is held. Detach clears the
// flag even when it has no handle to give back.
TEST_F(CMapFilesTest, AttachNullHoldsNothingAndDetachOfEmptyClearsFlag) {
  CMapFiles files;
  EXPECT_EQ(files.Attach(nullptr), 1);
  EXPECT_EQ(static_cast<XEL_FILES>(files), nullptr);
  EXPECT_EQ(StoredAttachedFlag(files), 1);
  EXPECT_EQ(files.Detach(), nullptr);
  EXPECT_EQ(StoredAttachedFlag(files), 0);
}

TEST_F(CMapFilesTest, DetachHandsTheOwnedSetToTheCaller) {
  const XEL_FILES created = MockEngine::NewHandle<XEL_FILES>();
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(created));
  // Declared outside the block so that the handle outlives the wrapper.
  XEL_FILES detached = nullptr;
  {
    CMapFiles files;
    ASSERT_EQ(files.Create(), 1);
    detached = files.Detach();
    EXPECT_EQ(static_cast<XEL_FILES>(files), nullptr);
    EXPECT_EQ(StoredAttachedFlag(files), 0);
  }  // the wrapper releases nothing
  EXPECT_EQ(detached, created);
  // Expected only once the wrapper is gone, so the release it counts is the caller's own.
  EXPECT_CALL(engine, XelFilesDestroy(created));
  XelFilesDestroy(detached);  // the caller's to release
}

// Three wrappers end up with the same handle, but just the owner has flag 0. Locals are destroyed
// in reverse order, so both copies go before the owner; a copy that outlived it would hold a
// released handle.
TEST_F(CMapFilesTest, CopiesOfAnOwnerHoldTheSetAttachedSoItIsReleasedOnce) {
  const XEL_FILES created = MockEngine::NewHandle<XEL_FILES>();
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(created));
  EXPECT_CALL(engine, XelFilesDestroy(created)).Times(1);
  CMapFiles owner;
  ASSERT_EQ(owner.Create(), 1);

  CMapFiles copied(owner);
  CMapFiles assigned;
  assigned = owner;
  for (const CMapFiles* copy : {&copied, &assigned}) {
    EXPECT_EQ(StoredHandle(*copy), created);
    EXPECT_EQ(StoredAttachedFlag(*copy), 1);
  }
  CMapFiles& sameObject = owner;
  // Handled as an ordinary copy, this would set the owner's flag to 1, and the set would then be
  // released by nobody.
  owner = sameObject;  // self-assignment keeps the owner
  EXPECT_EQ(StoredAttachedFlag(owner), 0);
}

// With no owned set in the source, the copy takes handle and flag as they are. Together with the
// copies of an owner this gives the rule: the flag becomes 1 if the source owns a set, otherwise
// it stays what it was.
TEST_F(CMapFilesTest, CopiesOfEmptyOrAttachedWrappersTakeHandleAndFlag) {
  const XEL_FILES foreign = Foreign();
  CMapFiles attached;
  attached.Attach(foreign);
  CMapFiles emptyAttached;
  emptyAttached.Attach(nullptr);
  const CMapFiles empty;

  struct Case {
    const CMapFiles* source;
    void* handle;
    int flag;
  };
  const Case cases[] = {{&attached, foreign, 1}, {&emptyAttached, nullptr, 1}, {&empty, nullptr, 0}};
  for (const Case& c : cases) {
    CMapFiles copied(*c.source);
    CMapFiles assigned;
    // The target starts with another handle and flag 1, so assigning the empty wrapper must
    // visibly reset both.
    assigned.Attach(Foreign());
    assigned = *c.source;
    for (const CMapFiles* copy : {&copied, &assigned}) {
      EXPECT_EQ(StoredHandle(*copy), c.handle);
      EXPECT_EQ(StoredAttachedFlag(*copy), c.flag);
    }
  }
}

// Assignment just replaces handle and flag. To keep or release the set that the target owns, call
// Detach or Destroy before assigning.
TEST_F(CMapFilesTest, AssignmentDoesNotReleaseWhatTheTargetOwned) {
  const XEL_FILES owned = MockEngine::NewHandle<XEL_FILES>();
  const XEL_FILES foreign = Foreign();
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(owned));
  CMapFiles target;
  ASSERT_EQ(target.Create(), 1);
  CMapFiles source;
  source.Attach(foreign);

  target = source;  // no release here
  EXPECT_EQ(StoredHandle(target), foreign);
  EXPECT_EQ(StoredAttachedFlag(target), 1);
  Mock::VerifyAndClearExpectations(&engine);

  EXPECT_CALL(engine, XelFilesDestroy(owned));
  XelFilesDestroy(owned);  // nobody else releases it now
}

// The bounds start with distinct values, so a write to one of them shows. A result of 0 thus
// leaves the caller's variables as they were.
TEST_F(CMapFilesTest, OperationsOnAnEmptyWrapperMakeNoEngineCall) {
  CMapFiles files;
  tagLonLat first = {1.5, 2.5};
  tagLonLat second = {3.5, 4.5};
  _Bin_LonLat binFirst = {11, 12};
  _Bin_LonLat binSecond = {13, 14};
  EXPECT_EQ(files.GetBound(first, second), 0);
  EXPECT_EQ(files.GetBound(binFirst, binSecond), 0);
  files.CloseFile(3);
  files.CloseAll();
  EXPECT_EQ(first.lon, 1.5);
  EXPECT_EQ(first.lat, 2.5);
  EXPECT_EQ(second.lon, 3.5);
  EXPECT_EQ(second.lat, 4.5);
  EXPECT_EQ(binFirst.lon, 11);
  EXPECT_EQ(binFirst.lat, 12);
  EXPECT_EQ(binSecond.lon, 13);
  EXPECT_EQ(binSecond.lat, 14);
}

TEST_F(CMapFilesTest, FileOperationsPassArgumentsAndResultsThrough) {
  const XEL_FILES foreign = Foreign();
  CMapFiles files;
  files.Attach(foreign);
  const char* const path = "roads.map";
  tagLonLat first = {};
  tagLonLat second = {};
  _Bin_LonLat binFirst = {};
  _Bin_LonLat binSecond = {};

  // A negative result is merely returned here. Unlike Create with the same arguments, Config does
  // not release the set, and the calls below still reach the same handle.
  EXPECT_CALL(engine, XelCfgConfigFilesHandle(kCfgFile, foreign, kDataDir)).WillOnce(Return(-4));
  EXPECT_CALL(engine, XelFilesOpen(foreign, path, 5)).WillOnce(Return(-2));
  EXPECT_CALL(engine, XelFilesCloseFile(foreign, 7));
  EXPECT_CALL(engine, XelFilesCloseAll(foreign));
  // Ref demands the very same object, since the engine has to write the bounds into the caller's
  // variables and not into a copy.
  EXPECT_CALL(engine, XelFilesGetBound(foreign, Ref(first), Ref(second))).WillOnce(Return(3));
  // The argument type selects the engine function: the _Bin_LonLat overload goes to
  // XelFilesGetBoundBin.
  EXPECT_CALL(engine, XelFilesGetBoundBin(foreign, Ref(binFirst), Ref(binSecond)))
      .WillOnce(Return(-9));

  EXPECT_EQ(files.Config(kCfgFile, kDataDir), -4);
  EXPECT_EQ(files.OpenFile(path, 5), -2);
  files.CloseFile(7);
  files.CloseAll();
  EXPECT_EQ(files.GetBound(first, second), 3);
  EXPECT_EQ(files.GetBound(binFirst, binSecond), -9);
}

}  // namespace
