// Trimming of blanks and tabs, as the configuration document trims names, keys and values.
#ifndef QX_MAPDATA_CONFIG_TRIM_BLANKS_H
#define QX_MAPDATA_CONFIG_TRIM_BLANKS_H

namespace Velmor {

// Cuts the trailing blanks and tabs of text in place and returns a pointer to its first
// character that is neither; null for a null, empty or all-blank text.
char* TrimBlanks(char* text);

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_TRIM_BLANKS_H
