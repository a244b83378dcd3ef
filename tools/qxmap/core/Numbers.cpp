// Strict number parsing for qxmap's options.
#include "Numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CliError.h"

namespace QxMap {
namespace {

// Turns option text into numbers, positions, rectangles, sizes and routes that are known to be in
// range. The list parsers cut their text at a separator and hand each piece to ParseDouble or
// ParseInteger, which throw a usage error at the first bad one, with a label such as "longitude"
// added to the name.
constexpr int kMaxImageSide = 4096;

// strtod and strtol accept leading blanks and a plus sign; a number on the command line
// starts with a digit, a minus sign or a decimal point.
bool StartsLikeNumber(const std::string& text) {
  if (text.empty()) return false;
  char c = text[0];
  return (c >= '0' && c <= '9') || c == '-' || c == '.';
}

CliError BadNumber(const std::string& what, const std::string& text) {
  return UsageError("bad number for " + what + ": '" + text + "'");
}

// " (MIN to MAX)", so that a number out of range says which numbers are taken.
std::string RangeText(double min, double max) {
  char text[96];
  std::snprintf(text, sizeof text, " (%.10g to %.10g)", min, max);
  return text;
}

}  // namespace

std::vector<std::string> SplitText(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  while (true) {
    std::string::size_type end = text.find(separator, start);
    // With no separator left, end is npos and substr takes the rest. "a,,b" gives "a", "", "b",
    // and an empty text gives one empty piece, so the result is never empty.
    pieces.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

double ParseDouble(const std::string& text, const std::string& what, double min, double max) {
  // strtod would read hex such as 0x1p3, hence the letter check. "inf" and "nan" fail on their
  // first letter; "-inf" gets past it and is stopped by isfinite below.
  if (!StartsLikeNumber(text) || text.find_first_of("xXpP") != std::string::npos) {
    throw BadNumber(what, text);
  }
  // strtod sets errno on a range error but never clears it, so a stale ERANGE would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // The end test refuses both trailing text ("12abc") and a lone "-", where nothing is converted.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
    throw BadNumber(what, text);
  }
  if (value < min || value > max) {
    throw UsageError(what + " out of range: '" + text + "'" + RangeText(min, max));
  }
  return value;
}

long ParseInteger(const std::string& text, const std::string& what, long min, long max) {
  if (!StartsLikeNumber(text) || text[0] == '.') throw BadNumber(what, text);
  errno = 0;
  char* end = nullptr;
  // Base 10 is fixed: "010" is 10, not octal, and "0x10" stops at the x and is refused below.
  long value = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE) throw BadNumber(what, text);
  if (value < min || value > max) {
    throw UsageError(what + " out of range: '" + text + "' (" + std::to_string(min) + " to " +
                     std::to_string(max) + ")");
  }
  return value;
}

tagLonLat ParseLonLat(const std::string& text, const std::string& what) {
  std::vector<std::string> fields = SplitText(text, ',');
  if (fields.size() != 2) {
    throw UsageError("bad position for " + what + ": '" + text + "' (want LON,LAT)");
  }
  tagLonLat ll;
  ll.lon = ParseDouble(fields[0], what + " longitude", -180.0, 180.0);
  ll.lat = ParseDouble(fields[1], what + " latitude", -90.0, 90.0);
  return ll;
}

void ParseRect(const std::string& text, const std::string& what, tagLonLat& min,
               tagLonLat& max) {
  std::vector<std::string> fields = SplitText(text, ',');
  if (fields.size() != 4) {
    throw UsageError("bad rectangle for " + what + ": '" + text +
                     "' (want LON1,LAT1,LON2,LAT2)");
  }
  double lon1 = ParseDouble(fields[0], what + " longitude", -180.0, 180.0);
  double lat1 = ParseDouble(fields[1], what + " latitude", -90.0, 90.0);
  double lon2 = ParseDouble(fields[2], what + " longitude", -180.0, 180.0);
  double lat2 = ParseDouble(fields[3], what + " latitude", -90.0, 90.0);
  // Each axis is sorted by itself: "10,50,8,47" gives min (8, 47) and max (10, 50). All four
  // numbers are parsed by now, so a bad one leaves the caller's min and max untouched.
  min.lon = std::fmin(lon1, lon2);
  min.lat = std::fmin(lat1, lat2);
  max.lon = std::fmax(lon1, lon2);
  max.lat = std::fmax(lat1, lat2);
}

void ParseSize(const std::string& text, const std::string& what, int& width, int& height) {
  std::string::size_type x = text.find('x');
  if (x == std::string::npos) {
    throw UsageError("bad size for " + what + ": '" + text + "' (want WxH)");
  }
  // The split is at the first 'x', so "800x600x2" leaves "600x2" as the height, which ParseInteger
  // refuses. The range keeps the cast to int lossless.
  width = static_cast<int>(ParseInteger(text.substr(0, x), what + " width", 1, kMaxImageSide));
  height = static_cast<int>(ParseInteger(text.substr(x + 1), what + " height", 1, kMaxImageSide));
}

std::vector<tagLonLat> ParseRoute(const std::string& text, const std::string& what) {
  std::vector<tagLonLat> points;
  // A trailing ';' leaves an empty last piece, so "1,2;3,4;" is refused by ParseLonLat.
  for (const std::string& piece : SplitText(text, ';')) {
    points.push_back(ParseLonLat(piece, what));
  }
  if (points.size() < 2) {
    throw UsageError("bad route for " + what + ": '" + text + "' (want two positions or more)");
  }
  return points;
}

}  // namespace QxMap
