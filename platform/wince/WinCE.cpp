// Placeholder unit of the Windows stand-in; the GDI and memory functions follow.
#include <windows.h>
