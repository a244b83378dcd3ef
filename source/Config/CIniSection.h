// One named section of a configuration document: its entries in file order.
#ifndef QX_MAPDATA_CONFIG_CINISECTION_H
#define QX_MAPDATA_CONFIG_CINISECTION_H

#include "Config/CIniEntry.h"
#include "Config/IniLimits.h"

namespace Velmor {

// Owns its entries, which it allocates one by one and frees in Clear and the destructor.
class CIniSection {
 public:
  CIniSection();

  // Frees every entry.
  virtual ~CIniSection();

  // 1 when an entry's key equals key exactly; its value (up to 513 bytes) is then copied
  // into value. 0 for a null argument or when no entry matches; value is left alone.
  int GetValue(const char* key, char* value);

  // Stores key = value, both cut (30 and 512 characters) and trimmed; with replace set an
  // entry of that key gets the new value, otherwise a new entry is appended. 1 when stored,
  // 0 for a key or value that is empty after trimming, or when allocation fails.
  int SetValue(const char* key, const char* value, int replace);

  // Splits a line (cut to 1024 characters) at its first "=" and stores it with SetValue;
  // its result, or 0 for a null or empty line or one without "=".
  int ParseLine(const char* line, int replace);

  // The first entry whose key equals the first 30 characters of key, or null.
  CIniEntry* FindEntry(const char* key);

  // Links entry behind the last entry of the section; the section then owns it.
  void Append(CIniEntry* entry);

  // Frees every entry and empties the name.
  void Clear();

  char m_name[kIniNameMax + 1];  // at most 30 characters
  CIniEntry* m_firstEntry;       // first entry in file order; null when empty
  CIniSection* m_next;           // the next section of the list, or null

 private:
  // Not copyable: declared and never defined.
  CIniSection(const CIniSection&);
  CIniSection& operator=(const CIniSection&);
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_CINISECTION_H
