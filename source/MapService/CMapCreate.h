// Access to the process-wide map service.
#ifndef QX_MAPDATA_MAPSERVICE_CMAPCREATE_H
#define QX_MAPDATA_MAPSERVICE_CMAPCREATE_H

#include "MapService/CMapService.h"
#include "QX_Export.h"

namespace Velmor {

class QX_MAPDATA_API CMapCreate {
 public:
  // The process-wide map service, made on the first call; the argument is not used.
  // The service lives until the process ends and must not be destroyed. When it cannot
  // be made, a stand-in is returned whose operations all fail (0, -1, -1.0 or null) and
  // draw nothing, and the next call tries again.
  static CMapService& GetMapService(void* unused);

  // Copies nothing; returns this object.
  CMapCreate& operator=(const CMapCreate&);
};

}  // namespace Velmor

#endif  // QX_MAPDATA_MAPSERVICE_CMAPCREATE_H
