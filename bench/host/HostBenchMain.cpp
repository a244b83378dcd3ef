// The host engine's benchmark program.
//
//   QX_HostBench [--maps_dir=FOLDER] [Google Benchmark flags]
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "HostBench.h"

namespace QxHostBench {
namespace {

constexpr const char kMapsDirFlag[] = "--maps_dir=";
std::string g_mapsDir = "host-maps";

}  // namespace

const std::string& MapsDir() { return g_mapsDir; }

std::string MapPath(const std::string& name) { return g_mapsDir + "/" + name; }

}  // namespace QxHostBench

int main(int argc, char** argv) {
  // Takes --maps_dir=FOLDER out of the arguments, which Google Benchmark would refuse.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], QxHostBench::kMapsDirFlag,
                     sizeof QxHostBench::kMapsDirFlag - 1) == 0) {
      QxHostBench::g_mapsDir = argv[i] + sizeof QxHostBench::kMapsDirFlag - 1;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
