// The sections of one configuration document, in the order their names first appear.
#ifndef QX_MAPDATA_CONFIG_CINISECTIONLIST_H
#define QX_MAPDATA_CONFIG_CINISECTIONLIST_H

#include "Config/CIniSection.h"

namespace Velmor {

// Section names given to these operations may carry their brackets: "[dataset]" and
// "dataset" name the same section. Only the first 30 characters of a name count.
class CIniSectionList {
 public:
  CIniSectionList();

  // Frees every section with its entries.
  virtual ~CIniSectionList();

  // The first section of that name, or null (also for a null name or "[]").
  CIniSection* FindSection(const char* name);

  // 1 when a section of the header's name exists, already or newly appended; 0 for a null
  // header, one that begins with "#", an empty name, or when allocation fails.
  int AddSection(const char* header);

  // The section's ParseLine(line, replace), or 0 for a null argument or an unknown section.
  int AddLine(const char* section, const char* line, int replace);

  // The section that AddLine(section, ...) adds its line to; null for a null or "[]"
  // name and for an unknown section.
  CIniSection* FindLineSection(const char* section);

  // 1 when the section holds key; its value (up to 513 bytes) is then copied into value.
  // 0 for a null argument, an unknown section or key; value is then left alone.
  int GetValue(const char* section, const char* key, char* value);

  // Frees every section with its entries and leaves the list empty.
  void Clear();

  CIniSection* m_first;  // first section in file order; null when empty

 private:
  // Not copyable: declared and never defined.
  CIniSectionList(const CIniSectionList&);
  CIniSectionList& operator=(const CIniSectionList&);
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_CINISECTIONLIST_H
