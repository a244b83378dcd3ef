// The host engine's file set through the library: opening a data set both ways, the
// bounds in both coordinate forms, opening and closing single files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "MapData/CDORVCenter.h"
#include "MapFile.h"

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}
std::string MapsDir() { return Env("QX_TEST_MAPS"); }
std::string Cfg(const char* name) { return Env("QX_SOURCE_DIR") + "/tests/data/cfg/" + name; }

// West Oakland's data bounds as the compiler wrote them, 1e-7 degrees.
constexpr std::int32_t kOaklandMinLon = -1223143312, kOaklandMinLat = 378040142;
constexpr std::int32_t kOaklandMaxLon = -1222907840, kOaklandMaxLat = 378175832;

void ExpectOaklandBounds(Velmor::CMapFiles& files) {
  tagLonLat sw{}, ne{};
  ASSERT_EQ(files.GetBound(sw, ne), 1);
  EXPECT_NEAR(sw.lon, kOaklandMinLon / 1e7, 1e-9);
  EXPECT_NEAR(sw.lat, kOaklandMinLat / 1e7, 1e-9);
  EXPECT_NEAR(ne.lon, kOaklandMaxLon / 1e7, 1e-9);
  EXPECT_NEAR(ne.lat, kOaklandMaxLat / 1e7, 1e-9);
}

TEST(HostMapFiles, CenterWithFileListOpensEveryListedMap) {
  Velmor::CDORVCenter center;
  ASSERT_EQ(center.Create(Cfg("data-dataset.cfg").c_str(), "day", MapsDir().c_str(),
                          " west-oakland.qxm , roam-nested.qxm"),
            1);
  _Bin_LonLat sw{}, ne{};
  ASSERT_EQ(center.GetMapFile().GetBound(sw, ne), 1);
  // The union of both files: Oakland lies west and south of the fixture's Testland.
  EXPECT_EQ(sw.lon, kOaklandMinLon);
  EXPECT_EQ(sw.lat, kOaklandMinLat);
  EXPECT_EQ(ne.lon, 104000000);
  EXPECT_EQ(ne.lat, 504000000);
}

TEST(HostMapFiles, CenterWithoutFileListLetsTheEngineReadItsSection) {
  Velmor::CDORVCenter center;
  ASSERT_EQ(center.Create(Cfg("data-files.cfg").c_str(), "night", MapsDir().c_str(), nullptr), 1);
  tagLonLat sw{}, ne{};
  ASSERT_EQ(center.GetMapFile().GetBound(sw, ne), 1);
  EXPECT_NEAR(sw.lon, kOaklandMinLon / 1e7, 1e-9);
  EXPECT_NEAR(ne.lat, 50.4, 1e-9);
}

// Configurations that the engine refuses: the file set is released and Create fails.
TEST(HostMapFiles, EngineConfigurationFailsOnBadSections) {
  struct Case {
    const char* what;
    const char* text;  // null: no configuration file at all
  };
  const Case cases[] = {
      {"no configuration file", nullptr},
      {"no section [files]", "[dataset]\nbuffer=1,2\n"},
      {"no map named", "[files]\nbuffer=1024,0\n"},
      {"a listed map is missing", "[files]\nmaps=west-oakland.qxm,nowhere.qxm\n"},
  };
  fs::path dir = fs::temp_directory_path() / ("qx-files-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path cfg = dir / "engine.cfg";
    fs::remove(cfg);
    if (c.text != nullptr) std::ofstream(cfg) << c.text;
    Velmor::CMapFiles files;
    EXPECT_EQ(files.Create(cfg.c_str(), MapsDir().c_str()), 0);
    EXPECT_EQ(static_cast<XEL_FILES>(files), nullptr);
  }
  fs::remove_all(dir);
}

TEST(HostMapFiles, OpenAndCloseFilesByTheirNumbers) {
  Velmor::CMapFiles files;
  ASSERT_EQ(files.Create(), 1);
  tagLonLat sw{1, 2}, ne{3, 4};
  EXPECT_EQ(files.GetBound(sw, ne), 0);  // nothing open: outputs untouched
  EXPECT_EQ(sw.lon, 1);

  // The library joins paths with backslashes; the engine takes both separators.
  std::string nested = MapsDir() + "\\roam-nested.qxm";
  const int first = files.OpenFile(nested.c_str(), 1);
  const int second = files.OpenFile((MapsDir() + "/west-oakland.qxm").c_str(), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);

  files.CloseFile(first);
  ExpectOaklandBounds(files);
  // A closed file's number is not given again at once, so old identifiers stay dead.
  EXPECT_EQ(files.OpenFile(nested.c_str(), 1), 3);
  files.CloseFile(99);  // no such file: nothing happens
  files.CloseAll();
  EXPECT_EQ(files.GetBound(sw, ne), 0);
}

// Closing a file under a reader that is walking it ends the walk; the reader goes on with
// the files left, and the closed file's identifiers name nothing.
TEST(HostMapFiles, ClosingAFileEndsTheWalkOnIt) {
  Velmor::CMapFiles files;
  ASSERT_EQ(files.Create(), 1);
  const int oakland = files.OpenFile((MapsDir() + "/west-oakland.qxm").c_str(), 1);
  ASSERT_GT(files.OpenFile((MapsDir() + "/roam-nested.qxm").c_str(), 1), 0);
  Velmor::CMapReader reader;
  ASSERT_EQ(reader.Create(files), 1);

  char name[256], category[256], ref[256];
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  reader.Reset();
  ASSERT_GT(reader.NextFeature(name, category, ref, id, points), 0);
  const _XEL_FEATURE_ID closed = id;
  files.CloseFile(oakland);
  EXPECT_EQ(reader.NextFeature(name, category, ref, id, points), 0);
  EXPECT_EQ(reader.FeaturePoints(closed, points), 0);

  int left = 0;
  reader.Reset();
  while (reader.NextFeature(name, category, ref, id, points) > 0) ++left;
  EXPECT_EQ(left, 4);  // the fixture's four boundaries
}

TEST(HostMapFile, PageCacheFollowsEachBufferSizeAndZeroGoesBackToTheDefault) {
  QxHost::MapFile file;
  std::string error;
  ASSERT_EQ(file.Open(MapsDir() + "/village.qxm", 1, 0, 0, error), 0) << error;
  struct Case {
    int cacheKiB, mappedKiB;
    long long pragma;  // PRAGMA cache_size: negative, in KiB
  };
  const Case cases[] = {{0, 0, -2000}, {512, 0, -512}, {0, 0, -2000}, {256, 1024, -1280},
                        {-5, 0, -2000}, {0, 300, -2300}, {0, 0, -2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cacheKiB) + "," + std::to_string(c.mappedKiB));
    file.SetBufferSize(c.cacheKiB, c.mappedKiB);
    EXPECT_EQ(file.Db().QueryInt("PRAGMA cache_size", 0), c.pragma);
  }
}

}  // namespace
