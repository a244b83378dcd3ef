// The structures behind the engine's opaque handles, shared by the host engine's five
// libraries. Each holds the engine objects it was created on, which outlive it.
#ifndef QX_HOST_HOST_HANDLES_H
#define QX_HOST_HOST_HANDLES_H

#include "FileSet.h"
#include "MapData/XEL_Types.h"

struct XEL_FILES_tag {
  QxHost::FileSet set;
};

#endif  // QX_HOST_HOST_HANDLES_H
