// Benchmarks of the host engine's geocoder on generated cities of 10,000, 100,000 and
// 1,000,000 named objects (city-N.qxm in the maps folder), each beside the bare SQLite
// query that it builds on: the first 20 prefix matches of the commonest 3-letter prefix,
// a fuzzy search with one typo, the position of a crossing and of a house number.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "HostBench.h"
#include "MapData/CGeocoder.h"
#include "MapData/CMapFiles.h"
#include "MapData/CMapReader.h"
#include "MapData/CRoam.h"

namespace QxHostBench {
namespace {

constexpr int kFirstResults = 20;
constexpr int kNameRoom = 256;
const tagLonLat kWorldA{-180.0, -90.0};
const tagLonLat kWorldB{180.0, 90.0};

// One open city: the library's objects on it, a plain SQLite connection for the
// baselines, and the search inputs taken from the file itself.
struct City {
  Velmor::CMapFiles files;
  Velmor::CMapReader reader;
  Velmor::CRoam roam;
  Velmor::CGeocoder geocoder;
  sqlite3* db = nullptr;
  std::string prefix;        // the commonest 3-letter beginning of a folded name
  std::string typo;          // a street's name with one letter changed
  std::string streetA, streetB;  // two streets that cross
  std::int64_t objectA = 0, objectB = 0;
  unsigned long area = 0;    // the area code around the crossing
  std::string numberStreet;  // a street with an address point
  std::int64_t numberObject = 0;
  int number = 0;
  unsigned long numberArea = 0;
  bool ok = false;

  ~City() {
    if (db != nullptr) sqlite3_close(db);
  }
};

std::string Text(sqlite3* db, const char* sql, std::int64_t* a = nullptr, std::int64_t* b = nullptr) {
  sqlite3_stmt* s = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(s, 0);
    out = t != nullptr ? reinterpret_cast<const char*>(t) : "";
    if (a != nullptr) *a = sqlite3_column_int64(s, 1);
    if (b != nullptr) *b = sqlite3_column_int64(s, 2);
  }
  sqlite3_finalize(s);
  return out;
}

City* Open(int objects) {
  static std::map<int, std::unique_ptr<City>> cities;
  auto& slot = cities[objects];
  if (slot) return slot->ok ? slot.get() : nullptr;
  slot = std::make_unique<City>();
  City& c = *slot;
  std::string path = MapPath("city-" + std::to_string(objects) + ".qxm");
  if (c.files.Create() == 0 || c.files.OpenFile(path.c_str(), 1 /* read-only */) <= 0 ||
      c.reader.Create(c.files) == 0 || c.roam.Create(c.files) == 0 ||
      c.geocoder.Create(c.reader, static_cast<XEL_ROAM>(nullptr)) == 0 ||
      sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    return nullptr;
  }
  c.prefix = Text(c.db, "SELECT substr(folded, 1, 3) AS p FROM search_object WHERE length(folded) >= 3 "
                        "GROUP BY p ORDER BY count(*) DESC LIMIT 1");
  std::int64_t id = 0, none = 0;
  std::string name = Text(c.db, "SELECT name, id FROM search_object WHERE type = 2 AND length(name) >= 10 "
                                "ORDER BY id LIMIT 1 OFFSET (SELECT count(*) / 2 FROM search_object WHERE type = 2)",
                          &id, &none);
  // One typo: the third letter doubled.
  if (name.size() >= 10) c.typo = name.substr(0, 3) + name.substr(2);
  std::int64_t area = 0;
  std::string pair = Text(c.db, "SELECT object_a, object_b, (SELECT area FROM search_object WHERE id = object_a) "
                                "FROM crossing LIMIT 1 OFFSET (SELECT count(*) / 2 FROM crossing)",
                          &c.objectB, &area);
  c.objectA = std::atoll(pair.c_str());
  c.streetA = Text(c.db, ("SELECT name FROM search_object WHERE id = " + std::to_string(c.objectA)).c_str());
  c.streetB = Text(c.db, ("SELECT name FROM search_object WHERE id = " + std::to_string(c.objectB)).c_str());
  c.area = (1ul << 24) | static_cast<unsigned long>(area);
  std::int64_t number = 0, numberArea = 0;
  std::string object = Text(c.db, "SELECT a.object, a.number, o.area FROM address a JOIN search_object o "
                                  "ON o.id = a.object LIMIT 1 OFFSET (SELECT count(*) / 2 FROM address)",
                            &number, &numberArea);
  c.numberObject = std::atoll(object.c_str());
  c.numberStreet = Text(c.db, ("SELECT name FROM search_object WHERE id = " + object).c_str());
  c.number = static_cast<int>(number);
  c.numberArea = (1ul << 24) | static_cast<unsigned long>(numberArea);
  c.ok = !c.prefix.empty() && !c.typo.empty() && !c.streetA.empty() && !c.numberStreet.empty();
  return c.ok ? slot.get() : nullptr;
}

// The city of the benchmark's size; null, with the benchmark skipped, when its map is missing.
City* CityOrSkip(benchmark::State& state) {
  City* city = Open(static_cast<int>(state.range(0)));
  if (city == nullptr) state.SkipWithError("city map missing: see bench/host/GeocodeBench.cpp");
  return city;
}

// A baseline: one bare SQLite query, prepared once, bound by `bind` and stepped to its end
// on every iteration.
template <typename Bind>
void RunQuery(benchmark::State& state, sqlite3* db, const char* sql, Bind bind) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  for (auto _ : state) {
    sqlite3_reset(s);
    bind(s);
    int n = 0;
    while (sqlite3_step(s) == SQLITE_ROW) ++n;
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(s);
}

void PrefixTop20(benchmark::State& state) {
  City* city = CityOrSkip(state);
  if (city == nullptr) return;
  char name[kNameRoom];
  tagLonLat at{};
  _XEL_FEATURE_ID id{};
  for (auto _ : state) {
    int n = 0;
    if (city->geocoder.StartPrefixMatch(0, city->prefix.c_str(), kWorldA, kWorldB, nullptr, nullptr) == 1) {
      while (n < kFirstResults && city->geocoder.NextPrefixName(name, kNameRoom, at, id) == 1) ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetLabel(city->prefix);
}

// The baseline: the index's first 20 hits of the prefix, unranked.
void SqlitePrefix20(benchmark::State& state) {
  City* city = CityOrSkip(state);
  if (city == nullptr) return;
  const std::string query = "\"" + city->prefix + "\"*";
  RunQuery(state, city->db, "SELECT rowid FROM search_fts WHERE search_fts MATCH ?1 LIMIT 20",
           [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, query.c_str(), -1, SQLITE_TRANSIENT); });
}

// The ranking SQLite offers: every hit sorted by rank.
void SqlitePrefixRank20(benchmark::State& state) {
  City* city = CityOrSkip(state);
  if (city == nullptr) return;
  const std::string query = "\"" + city->prefix + "\"*";
  RunQuery(state, city->db, "SELECT rowid FROM search_fts WHERE search_fts MATCH ?1 ORDER BY rank LIMIT 20",
           [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, query.c_str(), -1, SQLITE_TRANSIENT); });
}

void FuzzyOneTypo(benchmark::State& state) {
  City* city = CityOrSkip(state);
  if (city == nullptr) return;
  char name[kNameRoom];
  tagLonLat at{};
  _XEL_FEATURE_ID id{};
  for (auto _ : state) {
    int n = 0;
    if (city->geocoder.StartFuzzySearch('s', city->typo.c_str(), kWorldA, kWorldB, nullptr, nullptr) == 1) {
      while (n < kFirstResults && city->geocoder.NextFuzzyName(name, kNameRoom, at, id) == 1) ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetLabel(city->typo);
}

void CrossPosition(benchmark::State& state) {
  City* city = CityOrSkip(state);
  if (city == nullptr) return;
  tagLonLat at{};
  for (auto _ : state) {
    int r = city->geocoder.CrossPosition(city->streetA.c_str(), city->area, city->streetB.c_str(), nullptr, at,
                                         nullptr);
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(city->streetA + " / " + city->streetB);
}

// The baseline: the crossing row of two known objects.
void SqliteCross(benchmark::State& state) {
  City* city = CityOrSkip(state);
  if (city == nullptr) return;
  RunQuery(state, city->db, "SELECT lon, lat FROM crossing WHERE object_a = ?1 AND object_b = ?2",
           [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, city->objectA);
             sqlite3_bind_int64(s, 2, city->objectB); });
}

void StreetNumber(benchmark::State& state) {
  City* city = CityOrSkip(state);
  if (city == nullptr) return;
  tagLonLat at{};
  for (auto _ : state) {
    int r = city->geocoder.StreetNumPosition(city->numberStreet.c_str(), city->numberArea, nullptr, city->number,
                                             at, nullptr);
    benchmark::DoNotOptimize(r);
  }
  state.SetLabel(city->numberStreet + " " + std::to_string(city->number));
}

// The baseline: the address row of a known street object.
void SqliteNumber(benchmark::State& state) {
  City* city = CityOrSkip(state);
  if (city == nullptr) return;
  RunQuery(state, city->db, "SELECT lon, lat FROM address WHERE object = ?1 AND number = ?2",
           [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, city->numberObject);
             sqlite3_bind_int(s, 2, city->number); });
}

#define QX_CITY_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(PrefixTop20) QX_CITY_SIZES;
BENCHMARK(SqlitePrefix20) QX_CITY_SIZES;
BENCHMARK(SqlitePrefixRank20) QX_CITY_SIZES;
BENCHMARK(FuzzyOneTypo) QX_CITY_SIZES;
BENCHMARK(CrossPosition) QX_CITY_SIZES;
BENCHMARK(SqliteCross) QX_CITY_SIZES;
BENCHMARK(StreetNumber) QX_CITY_SIZES;
BENCHMARK(SqliteNumber) QX_CITY_SIZES;

}  // namespace
}  // namespace QxHostBench
