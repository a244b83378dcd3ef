// Finding the sample data set: the folder named by QXMAP_SAMPLE, the copy installed next
// to the program (../share/qxmap/sample), or the one the build tree made.
#ifndef QXMAP_SAMPLE_DATA_H
#define QXMAP_SAMPLE_DATA_H

#include <string>

namespace QxMap {

// The sample data set's folder (one holding map.cfg); throws a job error that says where
// it looked when there is none.
std::string FindSampleData();

}  // namespace QxMap

#endif  // QXMAP_SAMPLE_DATA_H
