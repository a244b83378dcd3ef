// A small module over QX_MapData for the unload helper: loading it loads the library,
// unloading it unloads the library, and its one function opens a process-wide center.
#include "MapData/CDORVCenter.h"

#if defined(_WIN32)
#define QX_DRIVER_API extern "C" __declspec(dllexport)
#else
#define QX_DRIVER_API extern "C" __attribute__((visibility("default")))
#endif

// Requests the process-wide center of the type and opens a data set on it (the engine
// configures the file set); the result of Create.
QX_DRIVER_API int QxOpenCenter(int type) {
  return Velmor::GetDorvCenter(static_cast<Velmor::DORV_CENTER_TYPE_tag>(type))
      .Create("map.cfg", "roam", "data", nullptr /* the engine reads the file list */);
}
