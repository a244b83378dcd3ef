// Non-throwing heap allocation of the library and its fault-injection hook.
#include "Allocation.h"

#include <cstdlib>

namespace Velmor {

namespace {

// Allocations still to go before the chosen one fails; 0 when none is to fail.
int g_allocationsBeforeFault = 0;
bool g_faultHit = false;

}  // namespace

bool AllocationPermitted() {
  if (g_allocationsBeforeFault > 0 && --g_allocationsBeforeFault == 0) {
    g_faultHit = true;
    return false;
  }
  return true;
}

void* AllocateBytes(std::size_t size) {
  if (!AllocationPermitted()) return NULL;
  return std::malloc(size);
}

void ReleaseBytes(void* block) { std::free(block); }

void FailAllocation(int nth) {
  g_allocationsBeforeFault = nth > 0 ? nth : 0;
  g_faultHit = false;
}

bool AllocationFailed() { return g_faultHit; }

}  // namespace Velmor
