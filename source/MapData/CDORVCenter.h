// The map data center: the file set, feature reader, administrative-area object and
// geocoder of one open map data set, and the two process-wide centers.
#ifndef QX_MAPDATA_CDORVCENTER_H
#define QX_MAPDATA_CDORVCENTER_H

#include "MapData/CGeocoder.h"
#include "MapData/CMapFiles.h"
#include "MapData/CMapReader.h"
#include "MapData/CRoam.h"
#include "QX_Export.h"

namespace Velmor {

// Chooses a process-wide center. Every value other than 0 selects the second center, so
// the type is an int underneath and any value may be passed: the two bounds give the
// enumeration the whole range of a 32-bit int.
enum DORV_CENTER_TYPE_tag {
  DORV_CENTER_QUERY = 0,        // the center the application keeps for its own queries
  DORV_CENTER_MAP_SERVICE = 1,  // the center the map service draws from
  DORV_CENTER_TYPE_MIN = -0x7FFFFFFF - 1,
  DORV_CENTER_TYPE_MAX = 0x7FFFFFFF
};

// Holds one wrapper of each kind. The reader and the area object are made on the file
// set, the geocoder on the reader and the area object, so they are released in the
// reverse order: geocoder, area object, reader, file set.
class QX_MAPDATA_API CDORVCenter {
 public:
  // An unopened center: four empty wrappers; no engine call.
  CDORVCenter();
  // Copies each wrapper; a copy holds owned engine objects attached, so that they keep
  // their one owner.
  CDORVCenter(const CDORVCenter& other);
  // Assigns each wrapper as the copy does, releasing nothing; returns this object.
  CDORVCenter& operator=(const CDORVCenter& other);
  // Destroy, then the wrappers in reverse order.
  virtual ~CDORVCenter();

  // The file set.
  CMapFiles& GetMapFile();
  // The feature reader.
  CMapReader& GetMapReader();
  // The administrative-area object.
  CRoam& GetRoam();
  // The geocoder.
  CGeocoder& GetGeocoder();

  // Opens a data set from the configuration file cfgFile: the file set (configured by the
  // engine from cfgFile and dataDir when fileList is null, otherwise loaded from cfgFile,
  // dataDir and fileList), then the reader, the area object (configured with cfgFile and
  // roamArg) and the geocoder (configured with cfgFile). Engine objects held before are
  // released first. 1 when all four were made; 0 for a null cfgFile (nothing happens) or
  // when a step fails, the steps behind it then not run and the ones before it kept.
  int Create(const char* cfgFile, const char* roamArg, const char* dataDir, const char* fileList);
  // Releases the owned engine objects: geocoder, area object, reader, file set; always 1.
  int Destroy();

 private:
  CMapFiles m_mapFiles;
  CMapReader m_mapReader;
  CRoam m_roam;
  CGeocoder m_geocoder;
};

// The process-wide center of the type, made on its first request and destroyed when the
// module is unloaded; centers are destroyed in the reverse order of their first requests.
// The first request of each center must not race another request for it.
QX_MAPDATA_API CDORVCenter& GetDorvCenter(DORV_CENTER_TYPE_tag type);

}  // namespace Velmor

#endif  // QX_MAPDATA_CDORVCENTER_H
