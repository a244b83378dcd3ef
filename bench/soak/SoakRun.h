// One soak run: the operations drawn by weight from the seeded generator, the resident
// memory sampled as they go, and the count of each kind of operation.
#ifndef QX_SOAK_SOAK_RUN_H
#define QX_SOAK_SOAK_RUN_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FeatureOps.h"
#include "FileOps.h"
#include "RssCurve.h"
#include "SearchOps.h"
#include "SoakData.h"
#include "SoakState.h"
#include "ViewOps.h"

namespace QxSoak {

class SoakRun {
 public:
  SoakRun(const SoakData& data, std::uint64_t seed);

  // Opens the data set in the map service's center and creates the service's image;
  // false, with the reason, when either fails.
  bool Start(std::string& error);
  // Runs `operations` operations, sampling the resident memory into `curve` before the
  // first and after every `every` of them and the last; throws SoakFailure at the first
  // check that does not hold, with the operation's number in `Operation()`.
  void Run(std::size_t operations, std::size_t every, RssCurve& curve, std::FILE* progress);
  std::size_t Operation() const { return state_.operation; }
  // How many operations of each kind ran, and what the file operations and drawings did.
  void PrintCounts(std::FILE* out) const;

 private:
  struct Kind {
    const char* name;
    int family;  // 0 view, 1 search, 2 feature, 3 file
    std::size_t kind;
    unsigned weight;
    std::size_t runs;
  };

  SoakState state_;
  ViewOps view_;
  SearchOps search_;
  FeatureOps feature_;
  FileOps file_;
  std::vector<Kind> kinds_;
  unsigned totalWeight_ = 0;
  bool trace_ = false;
};

}  // namespace QxSoak

#endif  // QX_SOAK_SOAK_RUN_H
