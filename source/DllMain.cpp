// Module entry point of the Windows DLL. It does no work: every notification succeeds, and
// the module's objects are built on first request, never at load time.
#if defined(_WIN32)
#include <windows.h>

// The DLL is built for the device's 32-bit data model: area codes (`unsigned long`),
// DWORD values and pointers are 32 bits wide.
static_assert(sizeof(long) == 4 && sizeof(DWORD) == 4 && sizeof(void*) == 4,
              "the Windows DLL must be built for a 32-bit target");

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
#endif
