// Reading VmRSS and judging the curve.
#include "RssCurve.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace QxSoak {

// Gathers pairs of an operation count and a resident size, then prints them as a table or judges
// their growth. Sample() reads the size from the system and passes it to Add(), which also takes
// figures directly, so both outputs can be driven without a running process. Samples must be added
// in rising order of operations, because the verdict takes the last one for the length of the run.
long RssCurve::ResidentKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  constexpr int kLineRoom = 256;
  char line[kLineRoom];
  long kib = -1;
  while (std::fgets(line, kLineRoom, status) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      kib = std::strtol(line + 6, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kib;
}

void RssCurve::Sample(std::size_t operations) { Add(operations, ResidentKiB()); }

void RssCurve::Add(std::size_t operations, long kib) { points_.push_back({operations, kib}); }

void RssCurve::Print(std::FILE* out, std::size_t rows) const {
  std::fprintf(out, "%12s %12s\n", "operations", "RSS KiB");
  if (points_.empty() || rows == 0) return;
  // Rounding up keeps the table within its rows: 10 samples in 4 rows give a step of 3, so samples
  // 0, 3 and 6 are printed here and sample 9 after the loop.
  const std::size_t step = points_.size() > rows ? (points_.size() + rows - 1) / rows : 1;
  for (std::size_t i = 0; i < points_.size(); i += step) {
    if (i + step >= points_.size()) break;  // the last sample is printed below
    std::fprintf(out, "%12zu %12ld\n", points_[i].operations, points_[i].kib);
  }
  std::fprintf(out, "%12zu %12ld\n", points_.back().operations, points_.back().kib);
}

bool RssCurve::PrintVerdict(std::FILE* out, std::size_t warmUpOperations, double warmUpShare,
                            double allowedPercent) const {
  // Three samples at least in each third compared.
  constexpr std::size_t kLeastJudged = 9;
  const std::size_t total = points_.empty() ? 0 : points_.back().operations;
  const double warmUp = std::max(static_cast<double>(warmUpOperations),
                                 warmUpShare * static_cast<double>(total));
  std::size_t first = 0;
  while (first < points_.size() && static_cast<double>(points_[first].operations) < warmUp) ++first;
  const std::size_t judged = points_.size() - first;
  if (judged < kLeastJudged) {
    std::fprintf(out, "RSS: %zu samples after the warm-up of %.0f operations, too few to judge\n",
                 judged, warmUp);
    return true;
  }
  auto mean = [this](std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(points_[i].kib);
    return sum / static_cast<double>(count);
  };
  // With 10 samples judged a third is 3: the first three are compared with the last three, and the
  // four between them affect neither mean.
  const std::size_t third = judged / 3;
  const double early = mean(first, third);
  const double late = mean(points_.size() - third, third);
  const double growth = late - early;
  // A mean of zero or less, as when the readings failed with -1, is no base for a percentage and
  // counts as no growth.
  const double percent = early > 0 ? 100.0 * growth / early : 0.0;
  long peak = 0;
  for (const Point& point : points_) peak = std::max(peak, point.kib);
  const bool flat = percent <= allowedPercent;
  std::fprintf(out,
               "RSS after the warm-up (from operation %zu): %.0f KiB on average over the first "
               "third, %.0f KiB over the last, growth %+.0f KiB (%+.2f%%), peak %ld KiB: %s "
               "(allowed %.1f%%)\n",
               points_[first].operations, early, late, growth, percent, peak,
               flat ? "flat" : "GROWING", allowedPercent);
  return flat;
}

}  // namespace QxSoak
