/* Entry point of the coredll.dll stand-in for Wine: its functions are forwarders, so
   there is nothing to set up or to release. */
#include <windows.h>

BOOL WINAPI CoreDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}
