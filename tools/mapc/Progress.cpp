// The progress line: at most a few updates a second, written with a carriage return.
#include "Progress.h"

#include <algorithm>

namespace QxHost {
namespace {

// Keeps one status line current by overwriting it from its start. Stage opens a pass, Show redraws
// within the interval's limit and Done blanks the line; they share width_, the length of the text
// now on display.
constexpr std::chrono::milliseconds kInterval{200};

}  // namespace

void Progress::Stage(const char* name, std::uint64_t total) {
  stage_ = name;
  total_ = total;
  shown_ = std::chrono::steady_clock::time_point{};
  Show(0, total);
}

void Progress::Show(std::uint64_t done, std::uint64_t total) {
  if (!on_) return;
  if (total == 0) total = total_;
  auto now = std::chrono::steady_clock::now();
  // A count of 0 is exempt from the interval, so a new stage appears at once.
  if (done != 0 && now - shown_ < kInterval) return;
  shown_ = now;
  char line[128];
  int n = total != 0 && done <= total
              ? std::snprintf(line, sizeof line, "mapc: %s: %llu of %llu objects (%d%%)",
                              stage_.c_str(), static_cast<unsigned long long>(done),
                              static_cast<unsigned long long>(total),
                              static_cast<int>(done * 100 / total))
              : std::snprintf(line, sizeof line, "mapc: %s: %llu objects", stage_.c_str(),
                              static_cast<unsigned long long>(done));
  // snprintf returns the length it wanted, which may exceed the buffer; the cap is the 127
  // characters it can hold.
  std::size_t length = n > 0 ? std::min(static_cast<std::size_t>(n), sizeof line - 1) : 0;
  // Blanks cover the rest of a longer previous line: after 40 characters, a line of 30 gets 10.
  std::fprintf(out_, "\r%s%*s", line, static_cast<int>(width_ > length ? width_ - length : 0), "");
  std::fflush(out_);
  width_ = length;
}

void Progress::Done() {
  if (!on_ || width_ == 0) return;
  std::fprintf(out_, "\r%*s\r", static_cast<int>(width_), "");
  std::fflush(out_);
  width_ = 0;
}

}  // namespace QxHost
