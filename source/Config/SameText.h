// Text equality for the linear searches of the configuration document, which compare a
// name with every section or key in turn.
#ifndef QX_MAPDATA_CONFIG_SAME_TEXT_H
#define QX_MAPDATA_CONFIG_SAME_TEXT_H

#include <cstring>

namespace Velmor {

// True when the two zero-terminated texts are equal. Most texts of a search differ in
// their first character, which is tested before strcmp is called.
inline bool SameText(const char* a, const char* b) {
  return a[0] == b[0] && std::strcmp(a, b) == 0;
}

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_SAME_TEXT_H
