// Where the compiler puts an area's label: a point inside the area, on its main land.
#ifndef QX_MAPC_LABEL_POINT_H
#define QX_MAPC_LABEL_POINT_H

#include "GeometryCodec.h"

namespace QxHost {

class LabelPoint {
 public:
  // The middle of the widest stretch inside the area on one of several horizontal lines
  // across its largest ring; the first point for rings that enclose nothing.
  static FixedPoint Of(const Geometry& geometry);
};

}  // namespace QxHost

#endif  // QX_MAPC_LABEL_POINT_H
