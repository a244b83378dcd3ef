// qxmap search, cross, number and ranges: the geocoder's name, crossing and house-number
// queries.
#include <iostream>

#include "ArgParser.h"
#include "CliError.h"
#include "Commands.h"
#include "DataSet.h"
#include "Numbers.h"
#include "Output.h"
#include "Queries.h"

namespace QxMap {
namespace {

// Looks up places by name, by crossing or by house number, and lists the house-number ranges of a
// street. The four commands check their arguments first, then open the data set and pass one query
// to Queries. Except for RunNumber, which prints the single place it gets, they treat an empty
// answer as a failed job before any Output is made. RunSearch and RunCross print through
// PrintPlaces; the other two have columns of their own.
constexpr long kDefaultLimit = 20;
constexpr long kMaxLimit = 100000;
// A house number as written is a short text ("12-14a").
constexpr std::size_t kMaxHouseNumberText = 32;
// The largest signed 32-bit value, which a long holds even on platforms where it has 32 bits.
constexpr long kMaxHouseNumber = 0x7FFFFFFF;

void PrintPlaces(Output& out, const std::vector<Place>& places) {
  for (const Place& place : places) {
    out.Result({place.name, FormatDegrees(place.position.lon), FormatDegrees(place.position.lat)},
               ToJson(place));
  }
}

}  // namespace

int RunSearch(const Args& args) {
  ArgParser parser({{"data", true, ""},
                    {"json", false, ""},
                    {"fuzzy", false, "mode"},
                    {"prefix", false, "mode"},
                    {"list", true, "mode"},
                    {"area", true, "scope"},
                    {"rect", true, "scope"},
                    {"limit", true, ""}});
  parser.Parse(args);
  SearchMode mode = SearchMode::kExact;
  // These tests need no else, because the options share the "mode" group and the parser accepts
  // one of them at most. With none given the search is exact.
  if (parser.Has("fuzzy")) mode = SearchMode::kFuzzy;
  if (parser.Has("prefix")) mode = SearchMode::kPrefix;
  if (parser.Has("list")) mode = SearchMode::kList;
  // A listing may go without a text: every object of the type.
  parser.ExpectPositionals(mode == SearchMode::kList ? 0 : 1, 1, "search text");
  std::string text = parser.Positionals().empty() ? "" : parser.Positionals()[0];
  // A quoted empty argument still counts as a positional, so the count check above does not catch
  // it.
  if (mode != SearchMode::kList && text.empty()) throw UsageError("empty search text");
  SearchScope scope;
  // Without --area or --rect the scope keeps its initial kind.
  if (parser.Has("area")) {
    scope.kind = SearchScope::Kind::kArea;
    scope.area = parser.Value("area");
  } else if (parser.Has("rect")) {
    scope.kind = SearchScope::Kind::kRect;
    ParseRect(parser.Value("rect"), "--rect", scope.min, scope.max);
  }
  long limit = parser.Has("limit") ? ParseInteger(parser.Value("limit"), "--limit", 1, kMaxLimit)
                                   : kDefaultLimit;

  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  // The type is an empty text unless the mode is kList. For `--list TYPE TEXT` both the type and
  // the text are passed on.
  std::vector<Place> places = queries.Search(mode, parser.Value("list"), text, scope,
                                             static_cast<std::size_t>(limit));
  if (places.empty()) throw JobError("no result for '" + text + "'");
  Output out(parser.Has("json"), std::cout);
  out.Set("query", text);
  PrintPlaces(out, places);
  out.Finish("search");
  return 0;
}

int RunCross(const Args& args) {
  ArgParser parser({{"data", true, ""}, {"json", false, ""}});
  parser.Parse(args);
  parser.ExpectPositionals(1, 2, "street name");
  std::string street = parser.Positionals()[0];
  // An empty second name stands for "not given": the query receives it as it is, and the message
  // and the output below leave it out.
  std::string other = parser.Positionals().size() > 1 ? parser.Positionals()[1] : "";
  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  std::vector<Place> places = queries.Crossings(street, other);
  if (places.empty()) {
    // The closing quote is added last and serves both forms: one street gives 'A', two give 'A'
    // and 'B'.
    throw JobError("no crossing of '" + street + (other.empty() ? "" : "' and '" + other) + "'");
  }
  Output out(parser.Has("json"), std::cout);
  out.Set("street", street);
  if (!other.empty()) out.Set("other", other);
  PrintPlaces(out, places);
  out.Finish("cross");
  return 0;
}

int RunNumber(const Args& args) {
  ArgParser parser({{"data", true, ""}, {"json", false, ""}});
  parser.Parse(args);
  parser.ExpectPositionals(2, 2, "street name and house number");
  std::string street = parser.Positionals()[0];
  // A house number as OpenStreetMap holds it: digits, then perhaps more ("5a", "12-14").
  std::string written = parser.Positionals()[1];
  // Finds the end of the leading digits: 2 for "12-14a", so the number is 12. For "12" it is npos,
  // and substr then takes the whole text. For "a5" it is 0, which is refused.
  std::size_t digits = written.find_first_not_of("0123456789");
  if (digits == 0 || written.size() > kMaxHouseNumberText) {
    throw UsageError("bad house number: '" + written + "' (want digits, such as 12, 5a or 12-14)");
  }
  long number = ParseInteger(written.substr(0, digits), "house number", 1, kMaxHouseNumber);
  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  // Takes both forms of the number, the text as written ("5a") and its leading digits (5).
  Place place = queries.StreetNumber(street, written, number);
  Output out(parser.Has("json"), std::cout);
  out.Set("street", street);
  out.Set("number", written);
  Json record = ToJson(place);
  // Added by hand to the record, matching the last text column, which tells an address point from
  // an interpolated position.
  record["interpolated"] = place.interpolated;
  out.Result({place.name, FormatDegrees(place.position.lon), FormatDegrees(place.position.lat),
              place.interpolated ? "interpolated" : "address"},
             record);
  out.Finish("number");
  return 0;
}

int RunRanges(const Args& args) {
  ArgParser parser({{"data", true, ""}, {"json", false, ""}});
  parser.Parse(args);
  parser.ExpectPositionals(1, 1, "street name");
  std::string street = parser.Positionals()[0];
  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  std::vector<NumberRange> ranges = queries.Ranges(street);
  if (ranges.empty()) throw JobError("no house numbers on '" + street + "'");
  Output out(parser.Has("json"), std::cout);
  out.Set("street", street);
  // Indexed by range.parity, so the order must stay 0 all, 1 odd, 2 even. A value of 3 or more is
  // printed as a number.
  static const char* const kParity[] = {"all", "odd", "even"};
  for (const NumberRange& range : ranges) {
    out.Result({street, std::to_string(range.first), std::to_string(range.last),
                range.parity < 3 ? kParity[range.parity] : std::to_string(range.parity)},
               ToJson(range));
  }
  out.Finish("ranges");
  return 0;
}

}  // namespace QxMap
