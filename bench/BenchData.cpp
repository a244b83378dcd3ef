// Makes the benchmark data from a fixed pseudo-random sequence, so that every run and
// every machine measures the same bytes.
#include "BenchData.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

namespace QxBench {
namespace {

constexpr long kTextFileBytes = 50L * 1024 * 1024;
constexpr int kIniSections = 50;
constexpr int kIniLinesPerSection = 100;  // a blank line, the header, a comment, the keys
constexpr int kIniKeysPerSection = kIniLinesPerSection - 3;
constexpr int kIniLookupCount = 1000;
constexpr int kIniMissingEvery = 20;  // one lookup in 20 asks for a key that is not there

// A small linear congruential generator: the same sequence everywhere.
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : m_state(seed) {}
  std::uint32_t Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state >> 8;
  }
  // A number from low to high, both included.
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1));
  }

 private:
  std::uint32_t m_state;
};

std::string g_textPath;
std::string g_iniPath;
std::vector<IniLookup> g_lookups;

// Letters, digits and blanks; nothing that either configuration reader gives a meaning.
char TextChar(Sequence& seq) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789  ";
  return kChars[seq.Next() % (sizeof kChars - 1)];
}

// A text of the given length that neither begins nor ends with a blank.
std::string Text(Sequence& seq, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += TextChar(seq);
  if (!text.empty()) text.front() = 'x';
  if (!text.empty()) text.back() = 'y';
  return text;
}

std::string SectionName(int section) { return "section_" + std::to_string(section); }

std::string KeyName(int section, int key) {
  // Keys of several lengths; the number makes each one unique within its section.
  static const char* const kStems[] = {"path", "buffer_size", "display.depth.bits",
                                       "road_colour_major_highway"};
  return std::string(kStems[(section + key) % 4]) + "_" + std::to_string(key);
}

bool FileHasSize(const std::string& path, long size) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && info.st_size == size;
}

// Writes the text file: lines of 0 to 4,000 characters, most of them short, ending in LF
// or CR LF, cut so that the file has exactly kTextFileBytes bytes.
bool WriteTextFile(const std::string& path) {
  const std::string scratch = path + ".part";
  std::FILE* file = std::fopen(scratch.c_str(), "wb");
  if (file == nullptr) return false;
  Sequence seq(12345u);
  std::string chunk;
  long written = 0;
  bool ok = true;
  while (ok && written < kTextFileBytes) {
    const int kind = seq.Between(0, 99);
    const int length = kind < 5    ? 0
                       : kind < 70 ? seq.Between(10, 80)
                       : kind < 96 ? seq.Between(81, 400)
                                   : seq.Between(401, 4000);
    std::string line = Text(seq, length);
    line += (kind % 4 == 0) ? "\r\n" : "\n";
    const long room = kTextFileBytes - written;
    if (static_cast<long>(line.size()) > room) {
      line.resize(static_cast<std::size_t>(room));
      line.back() = '\n';
    }
    chunk += line;
    written += static_cast<long>(line.size());
    if (chunk.size() > (1u << 20) || written == kTextFileBytes) {
      ok = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
      chunk.clear();
    }
  }
  ok = std::fclose(file) == 0 && ok;
  return ok && std::rename(scratch.c_str(), path.c_str()) == 0;
}

// Writes the configuration file and fills the lookups. Values stay below the limits of
// both readers: keys of at most 30 characters, lines of less than 200.
bool WriteIniFile(const std::string& path) {
  Sequence seq(777u);
  std::string text;
  for (int section = 0; section < kIniSections; ++section) {
    text += "\n[" + SectionName(section) + "]\n";
    text += "; settings of group " + std::to_string(section) + "\n";
    for (int key = 0; key < kIniKeysPerSection; ++key) {
      const int valueLength = seq.Between(1, 120);
      text += KeyName(section, key) + (key % 3 == 0 ? " = " : "=") + Text(seq, valueLength);
      text += "\n";
    }
  }
  g_lookups.clear();
  for (int i = 0; i < kIniLookupCount; ++i) {
    const int section = seq.Between(0, kIniSections - 1);
    const int key = seq.Between(0, kIniKeysPerSection - 1);
    const bool missing = i % kIniMissingEvery == 0;
    g_lookups.push_back({SectionName(section),
                         missing ? KeyName(section, key) + "_absent" : KeyName(section, key)});
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace

bool PrepareBenchData(const std::string& folder) {
  g_textPath = folder + "/lines.txt";
  g_iniPath = folder + "/config.ini";
  if (!WriteIniFile(g_iniPath)) {
    std::fprintf(stderr, "cannot write %s\n", g_iniPath.c_str());
    return false;
  }
  if (!FileHasSize(g_textPath, kTextFileBytes) && !WriteTextFile(g_textPath)) {
    std::fprintf(stderr, "cannot write %s\n", g_textPath.c_str());
    return false;
  }
  return true;
}

const std::string& TextFilePath() { return g_textPath; }
const std::string& IniFilePath() { return g_iniPath; }
const std::vector<IniLookup>& IniLookups() { return g_lookups; }

}  // namespace QxBench
