// Strict parsing of the numbers and coordinate lists that qxmap takes on its command line
// and in web requests: the whole text must be the number, finite and within its range.
#ifndef QXMAP_NUMBERS_H
#define QXMAP_NUMBERS_H

#include <string>
#include <vector>

#include "MapData/XEL_Types.h"

namespace QxMap {

// Each throws a usage error naming `what` and the text when the text is not a number in
// [min, max] (decimal; leading or trailing blanks, hex and infinities are refused).
double ParseDouble(const std::string& text, const std::string& what, double min, double max);
long ParseInteger(const std::string& text, const std::string& what, long min, long max);

// "LON,LAT" in degrees, longitude in [-180, 180], latitude in [-90, 90].
tagLonLat ParseLonLat(const std::string& text, const std::string& what);
// "LON1,LAT1,LON2,LAT2": two corners in any order, returned as (south-west, north-east).
void ParseRect(const std::string& text, const std::string& what, tagLonLat& min,
               tagLonLat& max);
// "WxH", each side 1 to 4096 pixels.
void ParseSize(const std::string& text, const std::string& what, int& width, int& height);
// "LON,LAT;LON,LAT;...": at least two positions.
std::vector<tagLonLat> ParseRoute(const std::string& text, const std::string& what);

// Splits on one separator, keeping empty pieces.
std::vector<std::string> SplitText(const std::string& text, char separator);

}  // namespace QxMap

#endif  // QXMAP_NUMBERS_H
