// Fault injection for the heap allocations of the map rendering objects.
#include "MapService/CAllocFailure.h"

namespace Velmor {

namespace {

int g_failAt = 0;  // the allocation that fails, counted from 1; 0 when none does
int g_count = 0;   // allocations counted since FailNth

}  // namespace

void CAllocFailure::FailNth(int n) {
  g_failAt = n > 0 ? n : 0;
  g_count = 0;
}

bool CAllocFailure::ShouldFail() {
  if (g_failAt == 0) return false;
  return ++g_count == g_failAt;
}

bool CAllocFailure::Fired() { return g_failAt != 0 && g_count >= g_failAt; }

}  // namespace Velmor
