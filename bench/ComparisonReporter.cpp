// Keeps the median of each benchmark's repetitions (or its only run) and turns pairs of
// them into the comparison lines.
#include "ComparisonReporter.h"

#include "AllocCounter.h"
#include "Comparison.h"

namespace QxBench {
namespace {

// Stores one figure per benchmark while the runs come in, then pairs the figures into rows. Each
// batch goes to the console reporter first and is then kept in a map under the benchmark's name,
// with times converted to nanoseconds so that units can differ. Printing walks the expected rows,
// looks up each row's goal in the registry and finds its two figures through the names built from
// the row. It has to come after the benchmarks have run, since a row without both figures is
// reported as not run.
double NanosecondsPer(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return 1.0;
    case benchmark::kMicrosecond: return 1e3;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kSecond: return 1e9;
  }
  return 1.0;
}

// A time with as many digits as say something: 2.14 ns, 731.2 ns, 48211 ns.
std::string FormatNs(double ns) {
  char text[32];
  std::snprintf(text, sizeof text, ns < 10.0 ? "%.2f" : ns < 1000.0 ? "%.1f" : "%.0f", ns);
  return text;
}

std::string FormatCount(double count) {
  char text[32];
  // The round trip through an integer drops any fraction, so 2.0 prints as "2" while 1.1 prints as
  // "1.10".
  const bool whole = count == static_cast<double>(static_cast<long long>(count));
  std::snprintf(text, sizeof text, whole ? "%.0f" : "%.2f", count);
  return text;
}

// The pointer leads into the registry's vector, so a registration made later can invalidate it.
const Comparison* FindRegistered(const std::string& row) {
  for (const Comparison& registered : RegisteredComparisons()) {
    if (registered.name == row) return &registered;
  }
  return nullptr;
}

}  // namespace

void ComparisonReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // Mean, deviation and other aggregates are dropped; single repetitions pass, because without
    // repetitions they are the only result.
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    Figure& figure = m_figures[run.run_name.function_name];
    // Once a median is stored, a single run cannot replace it; before that, each later run
    // overwrites the one before.
    if (figure.fromMedian && !median) continue;
    figure.fromMedian = median;
    figure.error = run.error_occurred ? run.error_message : std::string();
    // The adjusted time is per iteration in the run's own unit: 2.5 microseconds becomes 2.5 * 1e3
    // = 2500 ns.
    figure.nanoseconds = run.GetAdjustedCPUTime() * NanosecondsPer(run.time_unit);
    const auto allocs = run.counters.find(kAllocsCounter);
    figure.allocsPerOp = allocs != run.counters.end() ? allocs->second.value : 0.0;
  }
}

int ComparisonReporter::PrintComparisons(std::FILE* out) const {
  int missed = 0;
  std::fprintf(out, "\nComparisons (CPU time per operation, median of the repetitions):\n");
  for (const std::string& row : ExpectedComparisons()) {
    const Comparison* comparison = FindRegistered(row);
    if (comparison == nullptr) {
      std::fprintf(out, "%s: not built yet\n", row.c_str());
      continue;
    }
    const auto ours = m_figures.find(OursName(row));
    const auto baseline = m_figures.find(BaselineName(row));
    if (ours == m_figures.end() || baseline == m_figures.end()) {
      std::fprintf(out, "%s: not run (left out by the benchmark filter)\n", row.c_str());
      continue;
    }
    const std::string& error = !ours->second.error.empty() ? ours->second.error
                                                           : baseline->second.error;
    // This check comes before the division, so a baseline time of zero never becomes a divisor.
    // Such a row counts as missed, unlike rows that are not built or not run.
    if (!error.empty() || baseline->second.nanoseconds <= 0.0) {
      std::fprintf(out, "%s: no figure (%s)\n", row.c_str(),
                   error.empty() ? "baseline took no time" : error.c_str());
      ++missed;
      continue;
    }
    const double ratio = ours->second.nanoseconds / baseline->second.nanoseconds;
    const double allocs = ours->second.allocsPerOp;
    const bool allocsMet = comparison->maxAllocsPerOp == kAnyAllocations ||
                           allocs <= comparison->maxAllocsPerOp;
    // The unrounded ratio is compared: 1.104 against a goal of 1.10 prints as 1.10 and still
    // misses.
    const bool met = ratio <= comparison->maxRatio && allocsMet;
    if (!met) ++missed;
    std::string goal = "goal ratio <= " + FormatCount(comparison->maxRatio);
    if (comparison->maxAllocsPerOp != kAnyAllocations) {
      goal += ", allocations <= " + FormatCount(comparison->maxAllocsPerOp);
    }
    std::fprintf(out,
                 "%s: ratio %.2f (ours %s ns, baseline %s ns), heap allocations per "
                 "operation %s (baseline %s); %s: %s\n",
                 row.c_str(), ratio, FormatNs(ours->second.nanoseconds).c_str(),
                 FormatNs(baseline->second.nanoseconds).c_str(), FormatCount(allocs).c_str(),
                 FormatCount(baseline->second.allocsPerOp).c_str(), goal.c_str(),
                 met ? "met" : "MISSED");
  }
  return missed;
}

}  // namespace QxBench
