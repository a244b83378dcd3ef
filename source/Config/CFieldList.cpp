// A view of one comma-separated text.
#include "Config/CFieldList.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Config/BoundedCopy.h"
#include "Config/TrimBlanks.h"

namespace Velmor {

CFieldList::CFieldList() : m_text(NULL) {}

CFieldList::~CFieldList() {}

void CFieldList::SetText(const char* text) {
  m_text = NULL;
  if (text == NULL) return;
  // The length test stops after the first character beyond the limit.
  std::size_t length = 0;
  while (length <= static_cast<std::size_t>(kIniValueMax) && text[length] != '\0') ++length;
  if (length <= static_cast<std::size_t>(kIniValueMax)) m_text = text;
}

int CFieldList::GetField(int index, char* field) {
  if (field == NULL) return 0;
  field[0] = '\0';
  if (m_text == NULL) return 0;

  const char* position = m_text;
  for (int skipped = 0; skipped < index; ++skipped) {
    const char* comma = std::strchr(position, ',');
    if (comma == NULL) return 0;
    position = comma + 1;
  }

  char room[kFieldRoom];
  std::size_t length = std::strcspn(position, ",");
  CopyBounded(room, position, length);
  const char* trimmed = TrimBlanks(room);
  if (trimmed != NULL) std::memcpy(field, trimmed, std::strlen(trimmed) + 1);
  return 1;
}

int CFieldList::GetField(int index, int* number) {
  if (number == NULL) return 0;
  *number = 0;
  char field[kFieldRoom];
  if (!GetField(index, field)) return 0;

  // strtol instead of sscanf("%d"), whose result is undefined for a number out of range.
  char* end = NULL;
  long value = std::strtol(field, &end, 10 /* decimal */);
  if (end == field) return 1;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  *number = static_cast<int>(value);
  return 1;
}

}  // namespace Velmor
