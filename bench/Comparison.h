// The comparisons of the benchmark program: each one is a benchmark of the library
// ("ROW/ours") and one of its baseline ("ROW/baseline"), measured in the same run and
// reported as the ratio of the two, since only ratios hold on a noisy machine.
#ifndef QX_BENCH_COMPARISON_H
#define QX_BENCH_COMPARISON_H

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace QxBench {

// Marks a comparison that sets no limit on heap allocations.
constexpr double kAnyAllocations = -1.0;

struct Comparison {
  std::string name;        // the row, e.g. "forward/GetAdaBound"
  double maxRatio;         // the goal: ours divided by baseline at most this
  double maxAllocsPerOp;   // allocations per operation allowed, or kAnyAllocations
};

typedef void (*BenchmarkFunction)(benchmark::State&);

// Registers the two benchmarks of a comparison in the given time unit; returns true, so
// that a benchmark file can register from a static initialiser.
bool RegisterComparison(const Comparison& row, BenchmarkFunction ours,
                        BenchmarkFunction baseline, benchmark::TimeUnit unit);

// The comparisons registered so far, in the order of registration.
const std::vector<Comparison>& RegisteredComparisons();

// The rows that the program reports, whether their benchmarks are built or not.
const std::vector<std::string>& ExpectedComparisons();

// Names of the two benchmarks of a row.
std::string OursName(const std::string& row);
std::string BaselineName(const std::string& row);

}  // namespace QxBench

#endif  // QX_BENCH_COMPARISON_H
