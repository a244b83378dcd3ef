// Configuration functions of the map engine: each configures one engine object from a
// configuration file path.
#ifndef QX_MAPDATA_XEL_CONFIG_H
#define QX_MAPDATA_XEL_CONFIG_H

#include "MapData/XEL_Types.h"

// Configures a file set from the configuration file and the data directory; negative
// means failure, 0 and above success.
int XelCfgConfigFilesHandle(const char* cfgFile, XEL_FILES files, const char* dataDir);
// Configures an administrative-area object; 0 means failure.
int XelCfgConfigRoamHandle(const char* cfgFile, XEL_ROAM roam, const char* arg);
// Configures a geocoder; 0 means failure.
int XelCfgConfigGeoHandle(const char* cfgFile, XEL_GEOCODE geo);
// Configures a map image; 0 means failure.
int XelCfgConfigImageHandle(const char* cfgFile, XEL_IMAGE image, const char* arg);

#endif  // QX_MAPDATA_XEL_CONFIG_H
