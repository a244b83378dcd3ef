// The map data center and the two process-wide centers.
#include "MapData/CDORVCenter.h"

#include <cstddef>

namespace Velmor {

CDORVCenter::CDORVCenter() {}

CDORVCenter::CDORVCenter(const CDORVCenter& other)
    : m_mapFiles(other.m_mapFiles),
      m_mapReader(other.m_mapReader),
      m_roam(other.m_roam),
      m_geocoder(other.m_geocoder) {}

CDORVCenter& CDORVCenter::operator=(const CDORVCenter& other) {
  m_mapFiles = other.m_mapFiles;
  m_mapReader = other.m_mapReader;
  m_roam = other.m_roam;
  m_geocoder = other.m_geocoder;
  return *this;
}

CDORVCenter::~CDORVCenter() { Destroy(); }

CMapFiles& CDORVCenter::GetMapFile() { return m_mapFiles; }

CMapReader& CDORVCenter::GetMapReader() { return m_mapReader; }

CRoam& CDORVCenter::GetRoam() { return m_roam; }

CGeocoder& CDORVCenter::GetGeocoder() { return m_geocoder; }

int CDORVCenter::Create(const char* cfgFile, const char* roamArg, const char* dataDir,
                        const char* fileList) {
  if (cfgFile == NULL) return 0;
  // Each wrapper would release its own old object as it is re-created, the file set
  // first; releasing all of them first keeps the order of dependency.
  Destroy();

  int made = fileList == NULL ? m_mapFiles.Create(cfgFile, dataDir)
                                 : m_mapFiles.CreateEx(cfgFile, dataDir, fileList);
  if (made == 0) return 0;
  if (m_mapReader.Create(m_mapFiles) == 0) return 0;
  if (m_roam.Create(m_mapFiles, cfgFile, roamArg) == 0) return 0;
  if (m_geocoder.Create(m_mapReader, cfgFile, m_roam) == 0) return 0;
  return 1;
}

int CDORVCenter::Destroy() {
  m_geocoder.Destroy();
  m_roam.Destroy();
  m_mapReader.Destroy();
  m_mapFiles.Destroy();
  return 1;
}

CDORVCenter& GetDorvCenter(DORV_CENTER_TYPE_tag type) {
  // Function-local statics: each center is made on its first request, none when the
  // module is loaded, and the runtime destroys them at unload in the reverse order in
  // which they were made.
  if (static_cast<int>(type) == 0) {
    static CDORVCenter queryCenter;
    return queryCenter;
  }
  static CDORVCenter mapServiceCenter;
  return mapServiceCenter;
}

}  // namespace Velmor
