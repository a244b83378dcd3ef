// Non-throwing heap allocation of the library, with a hook that lets tests fail one chosen
// allocation so that every failure path can be walked.
#ifndef QX_MAPDATA_ALLOCATION_H
#define QX_MAPDATA_ALLOCATION_H

#include <cstddef>
#include <new>

namespace Velmor {

// True when the next allocation may go ahead; false when a test asked this one to fail.
bool AllocationPermitted();

// A block of size bytes from the heap, or null when memory is short or a test made this
// allocation fail. Release it with ReleaseBytes.
void* AllocateBytes(std::size_t size);

// Returns a block of AllocateBytes to the heap; null is ignored.
void ReleaseBytes(void* block);

// A value-initialised T from the heap, or null when memory is short or a test made this
// allocation fail. Release it with delete.
template <typename T>
T* NewObject() {
  if (!AllocationPermitted()) return NULL;
  return new (std::nothrow) T();
}

// Test hook: with nth >= 1 the nth allocation from now fails (once); 0 switches it off.
void FailAllocation(int nth);

// Test hook: true when the allocation chosen by FailAllocation has failed since.
bool AllocationFailed();

}  // namespace Velmor

#endif  // QX_MAPDATA_ALLOCATION_H
