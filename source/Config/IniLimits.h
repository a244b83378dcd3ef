// Size limits of the configuration format: the longest section name or key, value and
// line that the configuration document keeps.
#ifndef QX_MAPDATA_CONFIG_INI_LIMITS_H
#define QX_MAPDATA_CONFIG_INI_LIMITS_H

namespace Velmor {

static const int kIniNameMax = 30;    // characters of a section name or a key
static const int kIniValueMax = 512;  // characters of a value, and of a comma-separated list
static const int kIniLineMax = 1024;  // characters of a line that the parser looks at

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_INI_LIMITS_H
