// Forwarding operations of the wrappers against the engine function called directly:
// the wrapper may add no more than the cost of one call and no allocation.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "BenchObjects.h"
#include "MapData/XEL_Geocode.h"
#include "MapData/XEL_Roam.h"
#include "Comparison.h"

namespace QxBench {
namespace {

// Times three wrapper operations and, for each, the engine call beneath it with the same
// arguments. Both sides of a pair work on the shared objects, so they differ only in the path to
// the engine. Every function fetches its object first, then starts the allocation count, runs the
// loop and reports. The pairs are registered during static initialisation, before main runs the
// benchmarks.
constexpr double kForwardMaxRatio = 1.10;
constexpr unsigned long kArea = 110000;
const tagLonLat kFirstCorner = {116.30, 39.85};
const tagLonLat kSecondCorner = {116.50, 40.05};

void OursStartPrefixMatch(benchmark::State& state) {
  // The first call of Objects() creates the map objects, so it must stay ahead of the allocation
  // scope and the loop, or that work would be counted.
  Velmor::CGeocoder& geocoder = Objects().geocoder;
  AllocationScope allocations;
  for (auto _ : state) {
    int result = geocoder.StartPrefixMatch('P', "zhongguan", kFirstCorner, kSecondCorner,
                                           "restaurant", "");
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

void BaselineStartPrefixMatch(benchmark::State& state) {
  // The wrapper is converted to the engine's handle once, outside the loop, so the baseline times
  // the engine call alone.
  XEL_GEOCODE geocoder = Objects().geocoder;
  AllocationScope allocations;
  for (auto _ : state) {
    int result = XelGeoStartPrefixMatch(geocoder, 'P', "zhongguan", kFirstCorner,
                                        kSecondCorner, "restaurant", "");
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

void OursGetAdaBound(benchmark::State& state) {
  Velmor::CRoam& roam = Objects().roam;
  // The corners are set up outside the loop, as in the baseline, so clearing them adds to neither
  // time.
  tagLonLat first = {};
  tagLonLat second = {};
  AllocationScope allocations;
  for (auto _ : state) {
    int result = roam.GetAdaBound(kArea, first, second);
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

void BaselineGetAdaBound(benchmark::State& state) {
  XEL_ROAM roam = Objects().roam;
  tagLonLat first = {};
  tagLonLat second = {};
  AllocationScope allocations;
  for (auto _ : state) {
    int result = XelRoamAdaBound(roam, kArea, first, second);
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

void OursGetChildAdaCount(benchmark::State& state) {
  Velmor::CRoam& roam = Objects().roam;
  AllocationScope allocations;
  for (auto _ : state) {
    int result = roam.GetChildAdaCount(kArea);
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

// The count done by hand: room for one code, a counter, one engine call.
void BaselineGetChildAdaCount(benchmark::State& state) {
  XEL_ROAM roam = Objects().roam;
  AllocationScope allocations;
  for (auto _ : state) {
    unsigned long codes[1];
    // The counter starts from zero in each iteration, so no count carries over from the previous
    // call.
    unsigned short count = 0;
    int result = XelRoamChildrenAda(roam, kArea, codes, 1 /* capacity */, count);
    // A positive result is replaced by the count plus one, so a count of 4 gives 5; zero or a
    // negative result stays as it is.
    if (result > 0) result = count + 1;
    benchmark::DoNotOptimize(result);
  }
  allocations.Report(state);
}

// RegisterComparison returns true, so the && chain goes on to register all three rows. The limit
// of 0.0 makes any allocation per operation a miss, and the ratio allows 11 ns against a baseline
// of 10 ns.
const bool kRegistered =
    RegisterComparison({"forward/StartPrefixMatch", kForwardMaxRatio, 0.0},
                       OursStartPrefixMatch, BaselineStartPrefixMatch, benchmark::kNanosecond) &&
    RegisterComparison({"forward/GetAdaBound", kForwardMaxRatio, 0.0}, OursGetAdaBound,
                       BaselineGetAdaBound, benchmark::kNanosecond) &&
    RegisterComparison({"forward/GetChildAdaCount", kForwardMaxRatio, 0.0},
                       OursGetChildAdaCount, BaselineGetChildAdaCount, benchmark::kNanosecond);

}  // namespace
}  // namespace QxBench
