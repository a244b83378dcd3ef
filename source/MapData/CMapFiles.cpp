// The map file set wrapper: ownership of the engine file set, the file operations, and
// loading a data set from the configuration file's section "dataset" and a file list.
#include "MapData/CMapFiles.h"

#include <cstring>

#include "Config/CFieldList.h"
#include "Config/CIniFile.h"
#include "Config/IniLimits.h"
#include "MapData/XEL_Config.h"
#include "MapData/XEL_Files.h"

namespace Velmor {

namespace {

// The attached flag of a copy: a copy never becomes a second owner, so an owned set is
// held attached; an empty or attached source passes on its own flag.
int CopiedAttachedFlag(XEL_FILES handle, int attached) {
  return handle != NULL && attached == 0 ? 1 : attached;
}

// The longest path the platform opens, in characters; longer paths are never cut, since a
// cut path names some other file.
const std::size_t kPathMax = 260;

// The section and keys of the configuration file that data-set loading reads.
const char* const kDataSetSection = "dataset";
const char* const kBufferKey = "buffer";
const char* const kPathKey = "path";

bool IsPathBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A piece of a text: its first character and its length.
struct Span {
  Span(const char* first, std::size_t count) : text(first), length(count) {}
  const char* text;
  std::size_t length;
};

// The span without its leading and trailing blanks, tabs, CRs and LFs (unlike the
// configuration document, line ends count as blanks here).
Span TrimPathBlanks(Span span) {
  while (span.length > 0 && IsPathBlank(span.text[0])) {
    ++span.text;
    --span.length;
  }
  while (span.length > 0 && IsPathBlank(span.text[span.length - 1])) --span.length;
  return span;
}

// A path being built in a room of kPathMax characters. Once a part does not fit, the path
// stays refused: it is never cut.
class PathText {
 public:
  PathText() : m_length(0), m_fits(true) { m_text[0] = '\0'; }

  void Append(Span span) {
    if (!m_fits) return;
    if (span.length > kPathMax - m_length) {
      m_fits = false;
      return;
    }
    std::memcpy(m_text + m_length, span.text, span.length);
    m_length += span.length;
    m_text[m_length] = '\0';
  }

  // A directory part: the trimmed text, then a backslash unless it already ends in a
  // backslash or a slash (an empty part becomes a single backslash).
  void AppendDirectory(Span span) {
    span = TrimPathBlanks(span);
    Append(span);
    if (span.length == 0 || (span.text[span.length - 1] != '\\' && span.text[span.length - 1] != '/')) {
      Append(Span("\\", 1));
    }
  }

  bool Fits() const { return m_fits; }
  const char* Text() const { return m_text; }

 private:
  char m_text[kPathMax + 1];
  std::size_t m_length;
  bool m_fits;
};

}  // namespace

CMapFiles::CMapFiles() : m_handle(NULL), m_attached(0) {}

CMapFiles::CMapFiles(const CMapFiles& other)
    : m_handle(other.m_handle),
      m_attached(CopiedAttachedFlag(other.m_handle, other.m_attached)) {}

CMapFiles& CMapFiles::operator=(const CMapFiles& other) {
  // Assigning an owner to itself must leave it the owner, or its set would never be
  // released.
  if (this == &other) return *this;
  m_handle = other.m_handle;
  m_attached = CopiedAttachedFlag(other.m_handle, other.m_attached);
  return *this;
}

CMapFiles::~CMapFiles() { Destroy(); }

int CMapFiles::Create() {
  Destroy();
  m_handle = XelFilesCreate();
  if (m_handle == NULL) return 0;
  m_attached = 0;  // this wrapper created the set and owns it
  return 1;
}

int CMapFiles::Create(const char* cfgFile, const char* dataDir) {
  if (Create() == 0) return 0;
  // The file set's configuration fails only on a negative result; 0 is success.
  if (XelCfgConfigFilesHandle(cfgFile, m_handle, dataDir) >= 0) return 1;
  Destroy();
  return 0;
}

int CMapFiles::CreateEx(const char* cfgFile, const char* dataDir, const char* fileList) {
  if (Create() == 0) return 0;

  // The document lives for this call only; its destructor closes the file. When the file
  // cannot be read the new, empty file set stays held.
  CIniFile document;
  if (document.Open(cfgFile, "r") == 0) return 0;

  char value[kIniValueMax + 1];  // room for any value the document holds
  if (document.m_sections.GetValue(kDataSetSection, kBufferKey, value)) {
    CFieldList sizes;
    sizes.SetText(value);
    int first = 0;
    int second = 0;
    sizes.GetField(0, &first);  // a missing or non-numeric field counts as 0
    sizes.GetField(1, &second);
    XelFilesSetBufferSize(m_handle, first, second);
  }

  // The base directory: the data directory, then the path of the data set, each with its
  // separator; without a data directory there is no separator in front of the path.
  PathText base;
  if (dataDir != NULL) base.AppendDirectory(Span(dataDir, std::strlen(dataDir)));
  if (document.m_sections.GetValue(kDataSetSection, kPathKey, value)) {
    base.AppendDirectory(Span(value, std::strlen(value)));
  }

  // Every item of the list, whole and trimmed, an empty one included, however long the
  // list is. A path that does not fit is not opened; the engine's answers are not read.
  if (fileList != NULL) {
    const char* item = fileList;
    for (;;) {
      const char* comma = std::strchr(item, ',');
      std::size_t length = comma != NULL ? static_cast<std::size_t>(comma - item) : std::strlen(item);
      PathText path = base;
      path.Append(TrimPathBlanks(Span(item, length)));
      if (path.Fits()) XelFilesOpen(m_handle, path.Text(), 1 /* the engine's open option */);
      if (comma == NULL) break;
      item = comma + 1;
    }
  }
  return 1;
}

int CMapFiles::Config(const char* cfgFile, const char* dataDir) {
  return XelCfgConfigFilesHandle(cfgFile, m_handle, dataDir);
}

void CMapFiles::Destroy() {
  if (m_handle != NULL && m_attached == 0) XelFilesDestroy(m_handle);  // the owner releases
  m_handle = NULL;
}

int CMapFiles::Attach(XEL_FILES files) {
  Destroy();
  m_attached = 1;
  m_handle = files;
  return 1;
}

XEL_FILES CMapFiles::Detach() {
  XEL_FILES files = m_handle;
  m_handle = NULL;
  m_attached = 0;
  return files;
}

CMapFiles::operator XEL_FILES() { return m_handle; }

int CMapFiles::OpenFile(const char* path, int option) {
  return XelFilesOpen(m_handle, path, option);
}

void CMapFiles::CloseFile(int file) {
  if (m_handle != NULL) XelFilesCloseFile(m_handle, file);
}

void CMapFiles::CloseAll() {
  if (m_handle != NULL) XelFilesCloseAll(m_handle);
}

int CMapFiles::GetBound(tagLonLat& first, tagLonLat& second) {
  if (m_handle == NULL) return 0;
  return XelFilesGetBound(m_handle, first, second);
}

int CMapFiles::GetBound(_Bin_LonLat& first, _Bin_LonLat& second) {
  if (m_handle == NULL) return 0;
  return XelFilesGetBound(m_handle, first, second);
}

}  // namespace Velmor
