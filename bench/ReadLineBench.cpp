// Reading a 50 MB text file of mixed line lengths with the text file stream against POSIX
// getline over the same file, each pass opening, reading every line and closing.
#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "BenchData.h"
#include "Comparison.h"
#include "Config/CTextFile.h"

namespace QxBench {
namespace {

constexpr double kReadLineMaxRatio = 1.10;

// Gives the benchmark the line that ReadLine leaves in the line buffer.
class LineReader : public Velmor::CTextFile {
 public:
  const char* Line() const { return m_line; }
};

void OursReadLine(benchmark::State& state) {
  const char* path = TextFilePath().c_str();
  AllocationScope allocations;
  for (auto _ : state) {
    LineReader file;
    if (file.Open(path, "r") != 1) {
      state.SkipWithError("cannot open the text file");
      break;
    }
    long lines = 0;
    long firstChars = 0;  // touches every line, as a reader of the file would
    while (file.ReadLine() == 1) {
      ++lines;
      firstChars += file.Line()[0];
    }
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(firstChars);
  }
  allocations.Report(state);
}

void BaselineReadLine(benchmark::State& state) {
  const char* path = TextFilePath().c_str();
  AllocationScope allocations;
  for (auto _ : state) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
      state.SkipWithError("cannot open the text file");
      break;
    }
    char* line = nullptr;
    std::size_t room = 0;
    long lines = 0;
    long firstChars = 0;
    while (getline(&line, &room, file) != -1) {
      ++lines;
      firstChars += line[0];
    }
    std::free(line);
    std::fclose(file);
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(firstChars);
  }
  allocations.Report(state);
}

const bool kRegistered = RegisterComparison({"read-line", kReadLineMaxRatio, kAnyAllocations},
                                            OursReadLine, BaselineReadLine,
                                            benchmark::kMillisecond);

}  // namespace
}  // namespace QxBench
