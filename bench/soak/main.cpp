// qx_soak: a long run of random operations on the sample data set through the library
// and the host engine, every answer checked, with the resident memory's curve at the end.
//
//   qx_soak [--data DIR] [--seed S] [--ops N] [--every K] [--rows R] [--warm-up N]
//           [--max-growth PCT]
//
// Exit status: 0 when every check held (and the memory stayed within --max-growth, when
// given), 1 at the first check that did not hold, 2 for bad usage or a data set that
// does not open.
#include <QX_Log4cpp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "RssCurve.h"
#include "SoakData.h"
#include "SoakFailure.h"
#include "SoakRun.h"

namespace {

constexpr std::size_t kDefaultOperations = 100000;
constexpr std::size_t kDefaultEvery = 1000;
constexpr std::size_t kDefaultRows = 21;
// The memory rises over the first few thousand operations, as caches fill (glyphs,
// label shapes, SQLite's pages, the allocator's arenas), and then stays level.
constexpr std::size_t kDefaultWarmUp = 5000;
constexpr double kWarmUpShare = 0.1;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Options {
  std::string data = QX_SOAK_SAMPLE_DIR;
  unsigned long long seed = 1;
  std::size_t operations = kDefaultOperations;
  std::size_t every = kDefaultEvery;
  std::size_t rows = kDefaultRows;
  std::size_t warmUp = kDefaultWarmUp;
  double maxGrowth = -1;  // below 0: the verdict is printed, not enforced
};

int Usage(const char* problem) {
  std::fprintf(stderr, "qx_soak: %s\n", problem);
  std::fprintf(stderr,
               "usage: qx_soak [--data DIR] [--seed S] [--ops N] [--every K] [--rows R] "
               "[--warm-up N] [--max-growth PCT]\n");
  return kExitUsage;
}

bool WholeNumber(const char* text, unsigned long long& value) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return *end == '\0';
}

bool Parse(int argc, char** argv, Options& options, std::string& problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    unsigned long long number = 0;
    if (name == "--data" && value != nullptr) {
      options.data = value;
    } else if (name == "--max-growth" && value != nullptr) {
      char* end = nullptr;
      options.maxGrowth = std::strtod(value, &end);
      if (*end != '\0' || !(options.maxGrowth >= 0)) {
        problem = "--max-growth takes a percentage: '" + std::string(value) + "'";
        return false;
      }
    } else if ((name == "--seed" || name == "--ops" || name == "--every" || name == "--rows" ||
                name == "--warm-up") &&
               value != nullptr) {
      if (!WholeNumber(value, number)) {
        problem = name + " takes a whole number: '" + value + "'";
        return false;
      }
      if (name == "--seed") options.seed = number;
      if (name == "--ops") options.operations = static_cast<std::size_t>(number);
      if (name == "--every") options.every = static_cast<std::size_t>(number);
      if (name == "--rows") options.rows = static_cast<std::size_t>(number);
      if (name == "--warm-up") options.warmUp = static_cast<std::size_t>(number);
    } else {
      problem = value == nullptr && name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
      return false;
    }
    ++i;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string problem;
  if (!Parse(argc, argv, options, problem)) return Usage(problem.c_str());
  // The library logs the time and memory of every image it creates: noise here.
  const char* logFile = std::getenv("QX_LOG4CPP_FILE");
  log4cpp_SetFile(logFile != nullptr && *logFile != '\0' ? logFile : "/dev/null");

  QxSoak::SoakData data;
  if (!data.Load(options.data, problem)) return Usage(problem.c_str());
  std::printf("qx_soak: seed %llu, %zu operations, RSS every %zu, %u cores\n", options.seed,
              options.operations, options.every, std::thread::hardware_concurrency());
  std::printf("data set: %s (%s); pools: %zu names, %zu crossings, %zu house numbers, %zu areas, "
              "%zu categories\n",
              options.data.c_str(), data.FileList().c_str(), data.Names().size(), data.Crossings().size(),
              data.Numbers().size(), data.Areas().size(), data.Categories().size());

  QxSoak::SoakRun run(data, options.seed);
  if (!run.Start(problem)) return Usage(problem.c_str());
  QxSoak::RssCurve curve;
  const auto begin = std::chrono::steady_clock::now();
  try {
    run.Run(options.operations, options.every, curve, stderr);
  } catch (const QxSoak::SoakFailure& failure) {
    std::printf("qx_soak: check failed at operation %zu (seed %llu): %s\n", run.Operation(), options.seed,
                failure.what());
    return kExitFailed;
  } catch (const std::exception& error) {
    std::printf("qx_soak: operation %zu (seed %llu) raised: %s\n", run.Operation(), options.seed, error.what());
    return kExitFailed;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  run.PrintCounts(stdout);
  std::printf("%zu operations in %.1f s (%.0f per second), every check held\n", options.operations, seconds,
              seconds > 0 ? static_cast<double>(options.operations) / seconds : 0.0);
  std::printf("resident memory (VmRSS):\n");
  curve.Print(stdout, options.rows);
  const bool flat = curve.PrintVerdict(stdout, options.warmUp, kWarmUpShare, options.maxGrowth >= 0 ? options.maxGrowth : 10.0);
  return options.maxGrowth >= 0 && !flat ? kExitFailed : 0;
}
