// Line-oriented text file over one C runtime stream.
#include "Config/CTextFile.h"

#include <climits>
#include <cstring>

#include "Allocation.h"
#include "Config/StreamPlatform.h"

namespace Velmor {

namespace {

// The line buffer starts at this size and grows by it whenever a line does not fit.
const int kLineChunk = 512;

char* CopyText(const char* text) {
  std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(AllocateBytes(size));
  if (copy != NULL) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

CTextFile::CTextFile()
    : m_ownsStream(0), m_stream(NULL), m_path(NULL), m_line(NULL), m_lineSize(0) {}

CTextFile::~CTextFile() {
  CTextFile::Close();
  ReleaseBytes(m_line);
}

int CTextFile::Open(const char* path, const char* mode) {
  Close();
  if (path == NULL) return 0;
  m_path = CopyText(path);
  if (m_path == NULL) return 0;
  m_ownsStream = 1;
  if (mode == NULL) return 0;
  m_stream = std::fopen(m_path, mode);
  return m_stream != NULL ? 1 : 0;
}

int CTextFile::OpenTemp() {
  Close();
  m_ownsStream = 1;
  m_stream = OpenScratchStream();
  return m_stream != NULL ? 1 : 0;
}

void CTextFile::Close() {
  if (m_stream != NULL && m_ownsStream != 0) CloseStream(m_stream);
  m_stream = NULL;
  m_ownsStream = 0;
  ReleaseBytes(m_path);
  m_path = NULL;
}

int CTextFile::Attach(std::FILE* stream) {
  // Forgetting the ownership mark and the path as well keeps the object from closing a
  // stream it did not open, and DeleteLine from writing that stream's lines to the old path.
  Close();
  m_stream = stream;
  return stream != NULL ? 1 : 0;
}

int CTextFile::SeekToBegin() { return Seek(0, SEEK_SET); }

int CTextFile::SeekToEnd() { return Seek(0, SEEK_END); }

int CTextFile::Seek(long offset, int origin) {
  if (m_stream == NULL) return 0;
  return std::fseek(m_stream, offset, origin) == 0 ? 1 : 0;
}

char* CTextFile::GetLine(int index) {
  if (m_stream == NULL || index < 0) return NULL;
  if (!SeekToBegin()) return NULL;
  for (int number = 0; ReadLine(); ++number) {
    if (number == index) return m_line;
  }
  return NULL;
}

int CTextFile::DeleteLine(int index) {
  if (m_ownsStream == 0 || m_path == NULL || m_stream == NULL || index < 0) return 0;

  CTextFile scratch;
  if (!scratch.OpenTemp() || !scratch.SeekToBegin()) return 0;
  if (std::fseek(m_stream, 0, SEEK_SET) != 0) return 0;
  for (int number = 0; ReadLine(); ++number) {
    if (number != index && !scratch.WriteLine(m_line, 1)) return 0;
  }
  // Up to here the file is untouched; a read that stopped early must not cost its rest.
  if (!ReadReachedEnd()) return 0;

  // Read the copy back once before the file is overwritten: a copy that cannot be read
  // whole fails here with the file untouched, and the scratch line buffer grows to the
  // longest line now, so that the write-back below allocates nothing.
  if (!scratch.SeekToBegin() || !scratch.ReadsBackWhole()) return 0;

  CloseStream(m_stream);
  m_stream = std::fopen(m_path, "w+b");  // empties the file
  if (m_stream == NULL) return 0;

  if (!scratch.SeekToBegin()) return 0;
  while (scratch.ReadLine()) {
    if (!WriteLine(scratch.m_line, 1)) return 0;
  }
  if (!scratch.ReadReachedEnd()) return 0;
  return std::fflush(m_stream) == 0 ? 1 : 0;
}

int CTextFile::InsertLine(int index, const char* text, int newLine) {
  if (m_stream == NULL || text == NULL) return 0;
  if (index < 0) index = -1;
  if (std::fseek(m_stream, 0, SEEK_SET) != 0) return 0;

  CTextFile scratch;
  if (!scratch.OpenTemp() || !scratch.SeekToBegin()) return 0;
  // index -1 places the text ahead of the first line, index k between lines k and k + 1.
  int counter = -1;
  while (ReadLine()) {
    if (counter == index && !scratch.WriteLine(text, newLine)) return 0;
    ++counter;
    if (!scratch.WriteLine(m_line, 1)) return 0;
  }
  if (!ReadReachedEnd()) return 0;

  // The new content can be shorter than the old (a line with a zero byte is read only up
  // to it). Its file must then end behind it: it is cut behind the new content where
  // the platform can cut a stream; elsewhere a file opened by path is emptied and written
  // anew, as DeleteLine does, and any other stream is refused untouched.
  const long oldSize = std::ftell(m_stream);
  const long newSize = std::ftell(scratch.m_stream);
  if (oldSize < 0 || newSize < 0) return 0;
  const bool shrinks = newSize < oldSize;
  const bool cuts = shrinks && CanTruncateStreams();
  const bool reopens = shrinks && !cuts && m_ownsStream != 0 && m_path != NULL;
  if (shrinks && !cuts && !reopens) return 0;

  // Read the copy back once before the file is overwritten: a copy that cannot be read
  // whole fails here with the file untouched, and the scratch line buffer grows to the
  // longest line now, so that the write-back below allocates nothing.
  if (!scratch.SeekToBegin() || !scratch.ReadsBackWhole()) return 0;

  if (reopens) {
    CloseStream(m_stream);
    m_stream = std::fopen(m_path, "w+b");  // empties the file
    if (m_stream == NULL) return 0;
  } else if (std::fseek(m_stream, 0, SEEK_SET) != 0) {
    return 0;
  }
  if (!scratch.SeekToBegin()) return 0;
  while (scratch.ReadLine()) {
    if (!WriteLine(scratch.m_line, 1)) return 0;
  }
  if (!scratch.ReadReachedEnd()) return 0;
  if (cuts) return TruncateAtPosition(m_stream);
  return std::fflush(m_stream) == 0 ? 1 : 0;
}

char* CTextFile::NextLine(const char* skipChars) {
  while (ReadLine()) {
    if (skipChars == NULL) return m_line;
    char* first = m_line + std::strspn(m_line, skipChars);
    if (*first != '\0') return first;
  }
  return NULL;
}

char* CTextFile::FindLine(const char* prefix, const char* skipChars, int column, int firstOnly) {
  for (;;) {
    char* line = NextLine(skipChars);
    if (line == NULL) return NULL;
    if (prefix == NULL || column < 0) return line;
    if (std::strlen(line) >= static_cast<std::size_t>(column) &&
        std::strncmp(line + column, prefix, std::strlen(prefix)) == 0) {
      return line;
    }
    if (firstOnly != 0) return NULL;
  }
}

int CTextFile::WriteLine(const char* text, int newLine) {
  if (m_stream == NULL || text == NULL) return 0;
  if (text[0] != '\0' && std::fputs(text, m_stream) < 0) return 0;
  if (newLine != 0 && std::fputs("\r\n", m_stream) < 0) return 0;
  return 1;
}

int CTextFile::ReadLine() {
  if (m_stream == NULL) return 0;
  if (m_line == NULL) {
    m_line = static_cast<char*>(AllocateBytes(kLineChunk));
    if (m_line == NULL) return 0;
    m_lineSize = kLineChunk;
  }

  // The first chunk may use the whole buffer, so a buffer grown by one long line serves
  // the later ones without growing again.
  m_line[0] = '\0';
  LineChunk chunk = ReadLineChunk(m_stream, m_line, m_lineSize);
  if (!chunk.consumed) return 0;
  int length = chunk.stored;

  while (chunk.full) {
    if (m_lineSize > INT_MAX - kLineChunk) return 0;
    char* grown = static_cast<char*>(AllocateBytes(static_cast<std::size_t>(m_lineSize) + kLineChunk));
    if (grown == NULL) return 0;  // the old buffer stays in place
    std::memcpy(grown, m_line, static_cast<std::size_t>(length) + 1);
    ReleaseBytes(m_line);
    m_line = grown;
    m_lineSize += kLineChunk;

    chunk = ReadLineChunk(m_stream, m_line + length, kLineChunk);
    length += chunk.stored;
  }
  return 1;
}

bool CTextFile::ReadsBackWhole() {
  while (ReadLine()) {
  }
  return ReadReachedEnd();
}

bool CTextFile::ReadReachedEnd() const {
  return m_stream != NULL && std::feof(m_stream) != 0 && std::ferror(m_stream) == 0;
}

}  // namespace Velmor
