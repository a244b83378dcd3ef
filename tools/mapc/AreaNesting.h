// The administrative areas of a map file as the compiler collects them: the data set
// itself as the root, and every boundary with its level, nested by geometry.
#ifndef QX_MAPC_AREA_NESTING_H
#define QX_MAPC_AREA_NESTING_H

#include <cstdint>
#include <string>
#include <vector>

#include "FixedBounds.h"
#include "Geodesy.h"
#include "GeometryCodec.h"

namespace QxHost {

struct AdminArea {
  std::uint32_t code = 0;
  std::uint32_t parent = 0;  // 0 for the root
  int level = 0;
  std::string name;
  std::int64_t osmId = 0;
  Geometry rings;
  FixedBounds box;
  FixedPoint label{0, 0};
  double size = 0;  // square metres
};

class AreaNesting {
 public:
  // Takes one boundary; its label point is computed here.
  void Add(int level, const std::string& name, std::int64_t osmId, Geometry rings);

  // Gives codes (root 1, then by level and name) and parents: the smallest area of a
  // lower level that holds the area's label point, else the root. The root takes `name`
  // and `bounds`.
  void Build(const std::string& name, const FixedBounds& bounds);

  // The root first, then the others in the order of their codes (after Build).
  const std::vector<AdminArea>& Areas() const { return areas_; }

 private:
  std::vector<AdminArea> areas_;
};

}  // namespace QxHost

#endif  // QX_MAPC_AREA_NESTING_H
