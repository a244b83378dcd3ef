// The map file set wrapper: ownership of the engine file set and the file operations.
#include "MapData/CMapFiles.h"

#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"

namespace Velmor {

namespace {

// The attached flag of a copy: a copy never becomes a second owner, so an owned set is
// held attached; an empty or attached source passes on its own flag.
int CopiedAttachedFlag(XEL_FILES handle, int attached) {
  return handle != nullptr && attached == 0 ? 1 : attached;
}

}  // namespace

CMapFiles::CMapFiles() : m_handle(nullptr), m_attached(0) {}

CMapFiles::CMapFiles(const CMapFiles& other)
    : m_handle(other.m_handle),
      m_attached(CopiedAttachedFlag(other.m_handle, other.m_attached)) {}

CMapFiles& CMapFiles::operator=(const CMapFiles& other) {
  // Assigning an owner to itself must leave it the owner, or its set would never be
  // released.
  if (this == &other) return *this;
  m_handle = other.m_handle;
  m_attached = CopiedAttachedFlag(other.m_handle, other.m_attached);
  return *this;
}

CMapFiles::~CMapFiles() { Destroy(); }

int CMapFiles::Create() {
  Destroy();
  m_handle = XelFilesCreate();
  if (m_handle == nullptr) return 0;
  m_attached = 0;  // this wrapper created the set and owns it
  return 1;
}

int CMapFiles::Create(const char* cfgFile, const char* dataDir) {
  if (Create() == 0) return 0;
  // The file set's configuration fails only on a negative result; 0 is success.
  if (XelCfgConfigFilesHandle(cfgFile, m_handle, dataDir) >= 0) return 1;
  Destroy();
  return 0;
}

int CMapFiles::Config(const char* cfgFile, const char* dataDir) {
  return XelCfgConfigFilesHandle(cfgFile, m_handle, dataDir);
}

void CMapFiles::Destroy() {
  if (m_handle != nullptr && m_attached == 0) XelFilesDestroy(m_handle);  // the owner releases
  m_handle = nullptr;
}

int CMapFiles::Attach(XEL_FILES files) {
  Destroy();
  m_attached = 1;
  m_handle = files;
  return 1;
}

XEL_FILES CMapFiles::Detach() {
  XEL_FILES files = m_handle;
  m_handle = nullptr;
  m_attached = 0;
  return files;
}

CMapFiles::operator XEL_FILES() { return m_handle; }

int CMapFiles::OpenFile(const char* path, int option) {
  return XelFilesOpen(m_handle, path, option);
}

void CMapFiles::CloseFile(int file) {
  if (m_handle != nullptr) XelFilesCloseFile(m_handle, file);
}

void CMapFiles::CloseAll() {
  if (m_handle != nullptr) XelFilesCloseAll(m_handle);
}

int CMapFiles::GetBound(tagLonLat& first, tagLonLat& second) {
  if (m_handle == nullptr) return 0;
  return XelFilesGetBound(m_handle, first, second);
}

int CMapFiles::GetBound(_Bin_LonLat& first, _Bin_LonLat& second) {
  if (m_handle == nullptr) return 0;
  return XelFilesGetBound(m_handle, first, second);
}

}  // namespace Velmor
