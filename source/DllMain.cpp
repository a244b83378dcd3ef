// Module entry point of the Windows DLL. It does no work: every notification succeeds, and
// the module's objects are built on first request, never at load time.
#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
#endif
