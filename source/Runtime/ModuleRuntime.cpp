// The module runtime of the device build: what a Windows CE compiler's static runtime
// links into every DLL, written here because the DLL is linked without default libraries.
// It is the DLL's entry point, the list of static destructors run at unload, operator
// new and delete over the core library's malloc and free, and the pure-virtual handler.
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// The core library's handler of a call to a pure virtual function: it ends the process.
extern "C" int __cdecl _purecall(void);

namespace {

// Function-local statics with destructors register them here on their first use. The
// library has two of them (the map data centers); the room leaves a margin.
const int kExitSlots = 32;

typedef void(__cdecl* ExitFunction)(void);

ExitFunction g_exitFunctions[kExitSlots];
int g_exitCount = 0;

// Runs the registered functions in the reverse order of their registration, as the C
// runtime does at exit, and forgets them.
void RunExitFunctions() {
  while (g_exitCount > 0) {
    --g_exitCount;
    ExitFunction function = g_exitFunctions[g_exitCount];
    g_exitFunctions[g_exitCount] = NULL;
    if (function != NULL) function();
  }
}

}  // namespace

// Registers a function to run when the module is unloaded; 0 on success, non-zero when
// the list is full (the function then never runs).
extern "C" int __cdecl atexit(ExitFunction function) {
  if (function == NULL || g_exitCount >= kExitSlots) return -1;
  g_exitFunctions[g_exitCount++] = function;
  return 0;
}

// The entry point that the linker names: the library's DllMain first sees every
// notification, and at unload the static destructors run after it.
extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE module, DWORD reason, LPVOID reserved) {
  const BOOL result = DllMain(module, reason, reserved);
  if (reason == DLL_PROCESS_DETACH) RunExitFunctions();
  return result;
}

// The pure-virtual handler that GCC's code calls.
extern "C" void __cxa_pure_virtual() { _purecall(); }

namespace std {
// The tag of the non-throwing operator new; the compiler's runtime defines it.
const nothrow_t nothrow = nothrow_t();
}  // namespace std

// Allocation never throws in the library: every form returns null when memory is short,
// so the throwing forms behave as the non-throwing ones.
void* operator new(std::size_t size) throw(std::bad_alloc) {
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size) throw(std::bad_alloc) {
  return std::malloc(size != 0 ? size : 1);
}
void* operator new(std::size_t size, const std::nothrow_t&) throw() {
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) throw() {
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* block) throw() { std::free(block); }
void operator delete[](void* block) throw() { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) throw() { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) throw() { std::free(block); }
