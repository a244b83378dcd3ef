// The structures behind the engine's opaque handles, shared by the host engine's five
// libraries. Each holds the engine objects it was created on, which outlive it.
#ifndef QX_HOST_HOST_HANDLES_H
#define QX_HOST_HOST_HANDLES_H

#include <vector>

#include "AreaTree.h"
#include "FileSet.h"
#include "MapData/XEL_Types.h"
#include "Reader.h"

struct XEL_FILES_tag {
  QxHost::FileSet set;
};

// A feature reader: the walk, the limits and the point storage of one reader, on the
// file set it was created on.
struct XEL_READER_tag {
  explicit XEL_READER_tag(XEL_FILES f) : files(f), reader(f->set) {}
  XEL_FILES files;
  QxHost::Reader reader;
  std::vector<int> ringSizes;  // what XelHostFeatureGeometry hands out last
};

// An administrative-area object: the area hierarchy of the file set and the colours kept
// for drawing areas (per level from the configuration or a colour file, per area from
// XelRoamSetAdaColor).
struct XEL_ROAM_tag {
  explicit XEL_ROAM_tag(XEL_FILES f) : files(f), areas(f->set) {}
  XEL_FILES files;
  QxHost::AreaTree areas;
  // The points of the region last delivered by XelRoamNextRgn.
  std::vector<tagLonLat> regionPoints;
};

#endif  // QX_HOST_HOST_HANDLES_H
