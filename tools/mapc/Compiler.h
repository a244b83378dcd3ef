// The map compiler's job: reads OpenStreetMap inputs, classifies them with a mapping and
// writes one map file under a temporary name, renamed when it is complete.
#ifndef QX_MAPC_COMPILER_H
#define QX_MAPC_COMPILER_H

#include <string>
#include <vector>

namespace QxHost {

class Compiler {
 public:
  struct Options {
    std::string mappingPath;  // empty: the default mapping
    std::string output;
    std::vector<std::string> inputs;
  };

  // Compiles; 0 on success, 1 on a failed job with a one-line message on standard error.
  // Progress goes to standard error; no output or temporary file is left on failure.
  static int Run(const Options& options);
};

}  // namespace QxHost

#endif  // QX_MAPC_COMPILER_H
