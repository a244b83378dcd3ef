// Telling a file's kind from its first bytes: SQLite's 100-byte header (its user version
// at offset 60, its application id at 68, both big-endian) and the openings of
// OpenStreetMap's formats.
#include "FileSniff.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "MapFormat.h"

namespace QxHost {
namespace {

constexpr std::size_t kSqliteHeader = 100;
constexpr std::size_t kUserVersionAt = 60;
constexpr std::size_t kApplicationIdAt = 68;
constexpr char kSqliteMagic[] = "SQLite format 3";  // with its zero, 16 bytes

std::int32_t BigEndian32(const unsigned char* p) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 24) |
                                   (static_cast<std::uint32_t>(p[1]) << 16) |
                                   (static_cast<std::uint32_t>(p[2]) << 8) | p[3]);
}

bool StartsWith(const unsigned char* bytes, std::size_t size, const char* text, std::size_t n) {
  return size >= n && std::memcmp(bytes, text, n) == 0;
}

bool LooksLikeOsm(const unsigned char* bytes, std::size_t size) {
  // Compressed files (gzip, bzip2) are taken as OpenStreetMap data: nothing else of ours
  // is compressed.
  if (StartsWith(bytes, size, "\x1f\x8b", 2) || StartsWith(bytes, size, "BZh", 3)) return true;
  // A PBF file opens with the length of its first blob header and that header's type.
  if (size >= 16 && std::memcmp(bytes + 4, "\x0a\x09OSMHeader", 11) == 0) return true;
  std::size_t at = 0;
  if (StartsWith(bytes, size, "\xef\xbb\xbf", 3)) at = 3;  // a byte order mark
  while (at < size && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' ||
                       bytes[at] == '\n')) {
    ++at;
  }
  const unsigned char* text = bytes + at;
  std::size_t rest = size - at;
  if (StartsWith(text, rest, "<osm", 4) || StartsWith(text, rest, "<osmChange", 10)) return true;
  if (StartsWith(text, rest, "<?xml", 5)) {
    // An XML declaration: OpenStreetMap data names its root element soon after.
    for (std::size_t i = 0; i + 4 <= rest; ++i) {
      if (std::memcmp(text + i, "<osm", 4) == 0) return true;
    }
    return false;
  }
  // OPL: a line that opens with an object type and its id ("n123 ", "w-5 ").
  if (rest >= 3 && (text[0] == 'n' || text[0] == 'w' || text[0] == 'r') &&
      ((text[1] >= '0' && text[1] <= '9') || text[1] == '-')) {
    return true;
  }
  return false;
}

}  // namespace

FileSniff FileSniff::Of(const std::string& path) {
  FileSniff result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return result;
  // Enough for SQLite's header and an XML declaration with a comment or two.
  unsigned char bytes[512];
  std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return result;
  if (size == 0) {
    result.kind = Kind::kEmpty;
  } else if (size >= kSqliteHeader && std::memcmp(bytes, kSqliteMagic, sizeof kSqliteMagic) == 0) {
    bool ours = BigEndian32(bytes + kApplicationIdAt) == kApplicationId;
    result.kind = ours ? Kind::kMapFile : Kind::kOtherDatabase;
    if (ours) result.version = BigEndian32(bytes + kUserVersionAt);
  } else if (LooksLikeOsm(bytes, size)) {
    result.kind = Kind::kOsmData;
  } else {
    result.kind = Kind::kOther;
  }
  return result;
}

}  // namespace QxHost
