// A sectioned configuration document parsed in one pass.
#include "Config/CIniFile.h"

#include <cstring>

#include "Config/BoundedCopy.h"
#include "Config/IniLimits.h"
#include "Config/TrimBlanks.h"

namespace Velmor {

CIniFile::CIniFile() {}

CIniFile::~CIniFile() { m_sections.Clear(); }

int CIniFile::Open(const char* path, const char* mode) {
  if (!CTextFile::Open(path, mode)) return 0;
  m_sections.Clear();
  return Parse();
}

int CIniFile::Attach(std::FILE* stream) {
  if (!CTextFile::Attach(stream)) return 0;
  m_sections.Clear();
  return Parse();
}

int CIniFile::Parse() {
  if (m_stream == NULL || !SeekToBegin()) return 0;

  // The header of the current section, cut to 30 characters; empty when there is none.
  char current[kIniNameMax + 1] = "";
  // The section that AddLine(current, ...) adds to. Sections change only at headers, so
  // it is looked up once per header rather than once per key line.
  CIniSection* target = NULL;
  char lineRoom[kIniLineMax + 1];
  for (const char* line = NextLine(NULL); line != NULL; line = NextLine(NULL)) {
    CopyBounded(lineRoom, line);
    // Cuts the trailing blanks in lineRoom itself; the leading ones are only skipped.
    const char* text = TrimBlanks(lineRoom);
    if (text == NULL) continue;
    std::size_t length = std::strlen(text);
    char last = text[length - 1];

    if (text[0] == '#' && text[1] == '[' && last == ']') {
      current[0] = '\0';  // a section end marker: keys up to the next header are ignored
      target = NULL;
    } else if (text[0] == '[' && last == ']') {
      CopyBounded(current, text);
      if (!m_sections.AddSection(current)) current[0] = '\0';
      target = current[0] != '\0' ? m_sections.FindLineSection(current) : NULL;
    } else if (target != NULL) {
      // The key keeps its leading blanks here; they count towards its 30 characters.
      target->ParseLine(lineRoom, 0 /* append, never replace */);
    }
  }
  return 1;
}

}  // namespace Velmor
