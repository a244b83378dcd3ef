// The registry of comparisons and the list of rows that the benchmark program reports.
#include "Comparison.h"

namespace QxBench {
namespace {

// Holds the registered comparisons and derives both benchmark names from a row's name, so that
// registration and the later search for results agree on the same strings. The list is a
// function-local static, built on first call, because benchmark files register from static
// initialisers, whose order across files is not fixed.
std::vector<Comparison>& Registry() {
  static std::vector<Comparison> rows;
  return rows;
}

}  // namespace

bool RegisterComparison(const Comparison& row, BenchmarkFunction ours,
                        BenchmarkFunction baseline, benchmark::TimeUnit unit) {
  Registry().push_back(row);
  benchmark::RegisterBenchmark(OursName(row.name).c_str(), ours)->Unit(unit);
  benchmark::RegisterBenchmark(BaselineName(row.name).c_str(), baseline)->Unit(unit);
  return true;
}

const std::vector<Comparison>& RegisteredComparisons() { return Registry(); }

// These names must equal the registered ones exactly, since the report walks this list: a
// registered row absent here runs but gets no comparison line.
const std::vector<std::string>& ExpectedComparisons() {
  static const std::vector<std::string> rows = {
      "forward/StartPrefixMatch", "forward/GetAdaBound", "forward/GetChildAdaCount",
      "attr-by-name",             "attr-by-direction",   "draw-cached/16",
      "draw-cached/32",           "ini-parse",           "read-line"};
  return rows;
}

std::string OursName(const std::string& row) { return row + "/ours"; }
std::string BaselineName(const std::string& row) { return row + "/baseline"; }

}  // namespace QxBench
