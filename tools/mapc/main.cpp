// mapc: compiles OpenStreetMap data into one map file.
//   mapc [--mapping FILE] [--overwrite] [--progress | --no-progress] -o OUT INPUT...
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Compiler.h"
#include "MapFormat.h"
#include "TempFile.h"

namespace {

const char kUsage[] =
    "usage: mapc [--mapping FILE] [--overwrite] [--progress | --no-progress] -o OUT INPUT...";

// Returns the exit status 2, so that a caller in main can report and leave in one statement.
int Usage(const char* problem) {
  std::fprintf(stderr, "mapc: %s (%s)\n", problem, kUsage);
  return 2;
}

}  // namespace

// Arguments are taken left to right, and the first faulty one, --version or help ends the run
// before compiling starts. Status 1 means an exception was caught; otherwise the status is what
// Run returns.
int main(int argc, char** argv) {
  QxHost::Compiler::Options options;
  // Set before the loop so that either progress flag overrides it; the last one given wins.
  options.progress = isatty(STDERR_FILENO) != 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--version") == 0) {
      std::printf("mapc %s (map format version %d)\n", QX_VERSION, QxHost::kFormatVersion);
      return 0;
    }
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      std::printf("%s\n  INPUT: OpenStreetMap data (.osm, .osm.bz2, .osm.gz, .osm.pbf)\n"
                  "  --overwrite: replace OUT also when it is an input or not a map file\n"
                  "  --progress, --no-progress: a progress line on standard error (by\n"
                  "    default when standard error is a terminal)\n",
                  kUsage);
      return 0;
    }
    if (std::strcmp(arg, "--overwrite") == 0) {
      options.overwrite = true;
    } else if (std::strcmp(arg, "--progress") == 0 || std::strcmp(arg, "--no-progress") == 0) {
      // Index 2 is 'p' in "--progress" but 'n' in "--no-progress".
      options.progress = arg[2] == 'p';
    } else if (std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--mapping") == 0) {
      // The next argument is the value even if it starts with a dash: "-o --overwrite" names the
      // output "--overwrite".
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return Usage("option needs a value");
      (arg[1] == 'o' ? options.output : options.mappingPath) = argv[++i];
    } else if (arg[0] == '-' && arg[1] != '\0') {
      // A lone "-" does not come here but counts as an input.
      return Usage((std::string("unknown option ") + arg).c_str());
    } else {
      options.inputs.emplace_back(arg);
    }
  }
  if (options.output.empty()) return Usage("no output file (-o OUT)");
  if (options.inputs.empty()) return Usage("no input file");
  QxHost::TempFile::RemoveOnSignals();
  // Catching makes the stack unwind, so destructors such as TempFile's run; an uncaught exception
  // may end the process without them.
  try {
    return QxHost::Compiler::Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mapc: %s: %s\n", options.output.c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "mapc: %s: failed\n", options.output.c_str());
  }
  return 1;
}
