// A sectioned configuration document: the whole file is parsed into sections and
// key=value entries when it is opened or attached, and looked up from memory after that.
#ifndef QX_MAPDATA_CONFIG_CINIFILE_H
#define QX_MAPDATA_CONFIG_CINIFILE_H

#include <cstdio>

#include "Config/CIniSectionList.h"
#include "Config/CTextFile.h"

namespace Velmor {

// Read-only: nothing writes the document back. After Close the sections stay in memory.
class CIniFile : public CTextFile {
 public:
  CIniFile();

  // Frees the sections, then closes the file as CTextFile does.
  ~CIniFile();

  // Opens and parses the file, replacing the sections; 0 when the file cannot be opened
  // (the old sections then stay), otherwise the result of Parse.
  int Open(const char* path, const char* mode);

  // Takes the stream and parses it, replacing the sections; 0 for a null stream (the old
  // sections then stay), otherwise the result of Parse.
  int Attach(std::FILE* stream);

  // Reads the whole stream from its start into the sections; 1 when it was read however
  // many lines were ignored, 0 without a stream or when it cannot be positioned.
  int Parse();

  CIniSectionList m_sections;  // the document's sections; look values up with GetValue
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_CINIFILE_H
