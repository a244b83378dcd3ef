// One named section of a configuration document.
#include "Config/CIniSection.h"

#include <cstring>

#include "Allocation.h"
#include "Config/BoundedCopy.h"
#include "Config/SameText.h"
#include "Config/TrimBlanks.h"

namespace Velmor {

CIniSection::CIniSection() : m_name(), m_firstEntry(NULL), m_next(NULL) {}

CIniSection::~CIniSection() { Clear(); }

// Compares the whole key, while stored keys are cut to 30 characters, so a longer key finds
// nothing here although FindEntry would cut it and match.
int CIniSection::GetValue(const char* key, char* value) {
  if (key == NULL || value == NULL) return 0;
  for (CIniEntry* entry = m_firstEntry; entry != NULL; entry = entry->next) {
    if (SameText(entry->key, key)) {
      std::memcpy(value, entry->value, std::strlen(entry->value) + 1);
      return 1;
    }
  }
  return 0;
}

int CIniSection::SetValue(const char* key, const char* value, int replace) {
  if (key == NULL || value == NULL || key[0] == '\0' || value[0] == '\0') return 0;
  char keyRoom[kIniNameMax + 1];
  char valueRoom[kIniValueMax + 1];
  // Cutting comes before trimming, so leading blanks use up room: four blanks before a
  // 30-character key cost it its last four characters.
  CopyBounded(keyRoom, key);
  CopyBounded(valueRoom, value);
  const char* trimmedKey = TrimBlanks(keyRoom);
  const char* trimmedValue = TrimBlanks(valueRoom);
  if (trimmedKey == NULL || trimmedValue == NULL) return 0;

  if (replace != 0) {
    CIniEntry* existing = FindEntry(trimmedKey);
    if (existing != NULL) {
      CopyBounded(existing->value, trimmedValue);
      return 1;
    }
  }
  // Without replace, a repeated key gets a second entry behind the first; GetValue and FindEntry
  // stop at the first, so the earlier value stays in effect.
  CIniEntry* entry = NewObject<CIniEntry>();
  if (entry == NULL) return 0;
  CopyBounded(entry->key, trimmedKey);
  CopyBounded(entry->value, trimmedValue);
  entry->next = NULL;
  Append(entry);
  return 1;
}

int CIniSection::ParseLine(const char* line, int replace) {
  if (line == NULL || line[0] == '\0') return 0;
  char lineRoom[kIniLineMax + 1];
  CopyBounded(lineRoom, line);
  // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
  char* equals = std::strchr(lineRoom, '=');
  if (equals == NULL) return 0;
  *equals = '\0';
  return SetValue(lineRoom, equals + 1, replace);
}

CIniEntry* CIniSection::FindEntry(const char* key) {
  if (key == NULL) return NULL;
  char keyRoom[kIniNameMax + 1];
  CopyBounded(keyRoom, key);
  for (CIniEntry* entry = m_firstEntry; entry != NULL; entry = entry->next) {
    if (SameText(entry->key, keyRoom)) return entry;
  }
  return NULL;
}

// Walks the links rather than the entries, so an empty section needs no special case. The entry's
// next must already be null, since it becomes the end of the chain.
void CIniSection::Append(CIniEntry* entry) {
  if (entry == NULL) return;
  CIniEntry** link = &m_firstEntry;
  while (*link != NULL) link = &(*link)->next;
  *link = entry;
}

void CIniSection::Clear() {
  // The section allocated its entries, so it frees them.
  while (m_firstEntry != NULL) {
    // Read before the delete, which takes the link with it.
    CIniEntry* next = m_firstEntry->next;
    delete m_firstEntry;
    m_firstEntry = next;
  }
  // m_next is kept, so a cleared section stays linked in its list.
  m_name[0] = '\0';
}

}  // namespace Velmor
