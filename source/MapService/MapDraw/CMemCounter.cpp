// Memory counter of the drawing object.
#include "MapService/MapDraw/CMemCounter.h"

#include <cstdio>
#include <cstring>

namespace Velmor {

namespace {

// Kilobytes of a byte count, in unsigned 32-bit arithmetic as on the device.
QxUInt32 Kilobytes(QxUInt32 bytes) { return bytes >> 10; }

}  // namespace

CMemCounter::CMemCounter() : physBefore(0), physAfter(0), virtBefore(0), virtAfter(0) {
  std::memset(&status, 0, sizeof(status));
  status.dwLength = sizeof(MEMORYSTATUS);
}

void CMemCounter::SnapshotBefore() {
  GlobalMemoryStatus(&status);
  physBefore = status.dwTotalPhys - status.dwAvailPhys;
  virtBefore = status.dwTotalVirtual - status.dwAvailVirtual;
}

void CMemCounter::SnapshotAfter() {
  GlobalMemoryStatus(&status);
  physAfter = status.dwTotalPhys - status.dwAvailPhys;
  virtAfter = status.dwTotalVirtual - status.dwAvailVirtual;
}

char* CMemCounter::Format(char* buf) const {
  if (buf == NULL) return NULL;
  const QxUInt32 phys = physAfter - physBefore;
  const QxUInt32 virt = virtAfter - virtBefore;
  // %lu takes unsigned long, which is wider than 32 bits on some hosts.
  const unsigned long physKb = static_cast<unsigned long>(Kilobytes(phys));
  const unsigned long virtKb = static_cast<unsigned long>(Kilobytes(virt));
#if defined(_WIN32)
  // The device's runtime has _snprintf, not snprintf. _snprintf leaves a text that fills
  // the room unterminated, so the last character is kept for the zero.
  const int n = _snprintf(buf, kTextSize - 1, "PhsMem:%luKB VirMem:%luKB", physKb, virtKb);
  buf[kTextSize - 1] = '\0';
#else
  const int n = std::snprintf(buf, kTextSize, "PhsMem:%luKB VirMem:%luKB", physKb, virtKb);
#endif
  return n > 0 ? buf : NULL;
}

}  // namespace Velmor
