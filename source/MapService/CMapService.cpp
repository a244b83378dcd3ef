// The map service interface: construction, copying and destruction of the interface
// object, which holds no data.
#include "MapService/CMapService.h"

namespace Velmor {

CMapService::CMapService() {}

CMapService::CMapService(const CMapService&) {}

CMapService& CMapService::operator=(const CMapService&) { return *this; }

CMapService::~CMapService() {}

}  // namespace Velmor
