// The map data objects that the benchmarks call: a file set, a reader, an area object and
// a geocoder, created once on the benchmark engine.
#ifndef QX_BENCH_BENCH_OBJECTS_H
#define QX_BENCH_BENCH_OBJECTS_H

#include "MapData/CGeocoder.h"
#include "MapData/CMapFiles.h"
#include "MapData/CMapReader.h"
#include "MapData/CRoam.h"

namespace QxBench {

struct BenchObjects {
  Velmor::CMapFiles files;
  Velmor::CMapReader reader;
  Velmor::CRoam roam;
  Velmor::CGeocoder geocoder;
  bool created = false;  // false when the engine refused an object
};

// The objects, created on first use; they live until the program ends.
BenchObjects& Objects();

}  // namespace QxBench

#endif  // QX_BENCH_BENCH_OBJECTS_H
