// The resident memory of the soak's process over a run: one sample every so many
// operations, the curve as a table and a verdict on its growth after the warm-up.
#ifndef QX_SOAK_RSS_CURVE_H
#define QX_SOAK_RSS_CURVE_H

#include <cstddef>
#include <cstdio>
#include <vector>

namespace QxSoak {

class RssCurve {
 public:
  // The process's resident memory now, in KiB (VmRSS of /proc/self/status); -1 when the
  // system does not say.
  static long ResidentKiB();

  // Records the resident memory after `operations` operations.
  void Sample(std::size_t operations);
  // Records a sample of `kib` KiB after `operations` operations.
  void Add(std::size_t operations, long kib);
  // Prints the samples (operations, KiB), at most `rows` of them evenly spread, the last
  // always among them.
  void Print(std::FILE* out, std::size_t rows) const;
  // Judges the growth after the warm-up: from the first sample at or after
  // `warmUpOperations` operations (and after `warmUpShare` of the run: 0.1 the 10% mark),
  // the mean of the last third of the samples against the mean of the first third, so
  // that the rise of the first operations (caches filling) and the ups and downs of single
  // samples (what the last operations held) do not count. Prints it in KiB and percent
  // and whether it stays within `allowedPercent`; true when it does (or when too few
  // samples follow the warm-up to tell).
  bool PrintVerdict(std::FILE* out, std::size_t warmUpOperations, double warmUpShare,
                    double allowedPercent) const;

 private:
  struct Point {
    std::size_t operations;
    long kib;
  };
  std::vector<Point> points_;
};

}  // namespace QxSoak

#endif  // QX_SOAK_RSS_CURVE_H
