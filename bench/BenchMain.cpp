// The benchmark program: makes the data files, runs every registered benchmark and prints
// one line per comparison of the library with its baseline.
//
//   QX_Bench [--data_dir=FOLDER] [Google Benchmark flags]
//
// FOLDER (default: bench-data in the current folder) receives the generated data files.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchData.h"
#include "ComparisonReporter.h"

namespace {

constexpr const char kDataDirFlag[] = "--data_dir=";

// Takes --data_dir=FOLDER out of the arguments, which Google Benchmark would refuse.
std::string TakeDataDir(int& argc, char** argv) {
  std::string folder = "bench-data";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kDataDirFlag, sizeof kDataDirFlag - 1) == 0) {
      folder = argv[i] + sizeof kDataDirFlag - 1;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = TakeDataDir(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "cannot make the data folder %s\n", folder.c_str());
    return 1;
  }
  if (!QxBench::PrepareBenchData(folder)) return 1;

  QxBench::ComparisonReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::cout << std::flush;  // the console reporter writes through std::cout
  reporter.PrintComparisons(stdout);
  benchmark::Shutdown();
  return 0;
}
