// The map compiler's job: reads OpenStreetMap inputs, classifies them with a mapping and
// writes one map file under a temporary name, renamed when it is complete.
#ifndef QX_MAPC_COMPILER_H
#define QX_MAPC_COMPILER_H

#include <cstdio>
#include <string>
#include <vector>

namespace QxHost {

class Compiler {
 public:
  struct Options {
    std::string mappingPath;  // empty: the default mapping
    std::string output;
    std::vector<std::string> inputs;
    // Replace an output that is one of the inputs or a file other than a map file; an
    // older map file is replaced without it.
    bool overwrite = false;
    // A progress line on the messages while the passes run.
    bool progress = false;
    std::FILE* messages = nullptr;  // progress and the failure; null: standard error
  };

  // Compiles; 0 on success, 1 on a failed job with a one-line message as the last line
  // of the messages. Progress goes there too; no output or temporary file is left on
  // failure, and a file of the output's name stays as it was. An output that is one of
  // the inputs, or an existing file that is not a map file, is refused unless
  // `overwrite` is set.
  static int Run(const Options& options);
};

}  // namespace QxHost

#endif  // QX_MAPC_COMPILER_H
