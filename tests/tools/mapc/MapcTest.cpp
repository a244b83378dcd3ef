// mapc as a program: bad inputs and bad usage fail with one line and the right status
// and leave no file behind, nor does an interrupted compile; hostile but readable inputs
// make sound map files; failed writes leave the previous output as it was; compiled files
// carry the format's identity and the data.
#include <fcntl.h>
#include <sqlite3.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Database.h"
#include "GeometryCodec.h"
#include "MapFileCheck.h"
#include "MapFormat.h"
#include "Statement.h"
#include "TempFolder.h"

extern char** environ;

namespace {

struct Result {
  int status = -1;
  std::string errors;
};

// Runs `program` with `args`, its standard error caught in a file of `folder`.
Result RunProgramIn(const char* program, const TempFolder& folder, const std::vector<std::string>& args) {
  std::string errorsPath = folder.Path("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  Result result;
  pid_t child = 0;
  if (posix_spawn(&child, program, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(errorsPath, std::ios::binary);
  result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::filesystem::remove(errorsPath);
  return result;
}

Result RunMapc(const TempFolder& folder, const std::vector<std::string>& args) {
  return RunProgramIn(QX_MAPC, folder, args);
}

// How a child runs: `fileSize` bytes or more, when not 0, is the largest file it may
// write (writes beyond fail with EFBIG, as on a full disk); `unprivileged` drops root's
// rights, which would let it write into a read-only folder.
struct Limits {
  rlim_t fileSize = 0;
  bool unprivileged = false;
};

// True when a user without rights of their own may run the program at `path`: it and
// every folder above it let others in.
bool OthersCanRun(const std::string& path) {
  std::filesystem::path at = std::filesystem::absolute(path);
  for (bool program = true;; program = false) {
    struct stat info;
    if (stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    if (program && (info.st_mode & S_IROTH) == 0) return false;
    if (at == at.root_path()) return true;
    at = at.parent_path();
  }
}

Result RunLimited(const std::string& program, const TempFolder& folder,
                  const std::vector<std::string>& args, const Limits& limits) {
  std::string errorsPath = folder.Path("stderr.txt");
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  Result result;
  pid_t child = fork();
  if (child == 0) {
    int fd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    if (limits.fileSize != 0) {
      struct rlimit limit = {limits.fileSize, limits.fileSize};
      if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (limits.unprivileged && geteuid() == 0) {
      const uid_t nobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  std::ifstream in(errorsPath, std::ios::binary);
  result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  std::filesystem::remove(errorsPath);
  return result;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the files in `folder` (the ones a test put there excepted).
std::vector<std::string> Leftovers(const TempFolder& folder, const std::vector<std::string>& inputs) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
    std::string name = entry.path().filename().string();
    bool input = false;
    for (const std::string& path : inputs) {
      input = input || std::filesystem::path(path).filename().string() == name;
    }
    if (!input) names.push_back(name);
  }
  return names;
}

std::string TestMap(const char* name) {
  const char* folder = std::getenv("QX_TEST_MAPS");
  return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

long long Count(QxHost::Database& db, const char* sql) { return db.QueryInt(sql, -1); }

TEST(MapcTest, BadInputFailsWithOneLineNamingItAndLeavesNoFile) {
  TempFolder folder;
  std::string bz2 = ReadFile(std::string(QX_OSM_DATA) + "/West-Oakland.osm.bz2");
  std::string xml = ReadFile(std::string(QX_OSM_DATA) + "/boundaries.osm");
  std::string pbf = ReadFile(std::string(QX_MAPC_DATA) + "/bad-utf8.osm.pbf");
  std::string gz = ReadFile(std::string(QX_MAPC_DATA) + "/relation-loops.osm.gz");
  ASSERT_GT(bz2.size(), 4000u);
  ASSERT_GT(xml.size(), 4000u);
  ASSERT_GT(pbf.size(), 200u);
  ASSERT_GT(gz.size(), 200u);
  auto fixture = [](const char* name) { return ReadFile(std::string(QX_MAPC_DATA) + "/" + name); };
  struct Case {
    const char* name;
    std::string bytes;  // not written when empty and the name says "missing"
  } cases[] = {
      {"missing.osm", ""},
      {"not-osm.osm", "this is plain text\n"},
      {"empty.osm", ""},
      {"html.osm", "<html><body/></html>\n"},
      {"truncated.osm.bz2", bz2.substr(0, bz2.size() / 2)},
      {"bz2-header.osm.bz2", bz2.substr(0, 10)},
      {"last-byte-cut.osm.bz2", bz2.substr(0, bz2.size() - 1)},
      {"truncated.osm.gz", gz.substr(0, gz.size() / 2)},
      {"no-length.osm.gz", gz.substr(0, gz.size() - 4)},
      {"truncated.osm.pbf", pbf.substr(0, pbf.size() / 2)},
      {"pbf-header.osm.pbf", pbf.substr(0, 10)},
      {"last-byte-cut.osm.pbf", pbf.substr(0, pbf.size() - 1)},
      {"malformed.osm", xml.substr(0, 3000)},
      {"malformed-tags.osm", fixture("malformed-tags.osm")},
      // The XML reader takes UTF-8 only: other bytes are not well-formed.
      {"latin1-as-utf8.osm", fixture("latin1-as-utf8.osm")},
      // The reader's limit: a text of more than 1024 bytes.
      {"too-long-name.osm", fixture("too-long-name.osm")},
      // Entities are refused, so none grows or reads a file.
      {"entities.osm", fixture("entities.osm")},
      {"unknown.format", "<osm version=\"0.6\"/>"},
  };
  std::vector<std::string> inputs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string input = folder.Path(c.name);
    inputs.push_back(input);
    if (std::string(c.name) != "missing.osm") folder.Write(c.name, c.bytes);
    Result result = RunMapc(folder, {"-o", folder.Path("out.qxm"), input});
    EXPECT_EQ(result.status, 1);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
    EXPECT_NE(result.errors.find(c.name), std::string::npos) << result.errors;
    EXPECT_EQ(Leftovers(folder, inputs), std::vector<std::string>{});
  }
}

TEST(MapcTest, HostileButReadableInputMakesASoundMapFile) {
  // Each file compiles, the result keeps every rule of the format and opens with the
  // engine (MapFileCheck), and the query shows what became of the faulty objects.
  struct Case {
    const char* file;
    const char* sql;
    long long expected;
  } cases[] = {
      // A street of no known node and one of a single node make nothing; a building
      // that lost nodes is closed over the rest, or with two nodes left becomes a point
      // that keeps its house number; a multipolygon of missing ways is left.
      {"missing-nodes.osm", "SELECT count(*) FROM feature", 3},
      {"missing-nodes.osm", "SELECT count(*) FROM feature AS f JOIN attribute AS a ON "
                            "a.feature = f.id WHERE f.osm_id = 3 AND f.kind = 1 AND "
                            "a.name = 'addr:housenumber' AND a.value = '3'", 1},
      {"missing-nodes.osm", "SELECT count(*) FROM feature WHERE osm_type = 2 AND osm_id = 4 "
                            "AND kind = 3", 1},
      {"closed-way-lost-end.osm", "SELECT count(*) FROM feature WHERE kind = 3", 2},
      {"closed-way-lost-end.osm", "SELECT count(*) FROM feature AS f JOIN attribute AS a ON "
                                  "a.feature = f.id WHERE f.osm_id = 3 AND f.kind = 1 AND "
                                  "a.name = 'addr:housenumber' AND a.value = '7'", 1},
      // Open, self-crossing and hole-outside multipolygons make no area; a member listed
      // twice and two outer rings that share an edge do; a bow-tie building is kept.
      {"multipolygons.osm", "SELECT count(*) FROM feature WHERE name IN ('Offener Wald', "
                            "'Schleifensee', 'Fernloch')", 0},
      {"multipolygons.osm", "SELECT count(*) FROM feature WHERE kind = 3 AND name IN "
                            "('Klarsee', 'Doppelsee', 'Kreuzwiese', 'Schleife')", 4},
      // Every tag of a relation is an attribute of its area, its type as well.
      {"multipolygons.osm", "SELECT count(*) FROM attribute AS a JOIN feature AS f ON "
                            "f.id = a.feature WHERE f.name = 'Klarsee' AND a.name = 'type' "
                            "AND a.value = 'multipolygon'", 1},
      // Relations that hold themselves or each other are read for their ways only;
      // boundaries without ways make no area.
      {"relation-loops.osm", "SELECT count(*) FROM feature WHERE osm_type = 3 AND name IN "
                             "('Selbstsee', 'Henne')", 2},
      {"relation-loops.osm", "SELECT group_concat(name) = 'relation-loops,Henne' FROM "
                             "(SELECT name FROM area ORDER BY code)", 1},
      {"relation-loops.osm.gz", "SELECT count(*) FROM area", 2},
      // Texts at the reader's limit are kept whole (the engine cuts them to its
      // buffers); a key beyond 20 bytes is dropped.
      {"long-names.osm", "SELECT length(CAST(name AS BLOB)) || ',' || length(CAST(ref AS BLOB)) "
                         "= '1024,1024' FROM feature WHERE kind = 2", 1},
      {"long-names.osm", "SELECT count(*) FROM area WHERE length(CAST(name AS BLOB)) = 1024", 1},
      {"long-names.osm", "SELECT count(*) FROM attribute WHERE value = 'x'", 0},
      // Binary and line formats carry any bytes: what is not UTF-8 becomes U+FFFD.
      {"bad-utf8.opl", "SELECT count(*) FROM feature WHERE name = 'Caf\xEF\xBF\xBD M\xEF\xBF\xBDller'", 1},
      {"bad-utf8.osm.pbf", "SELECT count(*) FROM feature WHERE name = 'Caf\xEF\xBF\xBD M\xEF\xBF\xBDller'", 1},
      {"bad-utf8.osm.pbf", "SELECT count(*) FROM attribute WHERE value = "
                           "'\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD' AND name IN ('note', 'cuisine')", 2},
      {"bad-utf8.osm.pbf", "SELECT count(*) FROM area WHERE name = 'Gro\xEF\xBF\xBD" "dorf'", 1},
      // Nodes off the globe are left out, with what needs them.
      {"out-of-range.osm", "SELECT group_concat(name) FROM feature WHERE name = 'Nordpolcafe'", 0},
      {"out-of-range.osm", "SELECT count(*) FROM feature", 2},
      // Data without features makes an empty map: its root alone.
      {"no-features.osm", "SELECT count(*) FROM feature", 0},
      {"no-features.osm", "SELECT count(*) FROM area", 1},
      {"unsorted-negative.osm", "SELECT count(*) FROM feature", 2},
      {"long-tags.osm", "SELECT count(*) FROM feature", 1},
      // A member of id 0 is skipped; the relation keeps its other ways.
      {"way-zero.osm", "SELECT count(*) FROM feature WHERE osm_type = 3 AND kind = 3 AND "
                       "name = 'Nullsee'", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.sql);
    TempFolder folder;
    std::string out = folder.Path("out.qxm");
    Result result = RunMapc(folder, {"-o", out, std::string(QX_MAPC_DATA) + "/" + c.file});
    ASSERT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(MapFileCheck::Problem(out), "");
    QxHost::Database db;
    std::string error;
    ASSERT_TRUE(db.OpenReadOnly(out, error)) << error;
    EXPECT_EQ(Count(db, c.sql), c.expected);
    db.Close();
    EXPECT_EQ(Leftovers(folder, {}), std::vector<std::string>{"out.qxm"});
  }
}

TEST(MapcTest, FailedWritesLeaveNoFileAndThePreviousOutputAsItWas) {
  TempFolder folder;
  std::string input = folder.Write("West-Oakland.osm.bz2",
                                   ReadFile(std::string(QX_OSM_DATA) + "/West-Oakland.osm.bz2"));
  // The unprivileged child must reach the program, the input and the folders. The
  // program is copied only when others cannot run it where it is (a temporary folder
  // may forbid running programs).
  std::string program = QX_MAPC;
  if (!OthersCanRun(program)) {
    program = folder.Path("mapc");
    std::filesystem::copy_file(QX_MAPC, program);
  }
  chmod(folder.Path("").c_str(), 0755);
  chmod(input.c_str(), 0644);
  std::filesystem::create_directory(folder.Path("ro"));
  std::filesystem::create_directory(folder.Path("out.qxm.d"));
  // The size of the whole map: a limit one page below fails only at the last writes.
  std::string whole = folder.Path("whole.qxm");
  ASSERT_EQ(RunMapc(folder, {"-o", whole, input}).status, 0);
  rlim_t size = static_cast<rlim_t>(std::filesystem::file_size(whole));
  std::filesystem::remove(whole);
  ASSERT_GT(size, 32u * 1024);
  const std::string previous = "the map of an earlier run";
  folder.Write("out.qxm", previous);
  folder.Write("ro/out.qxm", previous);
  chmod(folder.Path("ro").c_str(), 0555);
  struct Case {
    const char* what;
    std::string out;
    Limits limits;
  } cases[] = {
      // The disk fills while the tables are made, and while they are committed.
      {"full at the start", folder.Path("out.qxm"), {16 * 1024, false}},
      {"full at the end", folder.Path("out.qxm"), {size - 4096, false}},
      {"read-only folder", folder.Path("ro/out.qxm"), {0, true}},
      {"output is a folder", folder.Path("out.qxm.d"), {0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result result = RunLimited(program, folder, {"-o", c.out, input}, c.limits);
    EXPECT_EQ(result.status, 1) << result.errors;
    // Progress lines may come first; the failure is the last line and names the output.
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors.back(), '\n');
    std::size_t last = result.errors.rfind('\n', result.errors.size() - 2);
    std::string line = result.errors.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_EQ(line.rfind("mapc: " + c.out + ": ", 0), 0u) << result.errors;
    if (!std::filesystem::is_directory(c.out)) {
      EXPECT_EQ(ReadFile(c.out), previous);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path(""))) {
      names.push_back(entry.path().lexically_relative(folder.Path("")).string());
    }
    std::sort(names.begin(), names.end());
    names.erase(std::remove(names.begin(), names.end(), "mapc"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"West-Oakland.osm.bz2", "out.qxm", "out.qxm.d",
                                               "ro", "ro/out.qxm"}));
  }
  chmod(folder.Path("ro").c_str(), 0755);
}

TEST(MapcTest, BadUsageFailsWithStatusTwo) {
  TempFolder folder;
  std::string input = std::string(QX_MAPC_DATA) + "/unsorted-negative.osm";
  std::string out = folder.Path("out.qxm");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {input},
      {"-o", out},
      {"-o"},
      {"--mapping"},
      {"--frobnicate", "-o", out, input},
  };
  for (const auto& args : cases) {
    Result result = RunMapc(folder, args);
    EXPECT_EQ(result.status, 2) << result.errors;
    EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
    EXPECT_EQ(Leftovers(folder, {}), std::vector<std::string>{});
  }
}

TEST(MapcTest, OutputThatIsAnInputOrNoMapFileIsKeptUnlessOverwriteIsGiven) {
  const std::string source = ReadFile(std::string(QX_MAPC_DATA) + "/unsorted-negative.osm");
  struct Case {
    const char* name;
    bool outputIsInput;
    bool overwrite;
    int status;
    const char* message;  // in the one line of a refusal
  } cases[] = {
      {"in.osm", true, false, 1, "is one of the inputs; give --overwrite"},
      {"notes.txt", false, false, 1, "exists and is not a map file; give --overwrite"},
      {"data.osm", false, false, 1, "not a map file (OpenStreetMap data)"},
      {"in.osm", true, true, 0, ""},
      {"notes.txt", false, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.overwrite ? " --overwrite" : ""));
    TempFolder folder;
    std::string input = folder.Write("in.osm", source);
    std::string before = c.outputIsInput ? source
                         : std::string(c.name) == "data.osm" ? source
                                                             : std::string("my notes\n");
    std::string out = c.outputIsInput ? input : folder.Write(c.name, before);
    std::vector<std::string> args = {"-o", out, input};
    if (c.overwrite) args.insert(args.begin(), "--overwrite");
    Result result = RunMapc(folder, args);
    EXPECT_EQ(result.status, c.status) << result.errors;
    if (c.status != 0) {
      EXPECT_EQ(ReadFile(out), before);
      EXPECT_EQ(result.errors.rfind("mapc: " + out + ": ", 0), 0u) << result.errors;
      EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
      EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
    } else {
      EXPECT_EQ(MapFileCheck::Problem(out), "");
    }
  }
  // An older map file is replaced without being told.
  TempFolder folder;
  std::string input = folder.Write("in.osm", source);
  std::string out = folder.Path("out.qxm");
  ASSERT_EQ(RunMapc(folder, {"-o", out, input}).status, 0);
  Result again = RunMapc(folder, {"-o", out, input});
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(MapFileCheck::Problem(out), "");
}

TEST(MapcTest, EndsWithASummaryOfWhatNoRuleTook) {
  // A race track of two ways and a gate: no rule of the default mapping takes them; a
  // node with a note alone was never a feature, and named objects are kept as others.
  TempFolder folder;
  std::string input = folder.Write("track.osm", R"(<osm version="0.6">
<node id="1" lat="51.80" lon="14.00"/><node id="2" lat="51.81" lon="14.01"/>
<node id="3" lat="51.82" lon="14.00"><tag k="barrier" v="gate"/></node>
<node id="4" lat="51.83" lon="14.02"><tag k="note" v="survey point"/></node>
<way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="raceway"/></way>
<way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="raceway"/></way>
<way id="12"><nd ref="1"/><nd ref="3"/><tag k="highway" v="raceway"/><tag k="name" v="Ring"/></way>
</osm>
)");
  Result result = RunMapc(folder, {"-o", folder.Path("out.qxm"), input});
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_NE(result.errors.find("mapc: left out 3 objects whose tags no mapping rule takes"),
            std::string::npos) << result.errors;
  std::size_t raceway = result.errors.find("mapc:   highway=raceway: 2 (highway raceway line ");
  std::size_t gate = result.errors.find("mapc:   barrier=gate: 1 (barrier gate point ");
  EXPECT_NE(raceway, std::string::npos) << result.errors;
  EXPECT_NE(gate, std::string::npos) << result.errors;
  EXPECT_LT(raceway, gate);
  EXPECT_EQ(result.errors.find("note="), std::string::npos) << result.errors;
  // The suggested line, given as a mapping, takes the ways.
  std::size_t start = result.errors.find('(', raceway) + 1;
  std::string rule = result.errors.substr(start, result.errors.find(')', start) - start);
  std::string mapping = folder.Write("more.mapping", ReadFile(QX_DEFAULT_MAPPING) + rule + "\n");
  result = RunMapc(folder, {"--mapping", mapping, "-o", folder.Path("out.qxm"), input});
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.errors.find("highway=raceway"), std::string::npos) << result.errors;
}

TEST(MapcTest, BadMappingFailsNamingIt) {
  TempFolder folder;
  std::string mapping = folder.Write("roads.mapping", "highway primary line 300 50 2\n");
  std::string input = std::string(QX_MAPC_DATA) + "/unsorted-negative.osm";
  Result result = RunMapc(folder, {"--mapping", mapping, "-o", folder.Path("out.qxm"), input});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.errors.find("roads.mapping: line 1"), std::string::npos) << result.errors;
  EXPECT_EQ(Leftovers(folder, {mapping}), std::vector<std::string>{});
}

TEST(MapcTest, EditorFileWithNegativeIdsOutOfOrderAndMissingNodesCompiles) {
  TempFolder folder;
  std::string out = folder.Path("editor.qxm");
  Result result =
      RunMapc(folder, {"-o", out, std::string(QX_MAPC_DATA) + "/unsorted-negative.osm"});
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_NE(result.errors.find("1 ways lacked 1 nodes"), std::string::npos) << result.errors;
  QxHost::Database db;
  std::string error;
  ASSERT_TRUE(db.OpenReadOnly(out, error)) << error;
  // The lake is assembled from its two ways; the street keeps its two known nodes.
  EXPECT_EQ(Count(db, "SELECT count(*) FROM feature WHERE name = 'Weiher' AND kind = 3 "
                      "AND osm_type = 3 AND osm_id = -100"), 1);
  QxHost::Statement street;
  ASSERT_TRUE(street.Prepare(db.Handle(), "SELECT geometry FROM feature WHERE name = 'Seeweg'"));
  ASSERT_TRUE(street.Step());
  QxHost::Geometry geometry;
  ASSERT_TRUE(QxHost::GeometryCodec::Decode(street.Blob(0), street.BlobSize(0), geometry));
  ASSERT_EQ(geometry.points.size(), 2u);
  EXPECT_EQ(geometry.points[1].lon, 80100000);
}

TEST(MapcTest, TagsBeyondTheAttributeBuffersAreDroppedOrCutAndMarked) {
  TempFolder folder;
  std::string out = folder.Path("tags.qxm");
  Result result = RunMapc(folder, {"-o", out, std::string(QX_MAPC_DATA) + "/long-tags.osm"});
  ASSERT_EQ(result.status, 0) << result.errors;
  QxHost::Database db;
  std::string error;
  ASSERT_TRUE(db.OpenReadOnly(out, error)) << error;
  QxHost::Statement attributes;
  ASSERT_TRUE(attributes.Prepare(db.Handle(), "SELECT first, name, value FROM attribute ORDER BY seq"));
  std::vector<std::string> rows;
  while (attributes.Step()) {
    std::string value(attributes.Text(2), attributes.TextSize(2));
    if (value.size() > 20) value = value.substr(0, 3) + "..." + std::to_string(value.size());
    rows.push_back(std::string(attributes.Text(0)) + " " + attributes.Text(1) + "=" + value);
  }
  // The value is cut before the two-byte character that would cross 300 bytes.
  EXPECT_EQ(rows, (std::vector<std::string>{"ts.- highway=residential", "ts.- name=Langer Weg",
                                            "ts~- description=aaa...299", "tn.> maxspeed:forward=30",
                                            "tn.- oneway=-1", "tn.- layer=9", "ty.- bridge=yes"}));
  EXPECT_EQ(Count(db, "SELECT flags FROM feature"), QxHost::kFlagBridge | QxHost::kFlagOnewayReverse);
  EXPECT_EQ(Count(db, "SELECT layer FROM feature"), 5);
}

TEST(MapcTest, SeveralInputsMakeOneFileWithEachObjectOnce) {
  TempFolder folder;
  std::string out = folder.Path("both.qxm");
  std::string village = std::string(QX_OSM_DATA) + "/planet_10.068,48.135_10.071,48.137.osm";
  Result result = RunMapc(folder, {"-o", out, village, std::string(QX_MAPC_DATA) +
                                   "/long-tags.osm", village});
  ASSERT_EQ(result.status, 0) << result.errors;
  QxHost::Database db;
  std::string error;
  ASSERT_TRUE(db.OpenReadOnly(out, error)) << error;
  QxHost::Database single;
  ASSERT_TRUE(single.OpenReadOnly(TestMap("village.qxm"), error)) << error;
  EXPECT_EQ(Count(db, "SELECT count(*) FROM feature"),
            Count(single, "SELECT count(*) FROM feature") + 1);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM feature WHERE name = 'Langer Weg'"), 1);
}

#ifdef QX_CITYGEN
TEST(MapcTest, GeneratedCityIsTheSameForASeedAndCompilesWithItsStreetsAndDistricts) {
  TempFolder folder;
  std::string first = folder.Path("first.osm.pbf");
  std::string second = folder.Path("second.osm.pbf");
  ASSERT_EQ(RunProgramIn(QX_CITYGEN, folder, {"--streets", "300", "--seed", "9", "-o", first}).status, 0);
  ASSERT_EQ(RunProgramIn(QX_CITYGEN, folder, {"--streets", "300", "--seed", "9", "-o", second}).status, 0);
  EXPECT_TRUE(ReadFile(first) == ReadFile(second));
  std::string out = folder.Path("city.qxm");
  Result result = RunMapc(folder, {"-o", out, first});
  ASSERT_EQ(result.status, 0) << result.errors;
  QxHost::Database db;
  std::string error;
  ASSERT_TRUE(db.OpenReadOnly(out, error)) << error;
  EXPECT_EQ(Count(db, "SELECT count(DISTINCT f.name) FROM feature f JOIN category c "
                      "ON c.code = f.category WHERE c.name LIKE 'highway.%'"), 300);
  EXPECT_EQ(Count(db, "SELECT count(*) FROM area WHERE level = 8 AND parent = 1"), 1);
  // Every district lies in the district one level up.
  EXPECT_EQ(Count(db, "SELECT count(*) FROM area a JOIN area p ON p.code = a.parent "
                      "WHERE a.level IN (9, 10) AND p.level <> a.level - 1"), 0);
  EXPECT_GT(Count(db, "SELECT count(*) FROM area WHERE level = 10"), 1);
  EXPECT_GT(Count(db, "SELECT count(*) FROM feature f JOIN category c ON c.code = f.category "
                      "WHERE c.name = 'addr.interpolation'"), 0);
}

// Every row of a file's tables but the facts that name the inputs and the time.
std::vector<std::string> TableRows(const std::string& path) {
  QxHost::Database db;
  std::string error;
  EXPECT_TRUE(db.OpenReadOnly(path, error)) << error;
  std::vector<std::string> tables;
  QxHost::Statement names;
  EXPECT_TRUE(names.Prepare(db.Handle(), "SELECT name FROM sqlite_schema WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite%' AND name <> 'meta' "
                                         "AND sql NOT LIKE '%VIRTUAL%' ORDER BY name"));
  while (names.Step()) tables.push_back(names.Text(0));
  std::vector<std::string> rows;
  for (const std::string& table : tables) {
    QxHost::Statement all;
    EXPECT_TRUE(all.Prepare(db.Handle(), ("SELECT * FROM \"" + table + "\"").c_str()));
    while (all.Step()) {
      std::string row = table;
      for (int c = 0; c < sqlite3_column_count(all.Handle()); ++c) {
        const unsigned char* text = sqlite3_column_text(all.Handle(), c);
        row += "|" + (text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                                    sqlite3_column_bytes(all.Handle(), c))
                                      : std::string("NULL"));
      }
      rows.push_back(row);
    }
  }
  return rows;
}

// One ordered input is read from its file on each pass; the same objects given twice are
// held in memory, sorted and taken once. Both ways make the same tables.
TEST(MapcTest, ReadingFromTheFileAndHoldingInMemoryMakeTheSameFile) {
  TempFolder folder;
  std::string city = folder.Path("city.osm.pbf");
  ASSERT_EQ(RunProgramIn(QX_CITYGEN, folder, {"--streets", "400", "-o", city}).status, 0);
  std::string streamed = folder.Path("streamed.qxm");
  std::string held = folder.Path("held.qxm");
  Result once = RunMapc(folder, {"-o", streamed, city});
  ASSERT_EQ(once.status, 0) << once.errors;
  Result twice = RunMapc(folder, {"-o", held, city, city});
  ASSERT_EQ(twice.status, 0) << twice.errors;
  EXPECT_EQ(once.errors.find("sorted the input objects"), std::string::npos) << once.errors;
  EXPECT_NE(twice.errors.find("sorted the input objects"), std::string::npos) << twice.errors;
  std::vector<std::string> a = TableRows(streamed);
  std::vector<std::string> b = TableRows(held);
  EXPECT_GT(a.size(), 10000u);
  EXPECT_TRUE(a == b) << a.size() << " rows and " << b.size();
  // The node locations' file has no name: only the inputs and the outputs are left.
  std::vector<std::string> left = Leftovers(folder, {city});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"held.qxm", "streamed.qxm"}));
}

// The progress line is written when asked for (by default when standard error is a
// terminal) and wiped, so that the report's lines stay whole.
TEST(MapcTest, ProgressLineOnlyWhenAskedAndWipedAfterEachPass) {
  TempFolder folder;
  std::string city = folder.Path("city.osm.pbf");
  ASSERT_EQ(RunProgramIn(QX_CITYGEN, folder, {"--streets", "100", "-o", city}).status, 0);
  Result plain = RunMapc(folder, {"-o", folder.Path("plain.qxm"), city});
  ASSERT_EQ(plain.status, 0) << plain.errors;
  EXPECT_EQ(plain.errors.find('\r'), std::string::npos);
  Result shown = RunMapc(folder, {"--progress", "-o", folder.Path("shown.qxm"), city});
  ASSERT_EQ(shown.status, 0) << shown.errors;
  EXPECT_NE(shown.errors.find("\rmapc: features: "), std::string::npos) << shown.errors;
  // What a terminal shows once it has carried out the carriage returns: the report,
  // each line whole. Times differ from run to run and are left out.
  auto shownLines = [](const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::size_t cursor = 0;
    for (char c : text) {
      if (c == '\r') {
        cursor = 0;
      } else if (c == '\n') {
        line.erase(line.find_last_not_of(' ') + 1);
        out.push_back(line.substr(0, line.find('(')));
        line.clear();
        cursor = 0;
      } else {
        if (cursor < line.size()) line[cursor] = c;
        else line += c;
        ++cursor;
      }
    }
    return out;
  };
  std::vector<std::string> expected = shownLines(plain.errors);
  for (std::string& line : expected) {
    std::size_t at = line.find("plain.qxm");
    if (at != std::string::npos) line.replace(at, 5, "shown");
  }
  EXPECT_EQ(shownLines(shown.errors), expected);
}

// A compile stopped from outside (Ctrl-C, a service manager, a closed terminal, a closed
// pipe, a file-size limit) takes its temporary file with it and leaves the previous
// output as it was.
TEST(MapcTest, InterruptedCompileLeavesNoFileAndThePreviousOutput) {
  TempFolder folder;
  std::string city = folder.Path("city.osm.pbf");
  ASSERT_EQ(RunProgramIn(QX_CITYGEN, folder, {"--streets", "3000", "-o", city}).status, 0);
  std::string out = folder.Path("out.qxm");
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(signal);
    folder.Write("out.qxm", "previous");
    // The previous output is no map file: only --overwrite lets the compile replace it.
    std::vector<std::string> words{QX_MAPC, "--overwrite", "-o", out, city};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, QX_MAPC, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Wait until the temporary file exists: the compile is then under way.
    bool making = false;
    for (int i = 0; i < 30000 && !making; ++i) {
      for (const std::string& name : Leftovers(folder, {city})) {
        making = making || name.find(".tmp-") != std::string::npos;
      }
      if (!making) usleep(1000);
    }
    ASSERT_TRUE(making);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Leftovers(folder, {city}), std::vector<std::string>{"out.qxm"});
    EXPECT_EQ(ReadFile(out), "previous");
  }
}
#endif

TEST(MapcTest, CompiledFilesHaveTheFormatsIdentityAndTheirData) {
  struct Case {
    const char* file;
    const char* sql;
    long long expected;
  } cases[] = {
      {"west-oakland.qxm", "PRAGMA application_id", QxHost::kApplicationId},
      {"west-oakland.qxm", "PRAGMA user_version", QxHost::kFormatVersion},
      {"west-oakland.qxm",
       "SELECT count(DISTINCT f.name) FROM feature f JOIN category c ON c.code = f.category "
       "WHERE c.name LIKE 'highway.%' AND f.name <> ''", 9},
      {"west-oakland.qxm",
       "SELECT count(*) FROM feature WHERE name IN ('7th Street', '8th Street', '9th Street', "
       "'Wood Street', 'Goss Street', 'Chase Street', 'Campbell Street', 'Willow Street', "
       "'Campbell Village Court')", 20},
      {"west-oakland.qxm", "SELECT count(*) FROM area", 1},
      {"west-oakland.qxm", "SELECT count(*) FROM area WHERE code = 1 AND parent IS NULL "
                           "AND level = 0 AND name = 'West-Oakland'", 1},
      {"village.qxm", "SELECT count(*) FROM attribute WHERE name = 'addr:housenumber'", 17},
      {"village.qxm", "SELECT count(*) FROM feature f JOIN category c ON c.code = f.category "
                      "WHERE c.name = 'building' AND f.kind = 3", 32},
      {"world.qxm", "SELECT count(*) FROM area WHERE level = 2", 231},
      {"world.qxm", "SELECT count(*) FROM area WHERE level = 4", 186},
      {"world.qxm", "SELECT count(*) FROM area a JOIN area p ON p.code = a.parent "
                    "WHERE a.name = 'Alberta' AND p.name = 'Canada'", 1},
      {"world.qxm", "SELECT count(*) FROM feature_box", 417},
      {"world.qxm", "SELECT rtreecheck('feature_box') = 'ok' AND rtreecheck('area_box') = 'ok'", 1},
      // The packed area tree finds the same areas as their bounds columns do.
      {"world.qxm", "SELECT (SELECT count(*) FROM area_box WHERE min_lon <= 80000000 AND "
                    "max_lon >= 80000000 AND min_lat <= 470000000 AND max_lat >= 470000000) "
                    "= (SELECT count(*) FROM area WHERE min_lon <= 80000000 AND "
                    "max_lon >= 80000000 AND min_lat <= 470000000 AND max_lat >= 470000000)",
       1},
      {"nested-boundaries.qxm",
       "SELECT count(*) FROM area a JOIN area p ON p.code = a.parent JOIN area g "
       "ON g.code = p.parent WHERE a.name = 'Altstadt' AND a.level = 10 AND "
       "p.name = 'Südbezirk' AND p.level = 8 AND g.name = 'Testland' AND g.parent = 1", 1},
      {"nested-boundaries.qxm", "SELECT count(*) FROM area WHERE parent = "
                                "(SELECT code FROM area WHERE name = 'Testland')", 2},
      {"nested-boundaries.qxm",
       "SELECT count(*) FROM feature WHERE name = 'Bahnhofstraße' AND ref = 'B 12'", 1},
      {"nested-boundaries.qxm",
       "SELECT count(*) FROM feature f JOIN category c ON c.code = f.category "
       "WHERE c.name = 'addr.point'", 10},
      {"nested-boundaries.qxm",
       "SELECT count(*) FROM feature f JOIN category c ON c.code = f.category "
       "JOIN attribute a ON a.feature = f.id WHERE c.name = 'addr.interpolation' AND "
       "a.name = 'addr:interpolation' AND a.first = 'ts.-'", 2},
      {"nested-boundaries.qxm", "SELECT flags FROM feature WHERE name = 'Hauptstraße' "
                                "AND flags <> 0", QxHost::kFlagOneway},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.sql);
    QxHost::Database db;
    std::string error;
    ASSERT_TRUE(db.OpenReadOnly(TestMap(c.file), error)) << error;
    EXPECT_EQ(Count(db, c.sql), c.expected);
  }
}

TEST(MapcTest, LabelPointsLieInsideTheirAreas) {
  QxHost::Database db;
  std::string error;
  ASSERT_TRUE(db.OpenReadOnly(TestMap("world.qxm"), error)) << error;
  QxHost::Statement areas;
  ASSERT_TRUE(areas.Prepare(db.Handle(), "SELECT name, label_lon, label_lat, rings FROM area "
                                         "WHERE rings IS NOT NULL"));
  int outside = 0, total = 0;
  while (areas.Step()) {
    QxHost::Geometry rings;
    ASSERT_TRUE(QxHost::GeometryCodec::Decode(areas.Blob(3), areas.BlobSize(3), rings));
    // Even-odd test of the label point against every ring.
    bool inside = false;
    double x = static_cast<double>(areas.Int(1)), y = static_cast<double>(areas.Int(2));
    std::size_t start = 0;
    for (std::uint32_t size : rings.ringSizes) {
      for (std::size_t i = 0, j = size - 1; i < size; j = i++) {
        const auto& a = rings.points[start + i];
        const auto& b = rings.points[start + j];
        if ((a.lat > y) != (b.lat > y) &&
            x < a.lon + (y - a.lat) * (static_cast<double>(b.lon) - a.lon) / (b.lat - a.lat)) {
          inside = !inside;
        }
      }
      start += size;
    }
    if (!inside) ADD_FAILURE() << areas.Text(0);
    outside += inside ? 0 : 1;
    ++total;
  }
  EXPECT_EQ(total, 417);
  EXPECT_EQ(outside, 0);
}

}  // namespace
