// The map data center: the creation chain and where it stops, the order of release, the
// two process-wide centers and their destruction when the library is unloaded.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "MapData/CDORVCenter.h"
#include "RunProgram.h"
#include "TempFolder.h"

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrEq;
using Velmor::CDORVCenter;
using Velmor::DORV_CENTER_TYPE_tag;

namespace {

// Sets expectations on a mocked engine and then creates, copies or destroys a CDORVCenter, so that
// the calls, their order and the handles left in the center are checked together. ExpectChain and
// ExpectRelease share the Step order: the first describes creation up to a failing step, the
// second the release of what the earlier steps left behind. The fixture's four handles stand for
// the engine's objects in both. The unload test works differently: it runs a helper program and
// compares the log that the run leaves.
class CenterTest : public EngineFixture {
 protected:
  // The steps of Create in their order, each of which can fail.
  enum Step { kFilesCreate, kFilesConfig, kReaderCreate, kRoamCreate, kRoamConfig, kGeoCreate, kGeoConfig, kNone };

  // Expects the creation chain up to the failing step (kNone: the whole chain), with the
  // engine configuring the file set; steps behind the failing one must not be called.
  void ExpectChain(Step failing) {
    // Expectations set while this object lives must be met in the order written. The InSequence
    // inside ExpectChainOnFiles joins this sequence, so the order holds across both methods.
    InSequence order;
    EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(failing == kFilesCreate ? nullptr : files));
    if (failing == kFilesCreate) return;
    // For the file set 0 is success and -1 is failure, the reverse of the two later configuration
    // calls, where 0 is the failure.
    EXPECT_CALL(engine, XelCfgConfigFilesHandle(StrEq("map.cfg"), files, StrEq("data")))
        .WillOnce(Return(failing == kFilesConfig ? -1 : 0));
    // A file set that cannot be configured is destroyed within Create itself, so ExpectRelease
    // leaves it out for this step.
    if (failing == kFilesConfig) {
      EXPECT_CALL(engine, XelFilesDestroy(files));
      return;
    }
    ExpectChainOnFiles(failing);
  }

  // The chain behind the file set.
  void ExpectChainOnFiles(Step failing) {
    InSequence order;
    EXPECT_CALL(engine, XelReaderCreate(files)).WillOnce(Return(failing == kReaderCreate ? nullptr : reader));
    if (failing == kReaderCreate) return;
    EXPECT_CALL(engine, XelRoamCreate(files)).WillOnce(Return(failing == kRoamCreate ? nullptr : roam));
    if (failing == kRoamCreate) return;
    // Success is any non-zero result here: -1 is used in this chain and 1 in the file list test.
    EXPECT_CALL(engine, XelCfgConfigRoamHandle(StrEq("map.cfg"), roam, StrEq("roam")))
        .WillOnce(Return(failing == kRoamConfig ? 0 : -1));
    if (failing == kRoamConfig) {
      EXPECT_CALL(engine, XelRoamDestroy(roam));
      return;
    }
    EXPECT_CALL(engine, XelGeoCreate(reader, roam)).WillOnce(Return(failing == kGeoCreate ? nullptr : geo));
    if (failing == kGeoCreate) return;
    EXPECT_CALL(engine, XelCfgConfigGeoHandle(StrEq("map.cfg"), geo)).WillOnce(Return(failing == kGeoConfig ? 0 : 2));
    if (failing == kGeoConfig) EXPECT_CALL(engine, XelGeoDestroy(geo));
  }

  // Expects the release of the objects that the steps before the failing one made, in
  // dependency order.
  void ExpectRelease(Step failing) {
    // The comparisons rely on the order of Step. For kRoamCreate (3) the tests against
    // kReaderCreate (2) and kFilesConfig (1) hold, so reader and file set are released; kNone is
    // the largest value and passes all four.
    InSequence order;
    if (failing > kGeoConfig) EXPECT_CALL(engine, XelGeoDestroy(geo));
    if (failing > kRoamConfig) EXPECT_CALL(engine, XelRoamDestroy(roam));
    if (failing > kReaderCreate) EXPECT_CALL(engine, XelReaderDestroy(reader));
    if (failing > kFilesConfig) EXPECT_CALL(engine, XelFilesDestroy(files));
  }

  // Compares presence, not identity: a handle that is not null must match a true flag. The
  // parameters hide the fixture's handles of the same names.
  static bool Holds(CDORVCenter& center, bool files, bool reader, bool roam, bool geo) {
    return (static_cast<XEL_FILES>(center.GetMapFile()) != nullptr) == files &&
           (static_cast<XEL_READER>(center.GetMapReader()) != nullptr) == reader &&
           (static_cast<XEL_ROAM>(center.GetRoam()) != nullptr) == roam &&
           (static_cast<XEL_GEOCODE>(center.GetGeocoder()) != nullptr) == geo;
  }

  // Plain members rather than constants, because a test that creates twice puts a new file set
  // handle here for the second chain.
  XEL_FILES files = MockEngine::NewHandle<XEL_FILES>();
  XEL_READER reader = MockEngine::NewHandle<XEL_READER>();
  XEL_ROAM roam = MockEngine::NewHandle<XEL_ROAM>();
  XEL_GEOCODE geo = MockEngine::NewHandle<XEL_GEOCODE>();
};

}  // namespace

TEST_F(CenterTest, ProcessWideCentersAreChosenByZeroOrAnyOtherType) {
  CDORVCenter& query = Velmor::GetDorvCenter(Velmor::DORV_CENTER_QUERY);
  CDORVCenter& service = Velmor::GetDorvCenter(Velmor::DORV_CENTER_MAP_SERVICE);
  // Zero selects the query center; 7 and -1 show that an unlisted value, negative ones included,
  // falls to the service center.
  EXPECT_EQ(&Velmor::GetDorvCenter(static_cast<DORV_CENTER_TYPE_tag>(0)), &query);
  EXPECT_EQ(&Velmor::GetDorvCenter(static_cast<DORV_CENTER_TYPE_tag>(7)), &service);
  EXPECT_EQ(&Velmor::GetDorvCenter(static_cast<DORV_CENTER_TYPE_tag>(-1)), &service);
  EXPECT_NE(&query, &service);
  // These two centers outlive the test, so this check needs every other test in the process to
  // leave them unopened.
  EXPECT_TRUE(Holds(query, false, false, false, false));
  EXPECT_TRUE(Holds(service, false, false, false, false));
}

TEST_F(CenterTest, CreateMakesTheFourObjectsAndDestroyReleasesThemInDependencyOrder) {
  CDORVCenter center;
  ExpectChain(kNone);
  ASSERT_EQ(center.Create("map.cfg", "roam", "data", nullptr), 1);
  EXPECT_EQ(static_cast<XEL_FILES>(center.GetMapFile()), files);
  EXPECT_EQ(static_cast<XEL_READER>(center.GetMapReader()), reader);
  EXPECT_EQ(static_cast<XEL_ROAM>(center.GetRoam()), roam);
  EXPECT_EQ(static_cast<XEL_GEOCODE>(center.GetGeocoder()), geo);
  ::testing::Mock::VerifyAndClearExpectations(&engine);

  // Set after the chain was verified and cleared, so a release during Create could not satisfy
  // these expectations.
  ExpectRelease(kNone);
  EXPECT_EQ(center.Destroy(), 1);
  EXPECT_TRUE(Holds(center, false, false, false, false));
  // The expectations above allow one call per handle and are still in force, so a second release
  // of a handle would fail the test.
  EXPECT_EQ(center.Destroy(), 1);  // unopened: nothing to release
}

TEST_F(CenterTest, WithAFileListTheFileSetIsLoadedFromTheConfigurationFile) {
  TempFolder folder;
  // A real file is needed because its path entry is used here: folder "data", path "maps" and list
  // entry "a.map" give data\maps\a.map.
  std::string cfg = folder.Write("map.cfg", "[dataset]\npath=maps\n");
  {
    InSequence order;
    EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(files));
    EXPECT_CALL(engine, XelFilesOpen(files, StrEq("data\\maps\\a.map"), 1));
    EXPECT_CALL(engine, XelFilesOpen(files, StrEq("data\\maps\\b.map"), 1));
    EXPECT_CALL(engine, XelReaderCreate(files)).WillOnce(Return(reader));
    EXPECT_CALL(engine, XelRoamCreate(files)).WillOnce(Return(roam));
    EXPECT_CALL(engine, XelCfgConfigRoamHandle(StrEq(cfg), roam, StrEq("roam"))).WillOnce(Return(1));
    EXPECT_CALL(engine, XelGeoCreate(reader, roam)).WillOnce(Return(geo));
    EXPECT_CALL(engine, XelCfgConfigGeoHandle(StrEq(cfg), geo)).WillOnce(Return(1));
  }
  // The center is declared after this, so its destructor at the end of the test makes these calls.
  ExpectRelease(kNone);
  CDORVCenter center;
  EXPECT_EQ(center.Create(cfg.c_str(), "roam", "data", "a.map,b.map"), 1);
}

TEST_F(CenterTest, TheFirstFailingStepEndsTheChainAndKeepsWhatWasMade) {
  // A failing configuration step leaves the same flags as the creation step before it, because the
  // object just made is destroyed at once: kRoamConfig, like kRoamCreate, keeps file set and
  // reader.
  struct Case {
    Step failing;
    bool files, reader, roam, geo;  // what the center holds afterwards
  } cases[] = {
      {kFilesCreate, false, false, false, false}, {kFilesConfig, false, false, false, false},
      {kReaderCreate, true, false, false, false}, {kRoamCreate, true, true, false, false},
      {kRoamConfig, true, true, false, false},    {kGeoCreate, true, true, true, false},
      {kGeoConfig, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // A new center for each pass, destroyed at the end of the loop body, after its release
    // expectations are set.
    CDORVCenter center;
    ExpectChain(c.failing);
    EXPECT_EQ(center.Create("map.cfg", "roam", "data", nullptr), 0);
    EXPECT_TRUE(Holds(center, c.files, c.reader, c.roam, c.geo));
    ::testing::Mock::VerifyAndClearExpectations(&engine);
    ExpectRelease(c.failing);  // by the destructor
  }
}

TEST_F(CenterTest, NullConfigurationFileMakesNoEngineCall) {
  CDORVCenter center;
  // Refused on both ways to load the file set, without a file list and with one.
  EXPECT_EQ(center.Create(nullptr, "roam", "data", nullptr), 0);
  EXPECT_EQ(center.Create(nullptr, "roam", "data", "a.map"), 0);
}

TEST_F(CenterTest, CreateAgainReleasesTheOldObjectsInDependencyOrderFirst) {
  CDORVCenter center;
  ExpectChain(kNone);
  ASSERT_EQ(center.Create("map.cfg", "roam", "data", nullptr), 1);
  ::testing::Mock::VerifyAndClearExpectations(&engine);

  XEL_FILES oldFiles = files;
  XEL_READER oldReader = reader;
  XEL_ROAM oldRoam = roam;
  XEL_GEOCODE oldGeo = geo;
  // A different handle for the second file set, so that the release of the old one and the
  // creation of the new one can be told apart.
  files = MockEngine::NewHandle<XEL_FILES>();
  {
    InSequence order;
    EXPECT_CALL(engine, XelGeoDestroy(oldGeo));
    EXPECT_CALL(engine, XelRoamDestroy(oldRoam));
    EXPECT_CALL(engine, XelReaderDestroy(oldReader));
    EXPECT_CALL(engine, XelFilesDestroy(oldFiles));
    EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(files));
    EXPECT_CALL(engine, XelCfgConfigFilesHandle(_, files, _)).WillOnce(Return(0));
    // Stopping at the reader shows that the old reader, area object and geocoder were dropped, not
    // merely replaced by later steps.
    EXPECT_CALL(engine, XelReaderCreate(files)).WillOnce(Return(nullptr));
  }
  EXPECT_EQ(center.Create("map.cfg", "roam", "data", nullptr), 0);
  // No object of the old data set is left on the released file set.
  EXPECT_TRUE(Holds(center, true, false, false, false));
  ::testing::Mock::VerifyAndClearExpectations(&engine);
  EXPECT_CALL(engine, XelFilesDestroy(files));
}

TEST_F(CenterTest, ACopyHoldsTheObjectsAttachedAndReleasesNothing) {
  CDORVCenter center;
  ExpectChain(kNone);
  ASSERT_EQ(center.Create("map.cfg", "roam", "data", nullptr), 1);
  {
    // Both ways of copying are covered. The two copies end with this block, before the release
    // expectations are set.
    CDORVCenter copy(center);
    CDORVCenter assigned;
    assigned = center;
    EXPECT_EQ(static_cast<XEL_GEOCODE>(copy.GetGeocoder()), geo);
    EXPECT_EQ(static_cast<XEL_FILES>(assigned.GetMapFile()), files);
    EXPECT_EQ(copy.Destroy(), 1);
  }
  ::testing::Mock::VerifyAndClearExpectations(&engine);
  ExpectRelease(kNone);  // only by the original
}

// Runs in a separate process, since the destruction of process-wide centers at unload cannot be
// observed from inside the test program.
TEST(CDORVCenterUnloadTest, CentersAreDestroyedAtUnloadInReverseOrderOfFirstRequest) {
  // Each center makes files, reader, roam and geocoder, numbered in creation order.
  const std::string first =
      "create files 1\ncreate reader 2\ncreate roam 3\ncreate geocoder 4\n";
  // The numbers run on from the first center's four objects, whichever type is requested second.
  const std::string second =
      "create files 5\ncreate reader 6\ncreate roam 7\ncreate geocoder 8\n";
  const std::string releaseFirst =
      "destroy geocoder 4\ndestroy roam 3\ndestroy reader 2\ndestroy files 1\n";
  const std::string releaseSecond =
      "destroy geocoder 8\ndestroy roam 7\ndestroy reader 6\ndestroy files 5\n";
  // With types 1 and 0, center 1 gets objects 1 to 4 and center 0 gets 5 to 8; unload then
  // releases 8 to 5 before 4 to 1.
  struct Case {
    std::vector<std::string> types;  // in request order
    std::string log;
  } cases[] = {
      {{"1", "0"}, "request 1\n" + first + "request 0\n" + second + "unload\n" + releaseSecond + releaseFirst + "unloaded\n"},
      {{"0", "1"}, "request 0\n" + first + "request 1\n" + second + "unload\n" + releaseSecond + releaseFirst + "unloaded\n"},
      // 7 and 1 name the same center: opening it again releases its old data set first.
      {{"7", "1"}, "request 7\n" + first + "request 1\n" + releaseFirst + second + "unload\n" + releaseSecond + "unloaded\n"},
      {{}, "unload\nunloaded\n"},  // a center never requested is never destroyed
  };
  TempFolder folder;
  for (const Case& c : cases) {
    std::string log = folder.Path("unload.log");
    std::vector<std::string> args{log, QX_UNLOAD_DRIVER};
    args.insert(args.end(), c.types.begin(), c.types.end());
    // A failed run ends the whole test, since its log would say nothing about the release order.
    ASSERT_EQ(RunProgram(QX_UNLOAD_HELPER, args), 0) << testing::PrintToString(c.types);
    EXPECT_EQ(TempFolder::Read(log), c.log) << testing::PrintToString(c.types);
  }
}
