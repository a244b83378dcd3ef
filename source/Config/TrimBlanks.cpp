// Trimming of blanks and tabs (not line ends: lines reach the parser without them).
#include "Config/TrimBlanks.h"

#include <cstring>

namespace Velmor {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

char* TrimBlanks(char* text) {
  if (text == NULL) return NULL;
  char* first = text;
  while (IsBlank(*first)) ++first;
  if (*first == '\0') return NULL;
  char* end = first + std::strlen(first);
  while (end > first && IsBlank(end[-1])) --end;
  *end = '\0';
  return first;
}

}  // namespace Velmor
