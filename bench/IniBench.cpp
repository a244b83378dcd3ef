// Parsing a 5,000-line configuration file of 50 sections and then making 1,000 lookups in
// it: the configuration document against inih parsing the same file into a std::map of
// sections and keys. Each pass builds the document from the file and frees it again.
#include <map>
#include <string>

#include <ini.h>

#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "BenchData.h"
#include "Comparison.h"
#include "Config/CIniFile.h"

namespace QxBench {
namespace {

constexpr double kIniMaxRatio = 1.0;
constexpr std::size_t kValueRoom = 513;  // a value of 512 characters and its zero

typedef std::map<std::string, std::map<std::string, std::string>> IniMap;

int StoreEntry(void* user, const char* section, const char* key, const char* value) {
  (*static_cast<IniMap*>(user))[section][key] = value;
  return 1;  // go on
}

void OursIniParse(benchmark::State& state) {
  const char* path = IniFilePath().c_str();
  const std::vector<IniLookup>& lookups = IniLookups();
  char value[kValueRoom];
  AllocationScope allocations;
  for (auto _ : state) {
    Velmor::CIniFile ini;
    if (ini.Open(path, "r") != 1) {
      state.SkipWithError("cannot parse the configuration file");
      break;
    }
    int found = 0;
    for (const IniLookup& lookup : lookups) {
      found += ini.m_sections.GetValue(lookup.section.c_str(), lookup.key.c_str(), value);
    }
    benchmark::DoNotOptimize(found);
  }
  allocations.Report(state);
}

void BaselineIniParse(benchmark::State& state) {
  const char* path = IniFilePath().c_str();
  const std::vector<IniLookup>& lookups = IniLookups();
  char value[kValueRoom];
  AllocationScope allocations;
  for (auto _ : state) {
    IniMap ini;
    if (ini_parse(path, StoreEntry, &ini) != 0) {
      state.SkipWithError("inih cannot parse the configuration file");
      break;
    }
    int found = 0;
    for (const IniLookup& lookup : lookups) {
      const auto section = ini.find(lookup.section);
      if (section == ini.end()) continue;
      const auto entry = section->second.find(lookup.key);
      if (entry == section->second.end()) continue;
      entry->second.copy(value, kValueRoom - 1);
      value[std::min(entry->second.size(), kValueRoom - 1)] = '\0';
      ++found;
    }
    benchmark::DoNotOptimize(found);
  }
  allocations.Report(state);
}

const bool kRegistered = RegisterComparison({"ini-parse", kIniMaxRatio, kAnyAllocations},
                                            OursIniParse, BaselineIniParse,
                                            benchmark::kMicrosecond);

}  // namespace
}  // namespace QxBench
