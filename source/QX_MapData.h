// The library's whole interface in one include: the engine declarations and the exported
// classes over them.
#ifndef QX_MAPDATA_QX_MAPDATA_H
#define QX_MAPDATA_QX_MAPDATA_H

#include "MapData/XEL_Types.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"
#include "MapData/XEL_Read.h"
#include "MapData/XEL_Roam.h"
#include "MapData/XEL_Geocode.h"
#include "MapData/XEL_Image.h"

#include "MapData/CMapFiles.h"
#include "MapData/CMapReader.h"
#include "MapData/CRoam.h"
#include "MapData/CGeocoder.h"
#include "MapData/CDORVCenter.h"

#include "MapService/CMapOverlay.h"
#include "MapService/CMapService.h"
#include "MapService/CMapCreate.h"

#endif  // QX_MAPDATA_QX_MAPDATA_H
