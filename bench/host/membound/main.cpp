// qx_membound: checks that the host engine's resident memory stays within the bound that
// XelFilesSetBufferSize documents while it walks, scans and draws map files much larger
// than its buffers. It samples VmRSS and VmHWM between the steps and exits 1 when the
// peak exceeds the bound.
//
//   qx_membound [--cache KIB] [--mapped KIB] [--grid N] [--size WxH] MAP.qxm...
//
// The bound: the resident memory after the files are open, plus (cache + mapped) KiB per
// file, plus what one image may hold (its pixels and its drawing limits) and a fixed part
// for the engine's own storage (docs/host-engine.md, "Memory").
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Geodesy.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Image.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"
#include "MemoryStatus.h"
#include "XelImageHost.h"

namespace QxMembound {
namespace {

const char kUsage[] =
    "usage: qx_membound [--cache KIB] [--mapped KIB] [--grid N] [--size WxH] MAP.qxm...";

// Text buffers of the reader's functions (docs/host-engine.md, "XEL_Read").
constexpr int kTextRoom = 256;
constexpr int kAttrFirstRoom = 6;
constexpr int kAttrNameRoom = 21;
constexpr int kAttrValueRoom = 301;
// How often the walk and the scan sample the memory.
constexpr long long kSampleEvery = 100000;
// The part of the bound that depends neither on the buffers nor on the image's size: the
// engine's fixed storage (statements, category tables, the fonts that Fontconfig and
// Pango load) and the allocator's slack, in KiB.
constexpr long long kFixedKiB = 32 * 1024;
// What one image may hold besides its pixels: the features one drawing holds (at most
// 262,144 features with their names and 2,097,152 points), Cairo's paths of them and the
// label shapes (16 MiB), in KiB.
constexpr long long kImageKiB = 256 * 1024;
constexpr double kPi = 3.14159265358979323846;
// The page cache of a file when none is set: SQLite's default of 2000 KiB.
constexpr long long kDefaultCacheKiB = 2000;

struct Options {
  int cacheKiB = 1024;
  int mappedKiB = 0;
  int grid = 5;
  int width = 1024;
  int height = 768;
  std::vector<std::string> maps;
};

struct Engine {
  XEL_FILES files = nullptr;
  XEL_READER reader = nullptr;
  XEL_ROAM roam = nullptr;
  XEL_IMAGE image = nullptr;
  ~Engine() {
    XelImageDestroy(image);
    XelRoamDestroy(roam);
    XelReaderDestroy(reader);
    XelFilesDestroy(files);
  }
};

int Usage(const char* problem) {
  std::fprintf(stderr, "qx_membound: %s (%s)\n", problem, kUsage);
  return 2;
}

bool ParseInt(const char* text, long low, long high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// 0 when the arguments read, else the exit status of a usage error.
int ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::printf("%s\n", kUsage);
      std::exit(0);
    }
    if (arg.compare(0, 2, "--") != 0) {
      options.maps.push_back(arg);
      continue;
    }
    if (i + 1 >= argc) return Usage("option needs a value");
    const char* value = argv[++i];
    bool ok = false;
    if (arg == "--cache") {
      ok = ParseInt(value, 0, 16 * 1024 * 1024, options.cacheKiB);
    } else if (arg == "--mapped") {
      ok = ParseInt(value, 0, 16 * 1024 * 1024, options.mappedKiB);
    } else if (arg == "--grid") {
      ok = ParseInt(value, 1, 100, options.grid);
    } else if (arg == "--size") {
      ok = std::sscanf(value, "%dx%d", &options.width, &options.height) == 2 &&
           options.width > 0 && options.height > 0 && options.width <= 4096 &&
           options.height <= 4096;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
    if (!ok) return Usage(("bad value for " + arg).c_str());
  }
  if (options.maps.empty()) return Usage("no map file");
  return 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One line per step: what it did, its time and the memory after it.
void Report(const char* step, const std::string& what, double seconds, MemoryStatus& memory) {
  memory.Sample();
  std::printf("%-8s %-72s %6.1f s  rss %7lld MiB  peak %7lld MiB\n", step, what.c_str(),
              seconds, memory.ResidentKiB() / 1024, memory.PeakKiB() / 1024);
  std::fflush(stdout);
}

// Every feature of every file with all its attributes.
void Walk(Engine& engine, MemoryStatus& memory) {
  const auto start = std::chrono::steady_clock::now();
  char name[kTextRoom], category[kTextRoom], reference[kTextRoom];
  char first[kAttrFirstRoom], key[kAttrNameRoom], value[kAttrValueRoom];
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  double measure = 0.0;
  long long features = 0, attributes = 0, pointCount = 0;
  XelReaderReset(engine.reader, nullptr, 0 /* every feature, no limits */);
  for (;;) {
    const int n = XelReaderNextFeature(engine.reader, name, category, reference, id, points, measure);
    if (n <= 0) break;
    ++features;
    pointCount += n;
    while (XelReaderNextAttr(engine.reader, first, key, value) == 1) ++attributes;
    if (features % kSampleEvery == 0) memory.Sample();
  }
  Report("walk", std::to_string(features) + " features, " + std::to_string(attributes) +
                     " attributes, " + std::to_string(pointCount) + " points",
         Seconds(start), memory);
}

// Every identifier, with the points and the first attribute of every 64th feature.
void Scan(Engine& engine, MemoryStatus& memory) {
  const auto start = std::chrono::steady_clock::now();
  char first[kAttrFirstRoom], key[kAttrNameRoom], value[kAttrValueRoom];
  _XEL_FEATURE_ID id{};
  tagLonLat* points = nullptr;
  long long ids = 0, looked = 0;
  XelReaderScanAllIDs(engine.reader);
  while (XelReaderNextID(engine.reader, id) == 1) {
    if (++ids % 64 == 0) {
      looked += XelFeaturePoints(engine.reader, id, points) > 0;
      XelFeatureOneAttr(engine.reader, id, 0, first, key, value);
    }
    if (ids % kSampleEvery == 0) memory.Sample();
  }
  Report("ids", std::to_string(ids) + " identifiers, " + std::to_string(looked) + " looked up",
         Seconds(start), memory);
}

// Centres of a grid of grid x grid views across the data's bounds.
std::vector<tagLonLat> GridCentres(const tagLonLat& sw, const tagLonLat& ne, int grid) {
  std::vector<tagLonLat> centres;
  for (int row = 0; row < grid; ++row) {
    for (int column = 0; column < grid; ++column) {
      centres.push_back({sw.lon + (ne.lon - sw.lon) * (column + 0.5) / grid,
                         sw.lat + (ne.lat - sw.lat) * (row + 0.5) / grid});
    }
  }
  return centres;
}

// Nearest features around every centre, from 50 m to 20 km.
void Nearest(Engine& engine, const std::vector<tagLonLat>& centres, MemoryStatus& memory) {
  const auto start = std::chrono::steady_clock::now();
  constexpr int kIds = 16;
  _XEL_FEATURE_ID ids[kIds];
  long long found = 0, calls = 0;
  for (double metres : {50.0, 1000.0, 20000.0}) {
    for (const tagLonLat& c : centres) {
      found += XelFeatureNearest(engine.reader, c, metres, ids, kIds);
      ++calls;
      memory.Sample();
    }
  }
  Report("nearest", std::to_string(calls) + " searches, " + std::to_string(found) + " found",
         Seconds(start), memory);
}

// Every centre drawn at one scale, with labels, and a pick in the middle of each view.
void Draw(Engine& engine, const Options& options, const std::vector<tagLonLat>& centres,
          double scale, bool threeD, MemoryStatus& memory) {
  const auto start = std::chrono::steady_clock::now();
  if (threeD) {
    XelImageSetEyePosition(engine.image, 0, 400, 300);
    XelImageSetPerspective(engine.image, 60.0, 0 /* far limit: 8 eye distances */, 60);
  } else {
    XelImageSetPerspective(engine.image, 0.0 /* flat */, 0, 0);
  }
  constexpr int kPicks = 8;
  _XEL_FEATURE_ID picked[kPicks];
  const POINT middle{options.width / 2, options.height / 2};
  long long picks = 0;
  int mostFeatures = 0;
  int mostPoints = 0;
  for (const tagLonLat& c : centres) {
    XelImageSetCenter(engine.image, c.lon, c.lat);
    XelImageSetScale(engine.image, scale);
    XelImageDrawMap(engine.image, 0);
    int points = 0;
    mostFeatures = std::max(mostFeatures, XelHostImageHeld(engine.image, &points, nullptr));
    mostPoints = std::max(mostPoints, points);
    picks += std::max(0, XelImageNearest(engine.image, middle, 8, picked, kPicks));
    memory.Sample();
  }
  char what[128];
  std::snprintf(what, sizeof what, "%zu %s views at %g m/px: held <= %d features, %d points; %lld picked",
                centres.size(), threeD ? "3D" : "2D", scale, mostFeatures, mostPoints, picks);
  Report("draw", what, Seconds(start), memory);
}

int Run(const Options& options) {
  MemoryStatus memory;
  if (!memory.Sample()) {
    std::fprintf(stderr, "qx_membound: cannot read /proc/self/status\n");
    return 1;
  }
  Engine engine;
  engine.files = XelFilesCreate();
  if (engine.files == nullptr) return 1;
  XelFilesSetBufferSize(engine.files, options.cacheKiB, options.mappedKiB);
  long long fileBytes = 0;
  for (const std::string& path : options.maps) {
    const int number = XelFilesOpen(engine.files, path.c_str(), 1 /* read-only */);
    if (number <= 0) {
      std::fprintf(stderr, "qx_membound: %s: does not open (%d)\n", path.c_str(), number);
      return 1;
    }
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fseek(f, 0, SEEK_END);
      fileBytes += std::ftell(f);
      std::fclose(f);
    }
  }
  engine.reader = XelReaderCreate(engine.files);
  engine.roam = XelRoamCreate(engine.files);
  engine.image = XelImageCreate(engine.reader, 32, 0);
  if (engine.reader == nullptr || engine.roam == nullptr || engine.image == nullptr) return 1;
  XelImageSetRoam(engine.image, engine.roam);
  XelImageSetMaxSize(engine.image, static_cast<unsigned short>(options.width),
                     static_cast<unsigned short>(options.height));
  if (XelCfgConfigImageHandle(QX_SAMPLE_CFG, engine.image, "day") == 0 ||
      XelImageSetSize(engine.image, static_cast<unsigned short>(options.width),
                      static_cast<unsigned short>(options.height)) == 0) {
    std::fprintf(stderr, "qx_membound: the image cannot be configured\n");
    return 1;
  }
  memory.Sample();
  const long long baselineKiB = memory.ResidentKiB();
  const long long files = static_cast<long long>(options.maps.size());
  const long long cacheKiB = options.cacheKiB > 0 ? options.cacheKiB : kDefaultCacheKiB;
  const long long buffersKiB = files * (cacheKiB + options.mappedKiB);
  const long long pixelsKiB = 4LL * options.width * options.height / 1024;
  const long long boundKiB = baselineKiB + buffersKiB + pixelsKiB + kImageKiB + kFixedKiB;
  std::printf("maps       %lld files, %lld MiB; buffers %d KiB cache + %d KiB mapped per file\n",
              files, fileBytes >> 20, options.cacheKiB, options.mappedKiB);
  std::printf("baseline   %lld MiB resident after opening\n", baselineKiB / 1024);
  std::fflush(stdout);

  Walk(engine, memory);
  Scan(engine, memory);
  tagLonLat sw{}, ne{};
  XelFilesGetBound(engine.files, sw, ne);
  const std::vector<tagLonLat> centres = GridCentres(sw, ne, options.grid);
  Nearest(engine, centres, memory);
  for (double scale : {1.0, 5.0, 20.0, 40.0, 160.0, 640.0, 2500.0}) {
    Draw(engine, options, centres, scale, false, memory);
  }
  // The whole data set in one view.
  const double wide = (ne.lon - sw.lon) * QxHost::Geodesy::kMetresPerDegree * std::cos((sw.lat + ne.lat) / 2 * kPi / 180);
  Draw(engine, options, {{(sw.lon + ne.lon) / 2, (sw.lat + ne.lat) / 2}},
       std::max(wide / options.width, (ne.lat - sw.lat) * QxHost::Geodesy::kMetresPerDegree / options.height), false,
       memory);
  for (double scale : {1.0, 5.0, 20.0}) {
    Draw(engine, options, centres, scale, true, memory);
  }

  memory.Sample();
  const long long peakKiB = memory.PeakKiB();
  std::printf("bound      %lld MiB = baseline %lld + buffers %lld + pixels %lld + image %lld + "
              "fixed %lld (KiB)\n",
              boundKiB / 1024, baselineKiB, buffersKiB, pixelsKiB, kImageKiB, kFixedKiB);
  std::printf("peak       %lld MiB resident (VmHWM %lld MiB): %s\n", peakKiB / 1024,
              memory.HighWaterKiB() / 1024, peakKiB <= boundKiB ? "within the bound" : "OVER THE BOUND");
  return peakKiB <= boundKiB ? 0 : 1;
}

}  // namespace
}  // namespace QxMembound

int main(int argc, char** argv) {
  QxMembound::Options options;
  const int usage = QxMembound::ParseArguments(argc, argv, options);
  if (usage != 0) return usage;
  return QxMembound::Run(options);
}
