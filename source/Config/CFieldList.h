// A view of one comma-separated text, read field by field as text or as a number.
#ifndef QX_MAPDATA_CONFIG_CFIELDLIST_H
#define QX_MAPDATA_CONFIG_CFIELDLIST_H

#include "Config/IniLimits.h"

namespace Velmor {

// The list neither copies nor owns its text, which must outlive the list's use.
class CFieldList {
 public:
  // Room that a field text needs: the longest text the list takes and its terminating zero.
  static const int kFieldRoom = kIniValueMax + 1;

  CFieldList();
  ~CFieldList();

  // Holds text; a null text or one longer than 512 characters is refused, and every
  // field request then fails.
  void SetText(const char* text);

  // 1 when the field with that number (from 0; a negative number gives field 0) exists;
  // it is copied, trimmed of blanks and tabs, into field (room of kFieldRoom bytes), and
  // may be empty. 0 when field is null, no text is held or there are fewer fields;
  // field then holds the empty text.
  int GetField(int index, char* field);

  // 1 when the field exists (as above); number is then the decimal integer that the field
  // begins with, 0 when it begins with none, and INT_MAX or INT_MIN when it lies beyond
  // them. 0 when the field does not exist or number is null; number is then 0 if given.
  int GetField(int index, int* number);

 private:
  const char* m_text;  // the text viewed; null when none is held
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_CFIELDLIST_H
