// Creates the map data objects of the benchmarks through their own Create operations.
#include "BenchObjects.h"

namespace QxBench {

BenchObjects& Objects() {
  static BenchObjects objects;
  if (!objects.created) {
    objects.created = objects.files.Create() == 1 && objects.reader.Create(objects.files) == 1 &&
                      objects.roam.Create(objects.files) == 1 &&
                      objects.geocoder.Create(objects.reader, objects.roam) == 1;
  }
  return objects;
}

}  // namespace QxBench
