// Loading and unloading a shared library at run time: the one platform-dependent piece
// of the unload helper (dlopen on POSIX hosts, LoadLibrary on Windows).
#ifndef QX_TESTS_UNLOAD_MODULE_LOADER_H
#define QX_TESTS_UNLOAD_MODULE_LOADER_H

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The loaded module, or null when it cannot be loaded.
inline void* LoadModule(const char* path) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(LoadLibraryA(path));
#else
  return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

// The address of an exported function of the module, or null.
inline void* FindFunction(void* module, const char* name) {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
#else
  return dlsym(module, name);
#endif
}

// Unloads the module; true on success. The module's static objects are destroyed here.
inline bool UnloadModule(void* module) {
#if defined(_WIN32)
  return FreeLibrary(static_cast<HMODULE>(module)) != 0;
#else
  return dlclose(module) == 0;
#endif
}

#endif  // QX_TESTS_UNLOAD_MODULE_LOADER_H
