// Memory counter of the drawing object.
#include "MapService/MapDraw/CMemCounter.h"

#include <cstdio>
#include <cstring>

namespace Velmor {

namespace {

// Kilobytes of a byte count, in unsigned 32-bit arithmetic as on the device.
std::uint32_t Kilobytes(std::uint32_t bytes) { return bytes >> 10; }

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
  if (buf == nullptr) return nullptr;
  const std::uint32_t phys = physAfter - physBefore;
  const std::uint32_t virt = virtAfter - virtBefore;
  // %lu takes unsigned long, which is wider than 32 bits on some hosts.
  const int n = std::snprintf(buf, kTextSize, "PhsMem:%luKB VirMem:%luKB",
                              static_cast<unsigned long>(Kilobytes(phys)),
                              static_cast<unsigned long>(Kilobytes(virt)));
  return n > 0 ? buf : nullptr;
}

}  // namespace Velmor
