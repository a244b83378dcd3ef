// Map files that the engine must refuse: each fails with its own negative result, and the
// files already open go on working.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "MapData/CDORVCenter.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Geocode.h"
#include "MapData/XEL_Image.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"
#include "XelImageHost.h"

namespace {

namespace fs = std::filesystem;

// Results of XelFilesOpen for files it refuses (docs/host-engine.md, "XEL_Files").
constexpr int kCannotOpen = -2;
constexpr int kNotMapFile = -3;
constexpr int kUnknownVersion = -4;
constexpr int kCorrupt = -5;

// Offsets in an SQLite database header of its two user fields.
constexpr std::size_t kUserVersionOffset = 60;
constexpr std::size_t kApplicationIdOffset = 68;

std::string MapPath(const char* name) {
  const char* dir = std::getenv("QX_TEST_MAPS");
  return std::string(dir != nullptr ? dir : "") + "/" + name;
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PutBigEndian(std::vector<char>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

int CountFeatures(Velmor::CMapReader& reader) {
  char name[256], category[256], ref[256];
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  int count = 0;
  reader.Reset();
  while (reader.NextFeature(name, category, ref, id, points) > 0) ++count;
  return count;
}

class HostCorruptMap : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qx-corrupt-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    good_ = ReadAll(MapPath("west-oakland.qxm"));
    ASSERT_GT(good_.size(), 4096u);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::vector<char> good_;
};

TEST_F(HostCorruptMap, RefusedFilesFailCleanlyAndLeaveTheSetWorking) {
  struct Case {
    const char* what;
    int expected;
    std::vector<char> (*make)(std::vector<char>);
  };
  const Case cases[] = {
      {"missing file", kCannotOpen, nullptr},
      {"truncated copy", kCorrupt,
       [](std::vector<char> b) { b.resize(b.size() / 2); return b; }},
      {"random bytes", kNotMapFile,
       [](std::vector<char> b) {
         std::mt19937 random(7);
         for (char& c : b) c = static_cast<char>(random());
         return b;
       }},
      {"empty file", kNotMapFile, [](std::vector<char>) { return std::vector<char>(); }},
      {"plain SQLite database", kNotMapFile,
       [](std::vector<char> b) { PutBigEndian(b, kApplicationIdOffset, 0); return b; }},
      {"unknown format version", kUnknownVersion,
       [](std::vector<char> b) { PutBigEndian(b, kUserVersionOffset, 99); return b; }},
  };

  Velmor::CMapFiles files;
  ASSERT_EQ(files.Create(), 1);
  const int good = files.OpenFile(MapPath("west-oakland.qxm").c_str(), 1);
  ASSERT_GT(good, 0);
  Velmor::CMapReader reader;
  ASSERT_EQ(reader.Create(files), 1);
  const int features = CountFeatures(reader);
  ASSERT_GT(features, 0);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path bad = dir_ / "bad.qxm";
    fs::remove(bad);
    if (c.make != nullptr) WriteAll(bad, c.make(good_));
    EXPECT_EQ(files.OpenFile(bad.c_str(), 1), c.expected);
    EXPECT_EQ(CountFeatures(reader), features);
  }
  // The set still takes good files after every refusal.
  EXPECT_GT(files.OpenFile(MapPath("west-oakland.qxm").c_str(), 1), good);
  EXPECT_EQ(CountFeatures(reader), 2 * features);
}

// A file whose schema is not the format's is refused on opening, before anything of it
// runs: views in place of tables (which could compute anything on every query), triggers,
// generated columns, tables of other columns or declarations.
TEST_F(HostCorruptMap, SchemaOtherThanTheFormatsIsRefusedBeforeItRuns) {
  const char* const kHang =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT ";
  const struct Case {
    const char* what;
    std::string edit;
  } cases[] = {
      {"meta as an endless view",
       std::string("DROP TABLE meta; CREATE VIEW meta(key, value) AS ") + kHang +
           "'name', x FROM c;"},
      {"feature as a view",
       "ALTER TABLE feature RENAME TO f2; CREATE VIEW feature AS SELECT * FROM f2;"},
      {"attribute as a view of huge blobs",
       "DROP TABLE attribute; CREATE VIEW attribute(feature, seq, first, name, value) AS "
       "SELECT id, 0, '', '', randomblob(900000000) FROM feature;"},
      {"trigger", "CREATE TRIGGER t AFTER DELETE ON meta BEGIN SELECT 1; END;"},
      {"generated column",
       "ALTER TABLE feature ADD COLUMN big BLOB GENERATED ALWAYS AS (zeroblob(900000000));"},
      {"missing column", "ALTER TABLE area DROP COLUMN osm_id;"},
      {"extra table", "CREATE TABLE extra(x);"},
      {"virtual table of another module",
       "DROP TABLE feature_box; CREATE VIRTUAL TABLE feature_box USING "
       "rtree(id, min_lon, max_lon, min_lat, max_lat);"},
  };
  Velmor::CMapFiles files;
  ASSERT_EQ(files.Create(), 1);
  ASSERT_GT(files.OpenFile(MapPath("west-oakland.qxm").c_str(), 1), 0);
  Velmor::CMapReader reader;
  ASSERT_EQ(reader.Create(files), 1);
  const int features = CountFeatures(reader);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path bad = dir_ / "schema.qxm";
    WriteAll(bad, good_);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(bad.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, c.edit.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    EXPECT_EQ(files.OpenFile(bad.c_str(), 1), kCorrupt);
    EXPECT_EQ(CountFeatures(reader), features);
  }
}

// A map file cut short while it is open, with a large second buffer share, and put back:
// walking, drawing and searching on the cut file give what they can or nothing, never a
// signal (as a memory-mapped file would), and the file answers again once it is whole.
TEST_F(HostCorruptMap, FileCutShortWhileOpenGivesErrorsNotASignal) {
  const fs::path path = dir_ / "cut.qxm";
  WriteAll(path, good_);
  XEL_FILES files = XelFilesCreate();
  XelFilesSetBufferSize(files, 1024, 65536);
  ASSERT_GT(XelFilesOpen(files, path.c_str(), 1), 0);
  XEL_READER reader = XelReaderCreate(files);
  XEL_ROAM roam = XelRoamCreate(files);
  XEL_GEOCODE geo = XelGeoCreate(reader, roam);
  XEL_IMAGE image = XelImageCreate(reader, 32, 0);
  const std::string cfg = std::string(std::getenv("QX_SOURCE_DIR")) + "/data/sample/map.cfg";
  ASSERT_EQ(XelCfgConfigImageHandle(cfg.c_str(), image, "day"), 1);
  ASSERT_EQ(XelImageSetSize(image, 400, 300), 1);
  XelImageCenterMap(image);
  auto use = [&] {
    XelImageDrawMap(image, 0);
    char name[256];
    tagLonLat at{};
    _XEL_FEATURE_ID id{};
    int listed = 0;
    if (XelGeoStartListObject(geo, 0, nullptr, XelRoamRootAda(roam), nullptr) >= 0) {
      while (listed < 100000 && XelGeoNextListObject(geo, name, 256, at, id) == 1) ++listed;
    }
    char category[256], ref[256];
    tagLonLat* points = nullptr;
    int walked = 0;
    XelReaderReset(reader, nullptr, 0 /* every feature */);
    while (walked < 100000 && XelReaderNextFeature(reader, name, category, ref, id, points) > 0) ++walked;
    return walked;
  };
  const int whole = use();
  ASSERT_GT(whole, 0);
  for (std::size_t keep : {good_.size() / 2, good_.size() / 8, std::size_t{0}}) {
    SCOPED_TRACE(keep);
    fs::resize_file(path, keep);
    EXPECT_LE(use(), whole);
    WriteAll(path, good_);
    // A file emptied to nothing was an empty database for a moment: the engine then
    // forgets its tables, and answers nothing until the file is opened again.
    if (keep > 0) EXPECT_EQ(use(), whole);
    else EXPECT_LE(use(), whole);
  }
  XelImageDestroy(image);
  XelGeoDestroy(geo);
  XelRoamDestroy(roam);
  XelReaderDestroy(reader);
  XelFilesDestroy(files);
}

// A map file whose pages are damaged behind an intact header may open; whatever the
// engine then reads of it, every answer stays within its bounds and nothing breaks.
TEST_F(HostCorruptMap, DamagedPagesNeverBreakTheReaderOrTheAreas) {
  const std::string nested = MapPath("roam-nested.qxm");
  for (unsigned seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    std::vector<char> bytes = ReadAll(seed % 2 ? MapPath("west-oakland.qxm") : nested);
    std::mt19937 random(seed);
    // Leave the first page (the header and the schema) and damage a run of bytes in
    // three pages after it.
    constexpr std::size_t kPage = 4096;
    const std::size_t pages = bytes.size() / kPage;
    for (int hit = 0; hit < 3; ++hit) {
      std::size_t start = (1 + random() % (pages - 1)) * kPage + random() % (kPage - 64);
      for (std::size_t i = 0; i < 48; ++i) bytes[start + i] = static_cast<char>(random());
    }
    fs::path bad = dir_ / "damaged.qxm";
    WriteAll(bad, bytes);

    Velmor::CMapFiles files;
    ASSERT_EQ(files.Create(), 1);
    const int number = files.OpenFile(bad.c_str(), 1);
    if (number < 0) {
      EXPECT_TRUE(number == kCorrupt || number == kNotMapFile) << number;
      continue;
    }
    Velmor::CMapReader reader;
    ASSERT_EQ(reader.Create(files), 1);
    char name[256], category[256], ref[256], first[6], key[21], value[301];
    _XEL_FEATURE_ID id{}, near[4];
    tagLonLat* points = nullptr;
    reader.Reset();
    int n;
    while ((n = reader.NextFeature(name, category, ref, id, points)) > 0) {
      ASSERT_NE(points, nullptr);
      EXPECT_LT(std::strlen(name), 256u);
      while (reader.NextAttr(first, key, value) != 0) EXPECT_LT(std::strlen(value), 301u);
      EXPECT_GE(reader.FeatureNearest(points[0], 50.0, near, 4), 0);
    }
    reader.ScanAllIDs();
    while (reader.NextID(id) != 0) reader.FeaturePoints(id, points);

    Velmor::CRoam roam;
    ASSERT_EQ(roam.Create(files), 1);
    unsigned long codes[8];
    unsigned short left = 0;
    const unsigned long root = roam.RootAda();
    const int children = roam.ChildrenAda(root, codes, 8, left);
    for (int i = 0; i < children && i < 8; ++i) {
      if (roam.RetrieveAdaRgn(codes[i]) > 0) {
        while (roam.NextAdaRgn(points) > 0) {
        }
      }
      roam.ChildAda(codes[i], tagLonLat{10.15, 50.10});
    }
    roam.RightAda(tagLonLat{10.15, 50.10}, tagLonLat{10.3, 50.3});
  }
}

// A map file that is a sound database but holds values no compiler writes: feature ids
// beyond 32 bits, latitudes beyond the poles, corners the wrong way round, an area that is
// its own parent. Identifiers still name their features, positions stay on the globe and
// every search ends.
TEST_F(HostCorruptMap, HostileValuesInASoundFileStayInRange) {
  fs::path bad = dir_ / "hostile.qxm";
  WriteAll(bad, ReadAll(MapPath("roam-nested.qxm")));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(bad.c_str(), &db), SQLITE_OK);
  const char* edits =
      "UPDATE feature SET id = id + 4294967296 WHERE id = (SELECT min(id) FROM feature);"
      "UPDATE feature_box SET id = id + 4294967296 WHERE id = (SELECT min(id) FROM feature_box);"
      "UPDATE area SET parent = code, min_lat = 1500000000, max_lat = -1500000000, "
      "  label_lat = 1700000000 WHERE code = 1;"
      "UPDATE area SET min_lon = 1000000000, max_lon = -1000000000, label_lat = -2000000000 "
      "  WHERE code = (SELECT max(code) FROM area);"
      "UPDATE meta SET value = '-1000000000' WHERE key = 'min_lat';";
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, edits, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);

  Velmor::CMapFiles files;
  ASSERT_EQ(files.Create(), 1);
  ASSERT_GT(files.OpenFile(bad.c_str(), 1), 0);
  auto onGlobe = [](const tagLonLat& p) { return std::fabs(p.lon) <= 180 && std::fabs(p.lat) <= 90; };
  tagLonLat sw{}, ne{};
  ASSERT_EQ(files.GetBound(sw, ne), 1);
  EXPECT_TRUE(onGlobe(sw) && onGlobe(ne));

  Velmor::CMapReader reader;
  ASSERT_EQ(reader.Create(files), 1);
  char name[256], category[256], ref[256];
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  int walked = 0;
  reader.Reset();
  for (int n; (n = reader.NextFeature(name, category, ref, id, points)) > 0; ++walked) {
    tagLonLat* again = nullptr;
    EXPECT_EQ(reader.FeaturePoints(id, again), n) << "feature " << id.words[1];
  }
  EXPECT_GT(walked, 0);
  reader.ScanAllIDs();
  while (reader.NextID(id) != 0) EXPECT_GT(reader.FeaturePoints(id, points), 0);

  Velmor::CRoam roam;
  ASSERT_EQ(roam.Create(files), 1);
  std::vector<unsigned long> areas{roam.RootAda()};
  unsigned long codes[16];
  unsigned short left = 0;
  int children = roam.ChildrenAda(areas[0], codes, 16, left);
  for (int i = 0; i < children; ++i) areas.push_back(codes[i]);
  for (unsigned long area : areas) {
    SCOPED_TRACE(area);
    ASSERT_EQ(roam.GetAdaBound(area, sw, ne), 1);
    EXPECT_TRUE(onGlobe(sw) && onGlobe(ne));
    EXPECT_TRUE(sw.lon <= ne.lon && sw.lat <= ne.lat);
    unsigned long level = 0;
    tagLonLat label{};
    ASSERT_EQ(roam.GetAdaAttr(area, level, label, name), 1);
    EXPECT_TRUE(onGlobe(label));
  }
  roam.Bound(sw, ne);
  EXPECT_TRUE(onGlobe(sw) && onGlobe(ne) && sw.lat <= ne.lat);

  // The listing of the root's objects follows the areas inside it; the cycle ends it.
  XEL_GEOCODE geo = XelGeoCreate(reader, roam);
  ASSERT_NE(geo, nullptr);
  ASSERT_GE(XelGeoStartListObject(geo, 0, nullptr, roam.RootAda(), nullptr), 0);
  int listed = 0;
  while (listed < 1000 && XelGeoNextListObject(geo, name, 256, sw, id) == 1) ++listed;
  EXPECT_LT(listed, 1000);
  XelGeoDestroy(geo);
}

// Features of a damaged file with priorities beyond 0 to 127 draw and are labelled as the
// highest priority does: the labels' order comes out as for a sound file.
TEST_F(HostCorruptMap, PrioritiesBeyondTheirRangeDrawAsTheHighest) {
  auto labelsWith = [this](const char* file, const char* priority) {
    fs::path path = dir_ / file;
    WriteAll(path, good_);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string edit = std::string("UPDATE feature SET priority = ") + priority +
                             " WHERE id % 2 = 0 AND name <> ''; "
                             "UPDATE feature SET priority = 126 WHERE id % 2 = 1 AND name <> '';";
    EXPECT_EQ(sqlite3_exec(db, edit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    XEL_FILES files = XelFilesCreate();
    EXPECT_GT(XelFilesOpen(files, path.c_str(), 1), 0);
    XEL_READER reader = XelReaderCreate(files);
    XEL_IMAGE image = XelImageCreate(reader, 32, 0);
    const std::string cfg = std::string(std::getenv("QX_SOURCE_DIR")) + "/data/sample/map.cfg";
    EXPECT_EQ(XelCfgConfigImageHandle(cfg.c_str(), image, "day"), 1);
    EXPECT_EQ(XelImageSetSize(image, 400, 300), 1);
    EXPECT_EQ(XelImageSetCenter(image, -122.3005, 37.8080), 1);
    XelImageSetScale(image, 2.0);
    XelImageDrawMap(image, 0);
    std::vector<RECT> boxes(512);
    const int n = XelHostImageLabelBoxes(image, boxes.data(), nullptr, static_cast<int>(boxes.size()));
    boxes.resize(static_cast<std::size_t>(std::max(0, std::min(n, 512))));
    XelImageDestroy(image);
    XelReaderDestroy(reader);
    XelFilesDestroy(files);
    std::vector<long> out;
    for (const RECT& b : boxes) out.insert(out.end(), {b.left, b.top, b.right, b.bottom});
    return out;
  };
  const std::vector<long> sound = labelsWith("sound.qxm", "127");
  ASSERT_GT(sound.size(), 4u * 3);
  EXPECT_EQ(labelsWith("highest.qxm", "2147483647"), sound);
  EXPECT_EQ(labelsWith("beyond.qxm", "1099511627776"), sound);
}

// An attribute name at its limit of 20 bytes that a reversed identifier turns from
// "forward" to "backward" is cut before the character that no longer fits whole.
TEST_F(HostCorruptMap, TurnedAttributeNameIsCutAtACharacter) {
  fs::path path = dir_ / "turned.qxm";
  WriteAll(path, good_);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO attribute(feature, seq, first, name, value) "
                               "SELECT id, 1000, 'ts.>', ?1, 'x' FROM feature WHERE kind = 2 "
                               "ORDER BY id LIMIT 1 RETURNING feature",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  const std::string name = "forward:\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // 20 bytes
  ASSERT_EQ(name.size(), 20u);
  sqlite3_bind_text(stmt, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  const auto feature = static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  XEL_FILES files = XelFilesCreate();
  const int file = XelFilesOpen(files, path.c_str(), 1);
  ASSERT_GT(file, 0);
  XEL_READER reader = XelReaderCreate(files);
  _XEL_FEATURE_ID id{{static_cast<std::uint32_t>(file), feature, 0, 0}};
  XelReaderReverseFeature(reader, id);
  char first[6], turned[21], value[301];
  ASSERT_EQ(XelFeatureOneAttr(reader, id, 1000, first, turned, value), 1);
  EXPECT_STREQ(first, "ts.<");
  EXPECT_STREQ(turned, "backward:\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  XelReaderDestroy(reader);
  XelFilesDestroy(files);
}

}  // namespace
