// The data files of the benchmarks, made at run time in a folder of the build: a large
// text file of mixed line lengths and a sectioned configuration file with the lookups
// that the configuration benchmarks make on it.
#ifndef QX_BENCH_BENCH_DATA_H
#define QX_BENCH_BENCH_DATA_H

#include <string>
#include <vector>

namespace QxBench {

// One lookup of the configuration benchmarks: a section and a key, most of them present.
struct IniLookup {
  std::string section;
  std::string key;
};

// Makes the data files in folder (which must exist) unless they are there already; false
// with a message on stderr when a file cannot be written.
bool PrepareBenchData(const std::string& folder);

// The path of the text file of about 50 MB of lines of mixed lengths.
const std::string& TextFilePath();

// The path of the configuration file: 5,000 lines in 50 sections.
const std::string& IniFilePath();

// The 1,000 lookups made after each parse of the configuration file.
const std::vector<IniLookup>& IniLookups();

}  // namespace QxBench

#endif  // QX_BENCH_BENCH_DATA_H
