// Benchmarks of the host engine's map image: an 800 x 480 view drawn with labels at three
// levels (the whole map, a district, a street) of West Oakland and of generated cities,
// each beside Mapnik drawing the same features with the same style in the same run.
//
// Map files in the maps folder: west-oakland.qxm (the test map) and draw-city-N.qxm,
// made with `citygen --streets N -o draw-city-N.osm.pbf` and `mapc -o draw-city-N.qxm
// draw-city-N.osm.pbf` for N = 2000 and 20000. A map that is missing is skipped. Each
// view is also written as PNG beside the maps (draw-<map>-<view>-engine.png and
// -mapnik.png) to compare the pictures.
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Geodesy.h"
#include "HostBench.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Image.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"
#include "MapnikPeer.h"
#include "XelImageHost.h"

namespace QxHostBench {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kStyle = "day";
const char* const kViewNames[3] = {"city", "district", "street"};
// The district view shows a quarter of the whole map's width; the street view 1 m/px.
constexpr double kDistrictShare = 0.25;
constexpr double kStreetScale = 1.0;

struct Drawn {
  XEL_FILES files = nullptr;
  XEL_READER reader = nullptr;
  XEL_ROAM roam = nullptr;
  XEL_IMAGE image = nullptr;
  std::vector<BenchView> views;
  std::vector<long long> featuresInView;
  MapnikPeer mapnik;
  bool haveMapnik = false;
  bool ok = false;
  ~Drawn() {
    XelImageDestroy(image);
    XelRoamDestroy(roam);
    XelReaderDestroy(reader);
    XelFilesDestroy(files);
  }
};

// The number of features whose bounds meet the view, as the R*Tree finds them.
long long FeaturesIn(const std::string& path, const BenchView& view) {
  sqlite3* db = nullptr;
  long long n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    const double halfLat = kHeight / 2.0 * view.scale / QxHost::Geodesy::kMetresPerDegree;
    const double halfLon = kWidth / 2.0 * view.scale / (QxHost::Geodesy::kMetresPerDegree * std::cos(view.lat * kPi / 180));
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT count(*) FROM feature_box WHERE max_lon >= ?1 AND min_lon <= ?2 "
                           "AND max_lat >= ?3 AND min_lat <= ?4",
                           -1, &q, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(q, 1, std::llround((view.lon - halfLon) * 1e7));
      sqlite3_bind_int64(q, 2, std::llround((view.lon + halfLon) * 1e7));
      sqlite3_bind_int64(q, 3, std::llround((view.lat - halfLat) * 1e7));
      sqlite3_bind_int64(q, 4, std::llround((view.lat + halfLat) * 1e7));
      if (sqlite3_step(q) == SQLITE_ROW) n = sqlite3_column_int64(q, 0);
    }
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return n;
}

Drawn* Open(const std::string& name) {
  // Kept to the end of the process and never destroyed: Mapnik's plug-ins are unloaded
  // by its own exit handlers, after which its maps cannot be destroyed.
  static auto* opened = new std::map<std::string, std::unique_ptr<Drawn>>;
  auto& slot = (*opened)[name];
  if (slot) return slot->ok ? slot.get() : nullptr;
  slot = std::make_unique<Drawn>();
  Drawn& d = *slot;
  const std::string path = MapPath(name + ".qxm");
  d.files = XelFilesCreate();
  if (d.files == nullptr || XelFilesOpen(d.files, path.c_str(), 1 /* read-only */) <= 0) return nullptr;
  d.reader = XelReaderCreate(d.files);
  d.roam = XelRoamCreate(d.files);
  d.image = XelImageCreate(d.reader, 32, 0);
  if (d.image == nullptr) return nullptr;
  XelImageSetRoam(d.image, d.roam);
  if (XelCfgConfigImageHandle(QX_SAMPLE_CFG, d.image, kStyle) == 0 ||
      XelImageSetSize(d.image, kWidth, kHeight) == 0) {
    return nullptr;
  }
  // The whole map: the image's own fitting to the data's bounds.
  tagLonLat sw{}, ne{};
  if (XelFilesGetBound(d.files, sw, ne) == 0) return nullptr;
  XelImageRescaleAndTranslateToFit(d.image, sw.lon, sw.lat, ne.lon, ne.lat, 0.0, 0);
  BenchView whole;
  XelImageGetCenter(d.image, whole.lon, whole.lat);
  whole.scale = XelImageGetScale(d.image);
  BenchView district = whole;
  district.scale = whole.scale * kDistrictShare;
  BenchView street = whole;
  street.scale = kStreetScale;
  d.views = {whole, district, street};
  for (std::size_t v = 0; v < d.views.size(); ++v) {
    d.featuresInView.push_back(FeaturesIn(path, d.views[v]));
    XelImageSetCenter(d.image, d.views[v].lon, d.views[v].lat);
    XelImageSetScale(d.image, d.views[v].scale);
    XelImageDrawMap(d.image, 0);
    XelHostImageWritePng(d.image, MapPath("draw-" + name + "-" + kViewNames[v] + "-engine.png").c_str());
  }
  std::string error;
  d.haveMapnik = d.mapnik.Prepare(path, MapPath(name + ".mapnik.sqlite"), QX_SAMPLE_CFG, kStyle,
                                  d.views, kWidth, kHeight, error);
  if (d.haveMapnik) {
    for (std::size_t v = 0; v < d.views.size(); ++v) {
      d.mapnik.Draw(v);
      d.mapnik.WritePng(MapPath("draw-" + name + "-" + kViewNames[v] + "-mapnik.png"));
    }
  } else if (HaveMapnik()) {
    std::fprintf(stderr, "Mapnik: %s\n", error.c_str());
  }
  d.ok = true;
  return &d;
}

void EngineDraw(benchmark::State& state, const std::string& name, int view) {
  Drawn* d = Open(name);
  if (d == nullptr) {
    state.SkipWithError(("no map " + name).c_str());
    return;
  }
  XelImageSetCenter(d->image, d->views[view].lon, d->views[view].lat);
  XelImageSetScale(d->image, d->views[view].scale);
  for (auto _ : state) {
    XelImageDrawMap(d->image, 0);
    benchmark::ClobberMemory();
  }
  state.counters["features"] = static_cast<double>(d->featuresInView[view]);
  state.counters["labels"] = XelHostImageLabelCount(d->image);
  state.counters["scale"] = d->views[view].scale;
}

void MapnikDraw(benchmark::State& state, const std::string& name, int view) {
  Drawn* d = Open(name);
  if (d == nullptr || !d->haveMapnik) {
    state.SkipWithError(d == nullptr ? ("no map " + name).c_str() : "no Mapnik");
    return;
  }
  for (auto _ : state) {
    d->mapnik.Draw(static_cast<std::size_t>(view));
    benchmark::ClobberMemory();
  }
  state.counters["features"] = static_cast<double>(d->featuresInView[view]);
  state.counters["scale"] = d->views[view].scale;
}

// One pair of benchmarks per map and view: the engine's drawing and Mapnik's.
const bool kRegistered = [] {
  for (const char* name : {"west-oakland", "draw-city-2000", "draw-city-20000"}) {
    for (int view = 0; view < 3; ++view) {
      const std::string suffix = std::string(name) + "/" + kViewNames[view];
      benchmark::RegisterBenchmark(("ImageDraw/" + suffix).c_str(), EngineDraw, std::string(name), view)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("MapnikDraw/" + suffix).c_str(), MapnikDraw, std::string(name), view)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace QxHostBench
