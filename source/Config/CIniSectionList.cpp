// The sections of one configuration document.
#include "Config/CIniSectionList.h"

#include <cstring>

#include "Allocation.h"
#include "Config/BoundedCopy.h"
#include "Config/SameText.h"

namespace Velmor {

namespace {

// Copies name into room without its enclosing brackets, if it has both, and cut to 30
// characters. False when the brackets enclose nothing.
bool NormaliseName(const char* name, char (&room)[kIniNameMax + 1]) {
  std::size_t length = std::strlen(name);
  if (length >= 2 && name[0] == '[' && name[length - 1] == ']') {
    if (length == 2) return false;
    CopyBounded(room, name + 1, length - 2);
  } else {
    CopyBounded(room, name);
  }
  return true;
}

}  // namespace

CIniSectionList::CIniSectionList() : m_first(NULL) {}

CIniSectionList::~CIniSectionList() { Clear(); }

CIniSection* CIniSectionList::FindSection(const char* name) {
  if (name == NULL) return NULL;
  char normalised[kIniNameMax + 1];
  if (!NormaliseName(name, normalised)) return NULL;
  for (CIniSection* section = m_first; section != NULL; section = section->m_next) {
    if (SameText(section->m_name, normalised)) return section;
  }
  return NULL;
}

int CIniSectionList::AddSection(const char* header) {
  if (header == NULL || header[0] == '#') return 0;
  char name[kIniNameMax + 1];
  if (!NormaliseName(header, name) || name[0] == '\0') return 0;

  // The name is compared as it will be stored, so a header is never added twice.
  CIniSection** link = &m_first;
  for (; *link != NULL; link = &(*link)->m_next) {
    if (SameText((*link)->m_name, name)) return 1;
  }
  CIniSection* section = NewObject<CIniSection>();
  if (section == NULL) return 0;
  CopyBounded(section->m_name, name);
  *link = section;
  return 1;
}

int CIniSectionList::AddLine(const char* section, const char* line, int replace) {
  if (section == NULL || line == NULL) return 0;
  CIniSection* found = FindLineSection(section);
  return found != NULL ? found->ParseLine(line, replace) : 0;
}

CIniSection* CIniSectionList::FindLineSection(const char* section) {
  if (section == NULL) return NULL;
  // The name is normalised here and once more by FindSection, as for every lookup.
  char name[kIniNameMax + 1];
  if (!NormaliseName(section, name)) return NULL;
  return FindSection(name);
}

int CIniSectionList::GetValue(const char* section, const char* key, char* value) {
  if (section == NULL || key == NULL || value == NULL) return 0;
  char name[kIniNameMax + 1];
  if (!NormaliseName(section, name)) return 0;
  CIniSection* found = FindSection(name);
  return found != NULL ? found->GetValue(key, value) : 0;
}

void CIniSectionList::Clear() {
  // The list allocated its sections, so it frees them; each frees its entries.
  while (m_first != NULL) {
    CIniSection* next = m_first->m_next;
    delete m_first;
    m_first = next;
  }
}

}  // namespace Velmor
