// The administrative-area wrapper: ownership of the engine object, the forwarding queries
// and the library's own count of an area's children.
#include "MapData/CRoam.h"

#include <cstddef>

#include "QX_Integers.h"

#include "MapData/XEL_Config.h"
#include "MapData/XEL_Roam.h"

namespace Velmor {

namespace {

// The area code that names no area; codes are 32 bits on the device.
const QxUInt32 kNoArea = 0xFFFFFFFFu;
// GetChildAdaCount gives the engine room for this many codes only: it needs the counter.
const unsigned short kCountCapacity = 1;

// The attached flag of a copy: a copy never becomes a second owner, so an owned object is
// held attached; an empty or attached source passes on its own flag.
int CopiedAttachedFlag(XEL_ROAM handle, int attached) {
  return handle != NULL && attached == 0 ? 1 : attached;
}

}  // namespace

CRoam::CRoam() : m_handle(NULL), m_attached(0) {}

CRoam::CRoam(const CRoam& other)
    : m_handle(other.m_handle),
      m_attached(CopiedAttachedFlag(other.m_handle, other.m_attached)) {}

CRoam& CRoam::operator=(const CRoam& other) {
  // Assigning an owner to itself must leave it the owner, or its object would never be
  // released.
  if (this == &other) return *this;
  m_handle = other.m_handle;
  m_attached = CopiedAttachedFlag(other.m_handle, other.m_attached);
  return *this;
}

CRoam::~CRoam() { Destroy(); }

int CRoam::Create(XEL_FILES files) {
  Destroy();
  m_handle = XelRoamCreate(files);
  if (m_handle == NULL) return 0;
  m_attached = 0;  // this wrapper created the object and owns it
  return 1;
}

int CRoam::Create(XEL_FILES files, const char* cfgFile, const char* arg) {
  if (Create(files) == 0) return 0;
  // The area object's configuration fails only on 0; negative results are success.
  if (XelCfgConfigRoamHandle(cfgFile, m_handle, arg) != 0) return 1;
  Destroy();
  return 0;
}

int CRoam::Config(const char* cfgFile, const char* arg) {
  return XelCfgConfigRoamHandle(cfgFile, m_handle, arg);
}

void CRoam::Destroy() {
  if (m_handle != NULL && m_attached == 0) XelRoamDestroy(m_handle);  // the owner releases
  m_handle = NULL;
}

int CRoam::Attach(XEL_ROAM roam) {
  Destroy();
  m_attached = 1;
  m_handle = roam;
  return 1;
}

XEL_ROAM CRoam::Detach() {
  XEL_ROAM roam = m_handle;
  m_handle = NULL;
  m_attached = 0;
  return roam;
}

CRoam::operator XEL_ROAM() { return m_handle; }

unsigned long CRoam::RootAda() { return XelRoamRootAda(m_handle); }

unsigned long CRoam::ParentAda(unsigned long area) { return XelRoamParentAda(m_handle, area); }

unsigned long CRoam::ChildAda(unsigned long area, const tagLonLat& position) {
  return XelRoamChildAda(m_handle, area, position);
}

int CRoam::ChildrenAda(unsigned long area, unsigned long* codes, unsigned short capacity,
                       unsigned short& count) {
  return XelRoamChildrenAda(m_handle, area, codes, capacity, count);
}

int CRoam::GetChildAdaCount(unsigned long area) {
  if (static_cast<QxUInt32>(area) == kNoArea) return -1;
  unsigned long codes[kCountCapacity] = {};  // written by the engine, never read
  unsigned short count = 0;
  const int result = XelRoamChildrenAda(m_handle, area, codes, kCountCapacity, count);
  if (result > 0) return static_cast<int>(count) + 1;  // 1 to 65536
  return result;
}

unsigned long CRoam::MatchAda(const tagLonLat& first, const tagLonLat& second) {
  return XelRoamRightAda(m_handle, first, second);
}

unsigned long CRoam::RightAda(const tagLonLat& first, const tagLonLat& second) {
  return XelRoamRightAda(m_handle, first, second);
}

int CRoam::GetAdaID(const char* text, unsigned long* const codes, unsigned short capacity,
                    int option) {
  return XelRoamGetAdaID(m_handle, text, codes, capacity, option);
}

int CRoam::GetAdaBound(unsigned long area, tagLonLat& first, tagLonLat& second) {
  return XelRoamAdaBound(m_handle, area, first, second);
}

void CRoam::Bound(tagLonLat& first, tagLonLat& second) {
  XelRoamBound(m_handle, first, second);  // the engine's result is not passed on
}

int CRoam::GetAdaAttr(unsigned long area, unsigned long& number, tagLonLat& position,
                      char* text) {
  return XelRoamGetAdaAttr(m_handle, area, number, position, text);
}

int CRoam::RetrieveAdaRgn(unsigned long area) { return XelRoamRetrieveAdaRgn(m_handle, area); }

int CRoam::NextAdaRgn(tagLonLat*& points) { return XelRoamNextRgn(m_handle, points); }

unsigned long CRoam::NextRgn(unsigned long& number, tagLonLat& position, char* text,
                             tagLonLat*& points) {
  const int result = XelRoamNextRgn(m_handle, number, position, text, points);
  // The device's unsigned long is 32 bits: the result keeps the int's bit pattern, so -1
  // is 4294967295 on every host.
  return static_cast<unsigned long>(static_cast<QxUInt32>(result));
}

int CRoam::OpenColorFile(const char* path, int option) {
  return XelRoamOpenCfg(m_handle, path, option);
}

int CRoam::SetAdaColor(unsigned long area, unsigned long color) {
  return XelRoamSetAdaColor(m_handle, area, color);
}

}  // namespace Velmor
