// Line-oriented text file over one C runtime stream: open, position, read lines of any
// length, find lines, write CR LF lines, and rewrite the file with a line deleted or added.
#ifndef QX_MAPDATA_CONFIG_CTEXTFILE_H
#define QX_MAPDATA_CONFIG_CTEXTFILE_H

#include <cstdio>

namespace Velmor {

// The operations call one another through the virtual table, so a derived class that
// overrides one (as the configuration document overrides Open and Attach) changes the
// others accordingly. Lines returned point into the object's line buffer and stay valid
// until the next read on the same object.
class CTextFile {
 public:
  CTextFile();

  // Closes the stream if the object opened it and frees the line buffer.
  virtual ~CTextFile();

  // Closes what is held, then opens path with the fopen mode; 1 if the file is open, 0
  // for a null path, a failed path copy or a failed fopen.
  virtual int Open(const char* path, const char* mode);

  // Closes what is held, then opens an empty scratch stream for reading and writing that
  // goes away when closed; 1 if it is open.
  virtual int OpenTemp();

  // Closes the stream if the object opened it, and forgets the stream and the path; the
  // line buffer stays.
  virtual void Close();

  // Closes what is held (as Close) and holds the caller's stream, which the object will
  // not close; 1 for a non-null stream, 0 otherwise.
  virtual int Attach(std::FILE* stream);

  // 1 when the stream was positioned at its start, 0 without a stream or when fseek fails.
  virtual int SeekToBegin();

  // 1 when the stream was positioned at its end, 0 without a stream or when fseek fails.
  virtual int SeekToEnd();

  // 1 when fseek(offset, origin) succeeded, 0 without a stream or when it fails.
  virtual int Seek(long offset, int origin);

  // The line with that number counting from 0, read from the start; null without a
  // stream, for a negative index or when the file has no such line.
  virtual char* GetLine(int index);

  // Rewrites the file that Open opened without the line of that number; 1 when the file
  // was rewritten (an index past the end deletes nothing), 0 when the object did not open
  // a file by path, for a negative index, or when reading or writing fails.
  virtual int DeleteLine(int index);

  // Rewrites the file with text written ahead of the line behind line index (index -1 or
  // less: ahead of the first line); 1 when the file was rewritten, 0 without a stream, for
  // a null text, or when reading, writing or cutting the file fails.
  virtual int InsertLine(int index, const char* text, int newLine);

  // The next line holding a character outside skipChars, as a pointer to its first such
  // character; with a null set the next line itself, empty or not. Null at the end.
  virtual char* NextLine(const char* skipChars);

  // The next line (from NextLine(skipChars)) whose text column characters behind the
  // returned pointer begins with prefix; a null prefix or a negative column matches any
  // line. With firstOnly set only the next line is tried. Null when nothing matched.
  virtual char* FindLine(const char* prefix, const char* skipChars, int column, int firstOnly);

  // Writes text, then CR LF when newLine is non-zero; 1 on success, 0 without a stream,
  // for a null text or when a write fails.
  virtual int WriteLine(const char* text, int newLine);

  // Reads the next line into the line buffer without its line end; 1 if a line was read,
  // 0 at the end of the file, without a stream or when the buffer cannot grow.
  virtual int ReadLine();

 protected:
  int m_ownsStream;     // 1 when Open or OpenTemp made the stream, so Close closes it
  std::FILE* m_stream;  // null when no stream is held
  char* m_path;         // heap copy of the path given to Open; null otherwise
  char* m_line;         // the line buffer; null until the first read
  int m_lineSize;       // size of m_line in bytes

 private:
  // Not copyable: declared and never defined.
  CTextFile(const CTextFile&);
  CTextFile& operator=(const CTextFile&);
  // True when the last read stopped at the end of the stream rather than on an error or
  // a failed allocation, so that a rewrite never drops the rest of a file.
  bool ReadReachedEnd() const;

  // Reads every line from the current position; true when the reading reached the end.
  bool ReadsBackWhole();
};

}  // namespace Velmor

#endif  // QX_MAPDATA_CONFIG_CTEXTFILE_H
