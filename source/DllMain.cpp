// Module entry point of the Windows DLL. It does no work: every notification succeeds, and
// the module's objects are built on first request, never at load time.
#if defined(_WIN32)
#include <windows.h>

// The DLL is built for the device's 32-bit data model: area codes (`unsigned long`),
// DWORD values and pointers are 32 bits wide.
// A build for another data model stops here, as the array size turns negative.
typedef char QxDataModelCheck[sizeof(long) == 4 && sizeof(DWORD) == 4 && sizeof(void*) == 4 ? 1 : -1];

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
#endif
