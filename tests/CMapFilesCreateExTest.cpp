// Loading a data set with CMapFiles::CreateEx: the engine calls it makes for real
// configuration files, data directories and file lists, in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationFaults.h"
#include "EngineFixture.h"
#include "MapData/CMapFiles.h"
#include "TempFolder.h"

using ::testing::_;
using ::testing::AnyNumber;
using ::testing::Return;
using ::testing::StrEq;
using Velmor::CMapFiles;

namespace {

// Gives the tests ExpectLoading, which lays down the engine calls before CreateEx runs.
// Expectations made while `order` lives stay tied to one sequence after it goes out of scope, so
// the order still holds when the calls come later.
class CreateExTest : public EngineFixture {
 protected:
  // Expects the whole call sequence of one CreateEx on a fresh wrapper: the file set,
  // the buffer sizes when given, one open per path in order, and the release at the end.
  void ExpectLoading(const std::vector<int>* sizes, const std::vector<std::string>& paths) {
    ::testing::InSequence order;
    EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(kFiles));
    // Reads two elements, so a non-null sizes must hold both; a configuration with one number,
    // such as buffer=8, is listed as {8, 0}.
    if (sizes != nullptr) EXPECT_CALL(engine, XelFilesSetBufferSize(kFiles, (*sizes)[0], (*sizes)[1]));
    for (const std::string& path : paths) {
      // StrEq compares the text, as the path is put together inside CreateEx at an address the
      // test cannot know.
      EXPECT_CALL(engine, XelFilesOpen(kFiles, StrEq(path), 1)).WillOnce(Return(0));
    }
    // The release closes the sequence, so it may not come before the last open. With no paths it
    // follows the creation or the buffer call directly.
    EXPECT_CALL(engine, XelFilesDestroy(kFiles));
  }

  const XEL_FILES kFiles = MockEngine::NewHandle<XEL_FILES>();
  TempFolder folder;
};

}  // namespace

// A path is the trimmed directory, the trimmed path value and the trimmed item, with a backslash
// put in where the part before does not end in a slash or backslash: "D", "maps" and "a" give
// D\maps\a. A null directory adds nothing, while an empty one still adds its separator, so "a"
// becomes \a. An empty item yields the bare base, and a null list opens nothing.
TEST_F(CreateExTest, JoinsDataDirectoryPathAndItems) {
  // The keys stand under a section other than dataset, so neither may have an effect.
  const std::string noSection = "[other]\npath=ignored\nbuffer=1,2\n";
  struct Case {
    const char* name;
    std::string config;
    const char* dataDir;
    const char* list;
    std::vector<int> sizes;  // empty: no buffer call
    std::vector<std::string> paths;
  } cases[] = {
      {"no section", noSection, "data", "a.map,b.map,c.map", {}, {"data\\a.map", "data\\b.map", "data\\c.map"}},
      {"items whole", noSection, "d", "ab,x,cdef", {}, {"d\\ab", "d\\x", "d\\cdef"}},
      {"one size", "[dataset]\nbuffer=8\n", "d", "a", {8, 0}, {"d\\a"}},
      {"two sizes", "[dataset]\nbuffer = 8, 16\n", "d", "a", {8, 16}, {"d\\a"}},
      {"bad size", "[dataset]\nbuffer=x,7\n", "d", "a", {0, 7}, {"d\\a"}},
      {"trimmed dir", noSection, " \tdata\r\n", "a", {}, {"data\\a"}},
      {"slash dir", noSection, "data/", "a", {}, {"data/a"}},
      {"backslash dir", noSection, "data\\", "a", {}, {"data\\a"}},
      {"empty dir", noSection, "", "a", {}, {"\\a"}},
      {"blank dir", noSection, "  \t", "a", {}, {"\\a"}},
      {"path", "[dataset]\npath=maps\n", "D", "a", {}, {"D\\maps\\a"}},
      {"path with slash", "[dataset]\npath= sub/ \n", "D", "a", {}, {"D\\sub/a"}},
      {"absolute path", "[dataset]\npath=C:\\x\n", "D", "a", {}, {"D\\C:\\x\\a"}},
      {"path, no dir", "[dataset]\npath=maps\n", nullptr, "a", {}, {"maps\\a"}},
      {"neither", noSection, nullptr, "a,b", {}, {"a", "b"}},
      {"empty items", noSection, "D", "a,,b,", {}, {"D\\a", "D\\", "D\\b", "D\\"}},
      {"empty list", noSection, "D", "", {}, {"D\\"}},
      {"trimmed items", noSection, "D", " a\r\n,\tb ", {}, {"D\\a", "D\\b"}},
      {"null list", "[dataset]\nbuffer=4,5\n", "D", nullptr, {4, 5}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string cfg = folder.Write("map.cfg", c.config);
    // ExpectLoading indexes whatever vector it gets, so an empty one has to become null here.
    ExpectLoading(c.sizes.empty() ? nullptr : &c.sizes, c.paths);
    CMapFiles files;
    EXPECT_EQ(files.CreateEx(cfg.c_str(), c.dataDir, c.list), 1);
    EXPECT_EQ(static_cast<XEL_FILES>(files), kFiles);
    // Releases inside the round, because the expectations are checked and cleared before the
    // wrapper's destructor runs.
    files.Destroy();
    ::testing::Mock::VerifyAndClearExpectations(&engine);
  }
}

TEST_F(CreateExTest, OpensEveryItemOfAListLongerThanAFieldList) {
  std::string list;
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) {
    std::string item = "file" + std::to_string(i) + ".map";
    list += (i == 0 ? "" : ",") + item;
    paths.push_back("data\\" + item);
  }
  // Ten names of 9 characters, ninety of 10 and 99 commas make 1089 characters.
  ASSERT_GT(list.size(), 512u);
  ExpectLoading(nullptr, paths);
  CMapFiles files;
  EXPECT_EQ(files.CreateEx(folder.Write("map.cfg", "").c_str(), "data", list.c_str()), 1);
}

// A path that is too long is skipped, the list goes on, and CreateEx still returns 1. Blanks are
// trimmed before the length counts. With the base at the limit, "d\" plus 257 characters plus a
// backslash is 260: item a would make 261 and is skipped, while the empty item after the comma
// adds nothing and is opened.
TEST_F(CreateExTest, PathsLongerThanThePlatformAllowsAreNotOpened) {
  const std::string dir(100, 'd');
  const std::string fits(260 - 101, 'f');  // directory, separator and item: 260 characters
  // One more character gives 100 + 1 + 160 = 261, just over the limit.
  const std::string tooLong = fits + "g";
  struct Case {
    const char* name;
    std::string config;
    std::string dataDir;
    std::string list;
    std::vector<std::string> paths;
  } cases[] = {
      {"item at the limit", "", dir, fits + "," + tooLong + ",x", {dir + "\\" + fits, dir + "\\x"}},
      {"long data dir", "", std::string(300, 'd'), "a,b", {}},
      {"long data dir with blanks", "", std::string(300, ' ') + "dir", "a", {"dir\\a"}},
      {"long path value", "[dataset]\npath=" + std::string(512, 'p') + "\n", "d", "a", {}},
      {"base at the limit", "[dataset]\npath=" + std::string(257, 'p') + "\n", "d", "a,", {"d\\" + std::string(257, 'p') + "\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string cfg = folder.Write("map.cfg", c.config);
    ExpectLoading(nullptr, c.paths);
    CMapFiles files;
    EXPECT_EQ(files.CreateEx(cfg.c_str(), c.dataDir.c_str(), c.list.c_str()), 1);
    files.Destroy();
    ::testing::Mock::VerifyAndClearExpectations(&engine);
  }
}

TEST_F(CreateExTest, SucceedsWhenTheEngineRefusesEveryFile) {
  ::testing::InSequence order;
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(kFiles));
  // Three calls, each refused, show that a failed open neither ends the loop nor changes the
  // result.
  EXPECT_CALL(engine, XelFilesOpen(kFiles, _, 1)).Times(3).WillRepeatedly(Return(-1));
  EXPECT_CALL(engine, XelFilesDestroy(kFiles));
  CMapFiles files;
  EXPECT_EQ(files.CreateEx(folder.Write("map.cfg", "[dataset]\n").c_str(), "d", "a,b,c"), 1);
}

TEST_F(CreateExTest, MissingConfigurationFileFailsAndKeepsTheEmptyFileSet) {
  const std::string missing = folder.Path("missing.cfg");
  for (const char* cfg : {missing.c_str(), static_cast<const char*>(nullptr)}) {
    ::testing::InSequence order;
    EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(kFiles));
    EXPECT_CALL(engine, XelFilesDestroy(kFiles));
    CMapFiles files;
    EXPECT_EQ(files.CreateEx(cfg, "d", "a"), 0);
    // The set is made before the configuration is read, so a failure there leaves it in the
    // wrapper, and the destructor releases it at the end of the round.
    EXPECT_EQ(static_cast<XEL_FILES>(files), kFiles);
  }
}

TEST_F(CreateExTest, FailsWithoutFurtherCallsWhenNoFileSetCanBeMade) {
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(nullptr));
  CMapFiles files;
  // The configuration asks for a buffer size, so going on after the failure would reach
  // XelFilesSetBufferSize with a null handle.
  EXPECT_EQ(files.CreateEx(folder.Write("map.cfg", "[dataset]\nbuffer=1\n").c_str(), "d", "a"), 0);
  EXPECT_EQ(static_cast<XEL_FILES>(files), nullptr);
}

TEST_F(CreateExTest, ReleasesTheFileSetItHeldBefore) {
  const XEL_FILES old = MockEngine::NewHandle<XEL_FILES>();
  ::testing::InSequence order;
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(old));
  // The old set has to go before the new one is made.
  EXPECT_CALL(engine, XelFilesDestroy(old));
  EXPECT_CALL(engine, XelFilesCreate()).WillOnce(Return(kFiles));
  EXPECT_CALL(engine, XelFilesOpen(kFiles, StrEq("d\\a"), 1));
  EXPECT_CALL(engine, XelFilesDestroy(kFiles));
  CMapFiles files;
  ASSERT_EQ(files.Create(), 1);
  EXPECT_EQ(files.CreateEx(folder.Write("map.cfg", "").c_str(), "d", "a"), 1);
}

TEST_F(CreateExTest, AllocationFailureInTheDocumentLeaksNothing) {
  // Written before the runs start, so the allocations made here are not among those that fail.
  std::string cfg = folder.Write("map.cfg", "[dataset]\nbuffer=8,16\npath=maps\n");
  // The block runs repeatedly and the failing allocation decides how far CreateEx gets, so no call
  // count can be fixed.
  EXPECT_CALL(engine, XelFilesCreate()).Times(AnyNumber());
  EXPECT_CALL(engine, XelFilesDestroy(_)).Times(AnyNumber());
  EXPECT_CALL(engine, XelFilesSetBufferSize(_, 8, 16)).Times(AnyNumber());
  EXPECT_CALL(engine, XelFilesOpen(_, _, 1)).Times(AnyNumber());
  int faults = RunWithEachAllocationFailing([&] {
    CMapFiles files;
    int result = files.CreateEx(cfg.c_str(), "d", "a");
    // Only a document that cannot be opened fails the call; a failed section or entry
    // loses its keys. The file set stays held either way and goes with the wrapper.
    if (!Velmor::AllocationFailed()) {
      EXPECT_EQ(result, 1);
    }
    EXPECT_NE(static_cast<XEL_FILES>(files), nullptr);
  });
  EXPECT_GE(faults, 4);  // path copy, line buffer, section, entries
}
