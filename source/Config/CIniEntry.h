// One key=value entry of a configuration section.
#ifndef QX_MAPDATA_CONFIG_CINIENTRY_H
#define QX_MAPDATA_CONFIG_CINIENTRY_H

#include "Config/IniLimits.h"

namespace Velmor {

// A plain record, singly linked within its section and owned by it.
struct CIniEntry {
  char key[kIniNameMax + 1];     // at most 30 characters, trimmed
  char value[kIniValueMax + 1];  // at most 512 characters, trimmed
  CIniEntry* next;               // the next entry of the same section, or null
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_CINIENTRY_H
