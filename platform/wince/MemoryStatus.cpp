// GlobalMemoryStatus from the host's own figures: physical memory and swap of the
// machine, and the address space of this process.
#include <cstdint>
#include <cstdio>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysinfo.h>
#endif

#include <windows.h>

namespace {

constexpr std::uint64_t kDwordMax = std::numeric_limits<DWORD>::max();

DWORD ClampToDword(std::uint64_t value) {
  return static_cast<DWORD>(value < kDwordMax ? value : kDwordMax);
}

// A total and what is free of it, for fields of 32 bits: a total above 4 GB reads as
// 4 GB less one byte, and the free part shrinks with it so that the amount in use,
// which is what callers compute, stays true up to that limit.
void ClampPair(std::uint64_t total, std::uint64_t avail, DWORD& totalField, DWORD& availField) {
  const std::uint64_t used = total - (avail < total ? avail : total);
  totalField = ClampToDword(total);
  availField = totalField - ClampToDword(used < totalField ? used : totalField);
}

struct HostMemory {
  std::uint64_t totalPhys = 0;
  std::uint64_t availPhys = 0;
  std::uint64_t totalSwap = 0;
  std::uint64_t availSwap = 0;
};

HostMemory ReadHostMemory() {
  HostMemory memory;
#if defined(__linux__)
  struct sysinfo info = {};
  if (sysinfo(&info) == 0) {
    const std::uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
    memory.totalPhys = static_cast<std::uint64_t>(info.totalram) * unit;
    memory.availPhys = (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * unit;
    memory.totalSwap = static_cast<std::uint64_t>(info.totalswap) * unit;
    memory.availSwap = static_cast<std::uint64_t>(info.freeswap) * unit;
  }
#else
  const long page = sysconf(_SC_PAGESIZE);
  const long pages = sysconf(_SC_PHYS_PAGES);
  if (page > 0 && pages > 0) {
    memory.totalPhys = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
  }
#if defined(_SC_AVPHYS_PAGES)
  const long free = sysconf(_SC_AVPHYS_PAGES);
  if (page > 0 && free > 0) {
    memory.availPhys = static_cast<std::uint64_t>(free) * static_cast<std::uint64_t>(page);
  }
#endif
#endif
  if (memory.availPhys > memory.totalPhys) memory.availPhys = memory.totalPhys;
  return memory;
}

// Bytes of address space this process has mapped; 0 when the host does not say.
std::uint64_t MappedBytes() {
  unsigned long long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
  std::fclose(statm);
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? pages * static_cast<std::uint64_t>(page) : 0;
}

// The address space the process may use: its limit, or all of it.
std::uint64_t AddressSpaceLimit() {
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    return static_cast<std::uint64_t>(limit.rlim_cur);
  }
  return std::numeric_limits<std::uint64_t>::max();
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (status == nullptr) return;
  const HostMemory memory = ReadHostMemory();
  status->dwLength = sizeof(MEMORYSTATUS);
  status->dwMemoryLoad =
      memory.totalPhys == 0
          ? 0
          : static_cast<DWORD>((memory.totalPhys - memory.availPhys) * 100 / memory.totalPhys);
  ClampPair(memory.totalPhys, memory.availPhys, status->dwTotalPhys, status->dwAvailPhys);
  // The commit limit: memory and swap together.
  ClampPair(memory.totalPhys + memory.totalSwap, memory.availPhys + memory.availSwap,
            status->dwTotalPageFile, status->dwAvailPageFile);
  // Like a 32-bit process, the virtual figures describe a space of at most 4 GB; what
  // this process has mapped is in use.
  const std::uint64_t limit = AddressSpaceLimit();
  const std::uint64_t mapped = MappedBytes();
  ClampPair(limit, mapped < limit ? limit - mapped : 0, status->dwTotalVirtual,
            status->dwAvailVirtual);
}
