// The one error type of qxmap's layers: a one-line message and the exit status it stands
// for (1 a failed job, 2 bad usage).
#ifndef QXMAP_CLI_ERROR_H
#define QXMAP_CLI_ERROR_H

#include <stdexcept>
#include <string>

namespace QxMap {

class CliError : public std::runtime_error {
 public:
  static constexpr int kFailed = 1;
  static constexpr int kUsage = 2;

  CliError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

// A request that cannot be understood: unknown option, bad number, missing argument.
inline CliError UsageError(const std::string& message) {
  return CliError(CliError::kUsage, message);
}
// A request understood but not carried out: no data set, no result, unwritable file.
inline CliError JobError(const std::string& message) {
  return CliError(CliError::kFailed, message);
}

}  // namespace QxMap

#endif  // QXMAP_CLI_ERROR_H
