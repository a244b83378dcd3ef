// Reads an engine handle wrapper through its binary layout (virtual table, handle,
// attached flag), which applications built against the library rely on. The attached
// flag has no accessor, so tests read it here.
#ifndef QX_TESTS_WRAPPER_LAYOUT_H
#define QX_TESTS_WRAPPER_LAYOUT_H

#include <cstddef>
#include <cstring>

// Offsets and size of the three members, as laid out on the device and on 64-bit hosts.
constexpr std::size_t kWrapperHandleOffset = sizeof(void*);
constexpr std::size_t kWrapperFlagOffset = 2 * sizeof(void*);
// The flag is followed by padding up to the handle's alignment.
constexpr std::size_t kWrapperSize =
    (kWrapperFlagOffset + sizeof(int) + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);

template <typename W>
void* StoredHandle(const W& wrapper) {
  static_assert(sizeof(W) == kWrapperSize, "vtable, handle and an int flag, nothing else");
  void* handle = nullptr;
  std::memcpy(&handle, reinterpret_cast<const unsigned char*>(&wrapper) + kWrapperHandleOffset,
              sizeof handle);
  return handle;
}

template <typename W>
int StoredAttachedFlag(const W& wrapper) {
  static_assert(sizeof(W) == kWrapperSize, "vtable, handle and an int flag, nothing else");
  int flag = -1;
  std::memcpy(&flag, reinterpret_cast<const unsigned char*>(&wrapper) + kWrapperFlagOffset,
              sizeof flag);
  return flag;
}

#endif  // QX_TESTS_WRAPPER_LAYOUT_H
