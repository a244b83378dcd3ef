// The display of a long compile's progress: one line on standard error, rewritten in
// place as a pass goes on and wiped when it ends, so that the lines of the report stay
// as they are. Off, it prints nothing.
#ifndef QX_MAPC_PROGRESS_H
#define QX_MAPC_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace QxHost {

class Progress {
 public:
  Progress(bool on, std::FILE* out) : on_(on), out_(out) {}

  // A pass begins over `total` objects (0: not known).
  void Stage(const char* name, std::uint64_t total);
  // The pass has done `done` objects of `total` (0: the stage's total).
  void Show(std::uint64_t done, std::uint64_t total = 0);
  // The pass ended, or a line of the report follows: the progress line is wiped.
  void Done();

 private:
  bool on_;
  std::FILE* out_;
  std::string stage_;
  std::uint64_t total_ = 0;
  std::chrono::steady_clock::time_point shown_{};
  std::size_t width_ = 0;
};

}  // namespace QxHost

#endif  // QX_MAPC_PROGRESS_H
