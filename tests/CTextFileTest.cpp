// The text file stream on real files: line reading across every kind of line end and
// length, positioning, finding, writing, and the two rewrite operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "AllocationFaults.h"
#include "Config/CTextFile.h"
#include "TempFolder.h"

using Velmor::CTextFile;

namespace {

// Shows the state that the operations promise to keep.
class TextFile : public CTextFile {
 public:
  int LineSize() const { return m_lineSize; }
  bool HoldsStream() const { return m_stream != nullptr; }
  int OwnsStream() const { return m_ownsStream; }
  bool HasPath() const { return m_path != nullptr; }
  bool HasLineBuffer() const { return m_line != nullptr; }
  const char* Line() const { return m_line; }
};

// A file whose writes fail from the first one on, as on a full disk.
class RefusingWriter : public CTextFile {
 public:
  int WriteLine(const char* /*text*/, int /*newLine*/) override { return 0; }
};

using Lines = std::vector<std::string>;

// Every line from the current position to the end.
Lines ReadAll(CTextFile& file) {
  Lines lines;
  for (char* line = file.NextLine(nullptr); line != nullptr; line = file.NextLine(nullptr)) {
    lines.emplace_back(line);
  }
  return lines;
}

Lines ReadAllFrom(const std::string& path) {
  CTextFile file;
  EXPECT_EQ(file.Open(path.c_str(), "rb"), 1);
  return ReadAll(file);
}

}  // namespace

TEST(CTextFileTest, ReadLineEndsLinesAtLfCrLfAndLoneCr) {
  const std::string a511(511, 'a');
  struct Case {
    std::string bytes;
    Lines expected;
  } cases[] = {
      {"p\r\nq\n\nr", {"p", "q", "", "r"}},
      {"x\ry\n", {"x", "y"}},  // a lone CR ends the line; nothing behind it is lost
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\n\r\nb\r", {"a", "", "b"}},
      {"\n", {""}},
      {"", {}},
      // A CR as the last character that fits the first chunk, and just behind it.
      {std::string(510, 'a') + "\rb\n", {std::string(510, 'a'), "b"}},
      {a511 + "\rb", {a511, "b"}},
      {a511 + "\r\nb", {a511, "b"}},
      {std::string(600, 'c') + "\n" + std::string(1500, 'd') + "\rz", {std::string(600, 'c'), std::string(1500, 'd'), "z"}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    std::string path = folder.Write("lines.txt", c.bytes);
    EXPECT_EQ(ReadAllFrom(path), c.expected) << testing::PrintToString(c.bytes.substr(0, 20));
  }
}

namespace {

// The lines of bytes by the rule that ReadLine follows, worked out one byte at a time.
Lines SplitLines(const std::string& bytes) {
  Lines lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      line += bytes[i];
      continue;
    }
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(CTextFileTest, ReadLineTakesEveryLineWholeWhateverTheStreamBufferSize) {
  // Lines of 0 to 1300 characters with every kind of line end, so that line ends, CR LF
  // pairs and chunk ends fall on every place of a stream buffer that is refilled often.
  std::string bytes;
  unsigned state = 7u;
  for (int i = 0; i < 400; ++i) {
    state = state * 1103515245u + 12345u;
    const std::size_t length = (state >> 8) % 5 == 0 ? (state >> 12) % 1300 : (state >> 12) % 40;
    bytes += std::string(length, static_cast<char>('a' + i % 26));
    const char* const ends[] = {"\n", "\r\n", "\r"};
    bytes += ends[(state >> 20) % 3];
  }
  const Lines expected = SplitLines(bytes);
  TempFolder folder;
  const std::string path = folder.Write("mixed.txt", bytes);
  for (std::size_t bufferSize : {std::size_t{2}, std::size_t{7}, std::size_t{64}, std::size_t{4096}}) {
    SCOPED_TRACE(bufferSize);
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::setvbuf(stream, nullptr, _IOFBF, bufferSize), 0);
    CTextFile file;
    ASSERT_EQ(file.Attach(stream), 1);
    EXPECT_EQ(ReadAll(file), expected);
    file.Close();
    std::fclose(stream);
  }
}

TEST(CTextFileTest, LineBufferGrowsInChunksAndNeverShrinks) {
  TempFolder folder;
  std::string path = folder.Write("long.txt", "s\n" + std::string(600, 'a') + "\nb\n" + std::string(1100, 'c') + "\n");
  TextFile file;
  ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);
  const int expectedSizes[] = {512, 1024, 1024, 1536};
  for (int size : expectedSizes) {
    ASSERT_EQ(file.ReadLine(), 1);
    EXPECT_EQ(file.LineSize(), size);
  }
  EXPECT_EQ(file.ReadLine(), 0);
  file.Close();
  EXPECT_TRUE(file.HasLineBuffer());
  EXPECT_EQ(file.LineSize(), 1536);
}

TEST(CTextFileTest, ReadLineSurvivesEveryAllocationFailure) {
  TempFolder folder;
  std::string path = folder.Write("long.txt", "s\n" + std::string(1100, 'a') + "\nt\n");
  const Lines expected{"s", std::string(1100, 'a'), "t"};
  int faults = RunWithEachAllocationFailing([&] {
    TextFile file;
    Lines lines;
    if (file.Open(path.c_str(), "rb")) {
      // A failed read gives 0 once; reading goes on behind the part that was lost.
      for (int reads = 0; reads < 6; ++reads) {
        if (file.ReadLine()) lines.emplace_back(file.Line());
      }
    }
    if (!Velmor::AllocationFailed()) {
      EXPECT_EQ(lines, expected);
      return;
    }
    ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);  // the object stays usable
    EXPECT_EQ(ReadAll(file), expected);
  });
  EXPECT_GE(faults, 4);  // path copy, line buffer, two growths
}

TEST(CTextFileTest, OpenCloseAndAttachKeepTheirStateRules) {
  TempFolder folder;
  TextFile file;
  EXPECT_EQ(file.Open(nullptr, "r"), 0);
  EXPECT_EQ(file.Open(folder.Path("missing").c_str(), "r"), 0);
  EXPECT_FALSE(file.HoldsStream());
  EXPECT_EQ(file.OwnsStream(), 1);  // a failed open keeps the path and the mark
  EXPECT_TRUE(file.HasPath());
  file.Close();
  EXPECT_EQ(file.OwnsStream(), 0);
  EXPECT_FALSE(file.HasPath());

  // An attached stream is the caller's: the object forgets its own path and mark, and
  // leaves the stream open when it closes.
  std::string path = folder.Write("a.txt", "one\n");
  ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(file.Attach(stream), 1);
  EXPECT_EQ(file.OwnsStream(), 0);
  EXPECT_FALSE(file.HasPath());
  EXPECT_EQ(file.DeleteLine(0), 0);
  file.Close();
  EXPECT_EQ(std::fgetc(stream), 'o');  // still open
  std::fclose(stream);
  EXPECT_EQ(file.Attach(nullptr), 0);
}

TEST(CTextFileTest, SeekOperationsPositionTheStream) {
  TempFolder folder;
  std::string path = folder.Write("a.txt", "abc\ndef\n");
  CTextFile file;
  EXPECT_EQ(file.SeekToBegin(), 0);
  EXPECT_EQ(file.SeekToEnd(), 0);
  EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
  ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);
  EXPECT_EQ(file.Seek(2, SEEK_SET), 1);
  EXPECT_STREQ(file.NextLine(nullptr), "c");
  EXPECT_EQ(file.SeekToEnd(), 1);
  EXPECT_EQ(file.ReadLine(), 0);
  EXPECT_EQ(file.SeekToBegin(), 1);
  EXPECT_STREQ(file.NextLine(nullptr), "abc");
  EXPECT_EQ(file.Seek(-1, SEEK_SET), 0);
}

TEST(CTextFileTest, GetLineCountsFromTheStart) {
  TempFolder folder;
  std::string path = folder.Write("a.txt", "p\nq\nr");
  CTextFile file;
  EXPECT_EQ(file.GetLine(0), nullptr);
  ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);
  struct Case {
    int index;
    const char* expected;
  } cases[] = {{2, "r"}, {0, "p"}, {1, "q"}, {-1, nullptr}, {3, nullptr}};
  for (const Case& c : cases) {
    const char* line = file.GetLine(c.index);
    if (c.expected == nullptr) {
      EXPECT_EQ(line, nullptr) << c.index;
    } else {
      EXPECT_STREQ(line, c.expected) << c.index;
    }
  }
  EXPECT_STREQ(file.GetLine(0), "p");
  EXPECT_STREQ(file.NextLine(nullptr), "q");  // left behind the line it returned
}

TEST(CTextFileTest, NextLineAndFindLineSkipAndMatch) {
  TempFolder folder;
  std::string path = folder.Write("a.txt", "\n \t\n  key=1\nab\n\txy=2\nlast\n");
  CTextFile file;
  ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);

  EXPECT_STREQ(file.NextLine(" \t"), "key=1");
  EXPECT_STREQ(file.NextLine(nullptr), "ab");
  file.SeekToBegin();
  EXPECT_STREQ(file.NextLine(nullptr), "");  // a null set takes every line

  struct Case {
    const char* prefix;
    int column;
    int firstOnly;
    const char* expected;  // from the start of the file
  } cases[] = {
      {"key", 0, 1, "key=1"},
      {"xy", 0, 1, nullptr},  // only the next line is examined
      {"xy", 0, 0, "xy=2"},
      {"y=", 1, 0, "xy=2"},   // compared column characters behind the line's start
      {"", 3, 0, "key=1"},
      {"", 5, 0, "key=1"},
      {"", 6, 0, nullptr},    // every line is shorter than the column
      {nullptr, 0, 1, "key=1"},
      {"zz", -1, 1, "key=1"},
      {"nothing", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    file.SeekToBegin();
    const char* line = file.FindLine(c.prefix, " \t", c.column, c.firstOnly);
    if (c.expected == nullptr) {
      EXPECT_EQ(line, nullptr) << (c.prefix ? c.prefix : "(null)") << " " << c.column;
    } else {
      EXPECT_STREQ(line, c.expected) << (c.prefix ? c.prefix : "(null)") << " " << c.column;
    }
  }
}

TEST(CTextFileTest, WriteLineEndsLinesInCrLf) {
  TempFolder folder;
  std::string path = folder.Path("out.txt");
  CTextFile file;
  EXPECT_EQ(file.WriteLine("x", 1), 0);
  ASSERT_EQ(file.Open(path.c_str(), "wb"), 1);
  EXPECT_EQ(file.WriteLine("", 1), 1);
  EXPECT_EQ(file.WriteLine("ab", 0), 1);
  EXPECT_EQ(file.WriteLine(nullptr, 1), 0);
  EXPECT_EQ(file.WriteLine("c", 1), 1);
  file.Close();
  EXPECT_EQ(TempFolder::Read(path), "\r\nabc\r\n");

  ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);
  EXPECT_EQ(file.WriteLine("x", 0), 0);  // a stream open for reading only
}

TEST(CTextFileTest, OpenTempGivesAnEmptyReadWriteStream) {
  CTextFile file;
  ASSERT_EQ(file.OpenTemp(), 1);
  EXPECT_EQ(file.ReadLine(), 0);
  EXPECT_EQ(file.WriteLine("one", 1), 1);
  EXPECT_EQ(file.WriteLine("two", 1), 1);
  EXPECT_EQ(file.SeekToBegin(), 1);
  EXPECT_EQ(ReadAll(file), (Lines{"one", "two"}));
  EXPECT_EQ(file.DeleteLine(0), 0);  // no path to write back to
}

TEST(CTextFileTest, DeleteLineRewritesTheFileWithCrLf) {
  struct Case {
    std::string before;
    int index;
    std::string after;
  } cases[] = {
      {"p\nq\nr\n", 1, "p\r\nr\r\n"},
      {"p\nq\nr", 0, "q\r\nr\r\n"},
      {"p\rq\r\n", 7, "p\r\nq\r\n"},  // nothing to delete, still rewritten
      {"only\n", 0, ""},
      {"", 0, ""},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    std::string path = folder.Write("d.txt", c.before);
    CTextFile file;
    ASSERT_EQ(file.Open(path.c_str(), "r+b"), 1);
    EXPECT_EQ(file.DeleteLine(c.index), 1) << c.before;
    // The stream stays open for update behind the last line.
    EXPECT_EQ(file.WriteLine("end", 1), 1);
    file.Close();
    EXPECT_EQ(TempFolder::Read(path), c.after + "end\r\n") << c.before;
  }
}

TEST(CTextFileTest, DeleteLineRefusesWithoutTouchingTheFile) {
  TempFolder folder;
  std::string path = folder.Write("d.txt", "p\nq\n");
  CTextFile file;
  ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);
  EXPECT_EQ(file.DeleteLine(-1), 0);
  std::FILE* stream = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(stream, nullptr);
  file.Attach(stream);
  EXPECT_EQ(file.DeleteLine(0), 0);
  file.Close();
  std::fclose(stream);
  EXPECT_EQ(TempFolder::Read(path), "p\nq\n");
}

TEST(CTextFileTest, InsertLinePlacesTheTextBehindTheNumberedLine) {
  struct Case {
    std::string before;
    int index;
    const char* text;
    int newLine;
    std::string after;
  } cases[] = {
      {"p\r\nq\r\n", -5, "t", 1, "t\r\np\r\nq\r\n"},
      {"p\r\nq\r\n", -1, "t", 1, "t\r\np\r\nq\r\n"},
      {"p\r\nq\r\n", 0, "t", 1, "p\r\nt\r\nq\r\n"},
      {"p\r\nq\r\n", 0, "t", 0, "p\r\ntq\r\n"},
      {"p\r\nq\r\n", 1, "t", 1, "p\r\nq\r\n"},  // no line behind the last: nothing added
      {"p\nq", 0, "", 1, "p\r\n\r\nq\r\n"},
      {"", -1, "t", 1, ""},
      // The content written back is shorter than the old one (a zero byte ends the text
      // of its line): the file ends behind the new content, with no stale tail.
      {std::string("ab\0cdefgh\n", 10), 3, "t", 1, "ab\r\n"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    std::string path = folder.Write("i.txt", c.before);
    CTextFile file;
    ASSERT_EQ(file.Open(path.c_str(), "r+b"), 1);
    EXPECT_EQ(file.InsertLine(c.index, c.text, c.newLine), 1) << c.index << " " << c.text;
    file.Close();
    EXPECT_EQ(TempFolder::Read(path), c.after) << c.index << " " << c.text;
  }
}

TEST(CTextFileTest, InsertLineWorksOnAnAttachedStream) {
  TempFolder folder;
  std::string path = folder.Write("i.txt", "a\nb\n");
  std::FILE* stream = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(stream, nullptr);
  CTextFile file;
  ASSERT_EQ(file.Attach(stream), 1);
  EXPECT_EQ(file.InsertLine(0, "mid", 1), 1);
  EXPECT_EQ(file.InsertLine(0, nullptr, 1), 0);
  file.Close();
  std::fclose(stream);
  EXPECT_EQ(TempFolder::Read(path), "a\r\nmid\r\nb\r\n");
  EXPECT_EQ(file.InsertLine(0, "x", 1), 0);  // no stream
}

TEST(CTextFileTest, InsertLineThatShortensAnAttachedStream) {
  // A zero byte ends its line's text, so the content written back is shorter. A stream
  // the object did not open by path is cut where the platform can cut a stream, and
  // refused untouched where it cannot (the device's runtime gives no way to the file).
  TempFolder folder;
  const std::string before("ab\0cdefgh\n", 10);
  std::string path = folder.Write("i.txt", before);
  std::FILE* stream = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(stream, nullptr);
  CTextFile file;
  ASSERT_EQ(file.Attach(stream), 1);
  const int result = file.InsertLine(3, "t", 1);
  file.Close();
  std::fclose(stream);
#if defined(_WIN32)
  EXPECT_EQ(result, 0);
  EXPECT_EQ(TempFolder::Read(path), before);
#else
  EXPECT_EQ(result, 1);
  EXPECT_EQ(TempFolder::Read(path), "ab\r\n");
#endif
}

TEST(CTextFileTest, ScratchStreamsLeaveNoFileBehind) {
  // The scratch streams go to the temporary folder that the environment names; on
  // Windows they are named files there, removed when closed.
  TempFolder scratch;
  const std::string home = scratch.Path("");
#if defined(_WIN32)
  char saved[MAX_PATH] = "";
  const DWORD savedLength = GetEnvironmentVariableA("TMP", saved, MAX_PATH);
  ASSERT_TRUE(SetEnvironmentVariableA("TMP", home.c_str()));
#endif
  {
    CTextFile file;
    ASSERT_EQ(file.OpenTemp(), 1);
    EXPECT_EQ(file.WriteLine("one", 1), 1);
#if defined(_WIN32)
    EXPECT_FALSE(std::filesystem::is_empty(home));  // the check below sees a leftover
#endif
    file.Close();
    EXPECT_TRUE(std::filesystem::is_empty(home));

    TempFolder folder;
    std::string path = folder.Write("r.txt", "p\nq\n");
    ASSERT_EQ(file.Open(path.c_str(), "r+b"), 1);
    EXPECT_EQ(file.InsertLine(0, "t", 1), 1);
    EXPECT_EQ(file.DeleteLine(0), 1);
    ASSERT_EQ(file.OpenTemp(), 1);
  }  // the destructor closes the last one
#if defined(_WIN32)
  SetEnvironmentVariableA("TMP", savedLength > 0 && savedLength < MAX_PATH ? saved : NULL);
#endif
  EXPECT_TRUE(std::filesystem::is_empty(home));
}

TEST(CTextFileTest, RewritesReportAFailedWriteBack) {
  TempFolder folder;
  for (bool insert : {false, true}) {
    std::string path = folder.Write("w.txt", "p\nq\n");
    RefusingWriter file;
    ASSERT_EQ(file.Open(path.c_str(), "r+b"), 1);
    EXPECT_EQ(insert ? file.InsertLine(0, "t", 1) : file.DeleteLine(0), 0) << insert;
  }
  {
    std::string path = folder.Write("r.txt", "p\nq\n");
    CTextFile file;
    ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);  // cannot be written
    EXPECT_EQ(file.InsertLine(0, "t", 1), 0);
    file.Close();
    EXPECT_EQ(TempFolder::Read(path), "p\nq\n");
  }
}

TEST(CTextFileTest, RewritesFailSafelyWhenAllocationFails) {
  TempFolder folder;
  const std::string before = "p\n" + std::string(1100, 'L') + "\nq\n";
  const std::string deleted = "p\r\n" + std::string(1100, 'L') + "\r\n";
  const std::string inserted = "t\r\np\r\n" + std::string(1100, 'L') + "\r\nq\r\n";
  struct Case {
    const char* name;
    bool insert;
    std::string after;
  } cases[] = {{"delete", false, deleted}, {"insert", true, inserted}};
  for (const Case& c : cases) {
    std::string path = folder.Path("f.txt");
    int faults = RunWithEachAllocationFailing([&] {
      folder.Write("f.txt", before);
      CTextFile file;
      if (!file.Open(path.c_str(), "r+b")) return;
      int result = c.insert ? file.InsertLine(-1, "t", 1) : file.DeleteLine(2);
      file.Close();
      if (Velmor::AllocationFailed()) {
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(TempFolder::Read(path), before) << c.name;  // the file is untouched
      } else {
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_EQ(TempFolder::Read(path), c.after) << c.name;
      }
    });
    EXPECT_GE(faults, 5) << c.name;
  }
}
