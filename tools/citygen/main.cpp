// citygen: writes a synthetic city of N named streets as OpenStreetMap data.
//   citygen --streets N [--seed S] -o OUT.osm.pbf
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CityGenerator.h"

namespace {

// Checks the whole command line before any work starts, then runs the generator in two steps,
// Generate and Write, with the reason for a failed write coming back in a string. The exit status
// is 0 on success, help or version, 1 when writing fails and 2 for a bad command line.
const char kUsage[] = "usage: citygen --streets N [--seed S] -o OUT.osm.pbf|OUT.osm";

int Usage(const char* problem) {
  std::fprintf(stderr, "citygen: %s (%s)\n", problem, kUsage);
  return 2;
}

bool ParseCount(const char* text, unsigned long long low, unsigned long long high,
                unsigned long long& value) {
  // strtoull would skip blanks and accept a sign, turning -1 into a huge number, so the text must
  // start with a digit.
  if (text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  // Trailing text fails as well: 12x stops at the x.
  return *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  QxCitygen::CityGenerator::Options options;
  std::string output;
  bool haveStreets = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--version") == 0) {
      std::printf("citygen %s\n", QX_VERSION);
      return 0;
    }
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      std::printf("%s\n", kUsage);
      return 0;
    }
    bool known = std::strcmp(arg, "--streets") == 0 || std::strcmp(arg, "--seed") == 0 ||
                 std::strcmp(arg, "-o") == 0;
    // Refused before a value is looked for, so the last branch below can only be --seed.
    if (!known) return Usage((std::string("unknown argument ") + arg).c_str());
    if (i + 1 >= argc) return Usage("option needs a value");
    // Taken whatever it looks like: "-o --seed" names a file --seed. A repeated option keeps its
    // last value.
    const char* value = argv[++i];
    unsigned long long number = 0;
    if (std::strcmp(arg, "-o") == 0) {
      output = value;
    } else if (std::strcmp(arg, "--streets") == 0) {
      if (!ParseCount(value, 1, 5000000, number)) return Usage("--streets takes 1 to 5000000");
      options.streets = static_cast<std::uint32_t>(number);
      haveStreets = true;
    } else {
      if (!ParseCount(value, 0, ~0ull, number)) return Usage("--seed takes a number");
      options.seed = number;
    }
  }
  if (!haveStreets) return Usage("no --streets");
  // An empty value given to -o ends here too.
  if (output.empty()) return Usage("no output file (-o OUT)");

  QxCitygen::CityGenerator city(options);
  city.Generate();
  std::string error;
  if (!city.Write(output, error)) {
    std::fprintf(stderr, "citygen: %s: %s\n", output.c_str(), error.c_str());
    return 1;
  }
  std::fprintf(stderr, "citygen: %s: %u streets, %zu nodes, %zu ways, %zu relations\n",
               output.c_str(), city.StreetCount(), city.NodeCount(), city.WayCount(),
               city.RelationCount());
  return 0;
}
