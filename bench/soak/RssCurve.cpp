// Reading VmRSS and judging the curve.
#include "RssCurve.h"

#include <cstdlib>
#include <cstring>

namespace QxSoak {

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

void RssCurve::Sample(std::size_t operations) { points_.push_back({operations, ResidentKiB()}); }

void RssCurve::Print(std::FILE* out, std::size_t rows) const {
  std::fprintf(out, "%12s %12s\n", "operations", "RSS KiB");
  if (points_.empty() || rows == 0) return;
  const std::size_t step = points_.size() > rows ? (points_.size() + rows - 1) / rows : 1;
  for (std::size_t i = 0; i < points_.size(); i += step) {
    if (i + step >= points_.size()) break;  // the last sample is printed below
    std::fprintf(out, "%12zu %12ld\n", points_[i].operations, points_[i].kib);
  }
  std::fprintf(out, "%12zu %12ld\n", points_.back().operations, points_.back().kib);
}

bool RssCurve::PrintVerdict(std::FILE* out, double warmUpShare, double allowedPercent) const {
  if (points_.size() < 2) {
    std::fprintf(out, "RSS: too few samples to judge\n");
    return true;
  }
  const std::size_t total = points_.back().operations;
  const Point* warm = &points_.front();
  for (const Point& point : points_) {
    if (static_cast<double>(point.operations) >= warmUpShare * static_cast<double>(total)) {
      warm = &point;
      break;
    }
  }
  const long growth = points_.back().kib - warm->kib;
  const double percent =
      warm->kib > 0 ? 100.0 * static_cast<double>(growth) / static_cast<double>(warm->kib) : 0.0;
  long peak = 0;
  for (const Point& point : points_) peak = point.kib > peak ? point.kib : peak;
  const bool flat = percent <= allowedPercent;
  std::fprintf(out,
               "RSS after warm-up (operation %zu): %ld KiB, at the end: %ld KiB, growth %+ld KiB "
               "(%+.2f%%), peak %ld KiB: %s (allowed %.1f%%)\n",
               warm->operations, warm->kib, points_.back().kib, growth, percent, peak,
               flat ? "flat" : "GROWING", allowedPercent);
  return flat;
}

}  // namespace QxSoak
