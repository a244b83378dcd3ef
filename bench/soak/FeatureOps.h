// The soak's operations on the feature reader and the administrative-area object of the
// map service's center: walks within limits, attributes, points and reversed identifiers,
// nearest features, identifier scans, the area tree, area lookups, regions and colours.
#ifndef QX_SOAK_FEATURE_OPS_H
#define QX_SOAK_FEATURE_OPS_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "SoakState.h"

namespace QxSoak {

class FeatureOps {
 public:
  explicit FeatureOps(SoakState& state);

  // One operation of the kind `kind` (below kKinds), its arguments from the generator.
  void Run(std::size_t kind);
  static constexpr std::size_t kKinds = 9;

 private:
  // The limits a walk was started with, which every feature it delivers must meet.
  struct Limits {
    bool rect = false;
    tagLonLat min{0, 0};
    tagLonLat max{0, 0};
    std::vector<std::string> categories;  // names, and prefixes ending in '.'
    char kind = 0;                        // 'p', 'l' or 'a' alone; 0 any
  };

  void Walk();
  void UndisturbedWalk();
  void ById();
  void Nearest();
  void Scan();
  void AreaTree();
  void AreaByName();
  void Regions();
  void Colours();

  Limits SetLimits();
  void ClearLimits();
  // Reads up to `count` features of the running walk, checking each against the limits;
  // the identifiers read.
  std::vector<_XEL_FEATURE_ID> ReadWalk(const Limits& limits, std::size_t count);
  // The code of the root area of an open file, 0 when none is open.
  unsigned long SomeRoot();

  SoakState& state_;
  SoakRandom& random_;
  // How many identifiers a whole scan delivered, per set of open files (their indexes).
  std::map<std::vector<std::size_t>, std::size_t> scanned_;
};

}  // namespace QxSoak

#endif  // QX_SOAK_FEATURE_OPS_H
