// Shared facts of the host engine's benchmark program: where the benchmark's map files
// are (made by scripts/bench with citygen and mapc).
#ifndef QX_HOST_BENCH_H
#define QX_HOST_BENCH_H

#include <string>

namespace QxHostBench {

// The folder given with --maps_dir=FOLDER (default: host-maps in the current folder).
const std::string& MapsDir();
// MapsDir() joined with a file name.
std::string MapPath(const std::string& name);

}  // namespace QxHostBench

#endif  // QX_HOST_BENCH_H
