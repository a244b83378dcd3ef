// Reading VmRSS and VmHWM from /proc/self/status.
#include "MemoryStatus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QxMembound {
namespace {

constexpr int kLineRoom = 256;

// The number of KiB on a "Key:   1234 kB" line, or -1 when the line is another key.
long long ValueOf(const char* line, const char* key) {
  const std::size_t length = std::strlen(key);
  if (std::strncmp(line, key, length) != 0) return -1;
  return std::strtoll(line + length, nullptr, 10);
}

}  // namespace

bool MemoryStatus::Sample() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return false;
  char line[kLineRoom];
  long long resident = -1;
  long long highWater = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    long long value = ValueOf(line, "VmRSS:");
    if (value >= 0) resident = value;
    value = ValueOf(line, "VmHWM:");
    if (value >= 0) highWater = value;
  }
  std::fclose(status);
  if (resident < 0 || highWater < 0) return false;
  residentKiB_ = resident;
  highWaterKiB_ = highWater;
  peakKiB_ = std::max({peakKiB_, resident, highWater});
  return true;
}

}  // namespace QxMembound
