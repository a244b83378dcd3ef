// Console reporter of the benchmark program that also keeps each benchmark's time and
// allocation count, and prints one line per comparison at the end.
#ifndef QX_BENCH_COMPARISON_REPORTER_H
#define QX_BENCH_COMPARISON_REPORTER_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace QxBench {

class ComparisonReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // Prints "NAME: ratio R (ours X ns, baseline Y ns)" with the allocations per operation
  // and the goal for every expected row, or why the row has no figure; returns the
  // number of rows that missed their goal.
  int PrintComparisons(std::FILE* out) const;

 private:
  struct Figure {
    double nanoseconds = 0.0;  // CPU time per operation
    double allocsPerOp = 0.0;
    bool fromMedian = false;   // a median over repetitions, preferred to a single run
    std::string error;         // set when the benchmark reported an error
  };
  std::map<std::string, Figure> m_figures;
};

}  // namespace QxBench

#endif  // QX_BENCH_COMPARISON_REPORTER_H
