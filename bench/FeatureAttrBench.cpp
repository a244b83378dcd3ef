// The attribute searches of the feature reader against the same walk written by hand:
// the engine is asked for each attribute in turn and every name is compared ignoring
// the letter case, until the last of the feature's 50 attributes matches.
#include <strings.h>

#include <cstring>

#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "BenchEngine.h"
#include "BenchObjects.h"
#include "MapData/XEL_Read.h"
#include "Comparison.h"

namespace QxBench {
namespace {

constexpr double kAttrMaxRatio = 1.20;
constexpr std::size_t kFirstTextSize = 6;
constexpr std::size_t kNameSize = 21;
constexpr std::size_t kValueSize = 301;
const _XEL_FEATURE_ID kFeature = {{0x1001u, 2u, 3u, 4u}};

// The walk by hand; 1 with the value copied on a match, else 0.
int SearchByHand(XEL_READER reader, const _XEL_FEATURE_ID& id, const char* wanted,
                 char* value) {
  char first[kFirstTextSize];
  char name[kNameSize];
  char found[kValueSize];
  for (int index = 0; index < BenchEngine::kAttrCount; ++index) {
    if (XelFeatureOneAttr(reader, id, index, first, name, found) == 0) return 0;
    if (strcasecmp(name, wanted) == 0) {
      std::memcpy(value, found, std::strlen(found) + 1);
      return 1;
    }
  }
  return 0;
}

void OursByName(benchmark::State& state) {
  Velmor::CMapReader& reader = Objects().reader;
  char value[kValueSize];
  if (reader.FeatureOneAttr(kFeature, BenchEngine::kLastAttrNameLower, value, 0) != 1) {
    state.SkipWithError("the search by name finds nothing");
    return;
  }
  AllocationScope allocations;
  for (auto _ : state) {
    int result = reader.FeatureOneAttr(kFeature, BenchEngine::kLastAttrNameLower, value,
                                       0 /* any first text */);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

void BaselineByName(benchmark::State& state) {
  XEL_READER reader = Objects().reader;
  char value[kValueSize];
  AllocationScope allocations;
  for (auto _ : state) {
    int result = SearchByHand(reader, kFeature, BenchEngine::kLastAttrNameLower, value);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

// The benchmark engine reports no identifier as reversed, so the search by direction
// looks for its second name.
void OursByDirection(benchmark::State& state) {
  Velmor::CMapReader& reader = Objects().reader;
  char value[kValueSize];
  AllocationScope allocations;
  for (auto _ : state) {
    int result =
        reader.FeatureOneAttr(kFeature, "reversed_name", BenchEngine::kLastAttrNameLower, value);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

void BaselineByDirection(benchmark::State& state) {
  XEL_READER reader = Objects().reader;
  char value[kValueSize];
  AllocationScope allocations;
  for (auto _ : state) {
    _XEL_FEATURE_ID id = kFeature;
    const char* wanted = BenchEngine::kLastAttrNameLower;
    if (XelReaderIsReverseFeature(reader, id) != 0) {
      XelReaderReverseFeature(reader, id);
      wanted = "reversed_name";
    }
    int result = SearchByHand(reader, id, wanted, value);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(value);
  }
  allocations.Report(state);
}

const bool kRegistered =
    RegisterComparison({"attr-by-name", kAttrMaxRatio, 0.0}, OursByName, BaselineByName,
                       benchmark::kNanosecond) &&
    RegisterComparison({"attr-by-direction", kAttrMaxRatio, 0.0}, OursByDirection,
                       BaselineByDirection, benchmark::kNanosecond);

}  // namespace
}  // namespace QxBench
