// qxmap export: writes the features of a rectangle as a GeoJSON file.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "ArgParser.h"
#include "CliError.h"
#include "Commands.h"
#include "DataSet.h"
#include "GeoJson.h"
#include "Numbers.h"
#include "Output.h"
#include "PngImage.h"
#include "Queries.h"

namespace QxMap {
namespace {

// Writes the features of a rectangle to a GeoJSON file and reports what was written. RunExport
// first settles the arguments and the output path, then queries the features, turns them into one
// JSON collection in memory and writes it in a single call. The report comes after the write, so
// it appears only when the file has been written.
constexpr long kDefaultExportLimit = 100000;
constexpr long kMaxExportLimit = 10000000;

}  // namespace

int RunExport(const Args& args) {
  ArgParser parser({{"data", true, ""},
                    {"json", false, ""},
                    {"rect", true, ""},
                    {"category", true, ""},
                    {"limit", true, ""},
                    {"o", true, ""}});
  Args rewritten;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // From "--" on nothing is rewritten, so a later "-o" stays a positional argument, which this
    // command refuses.
    if (arg == "--") optionsEnded = true;
    rewritten.push_back(!optionsEnded && arg == "-o" ? "--o" : arg);
  }
  parser.Parse(rewritten);
  parser.ExpectPositionals(0, 0, "");
  if (!parser.Has("rect")) throw UsageError("missing --rect LON1,LAT1,LON2,LAT2");
  std::string outPath = parser.Value("o");
  if (outPath.empty()) throw UsageError("missing -o OUT.geojson");
  tagLonLat min, max;
  ParseRect(parser.Value("rect"), "--rect", min, max);
  long limit = parser.Has("limit")
                   ? ParseInteger(parser.Value("limit"), "--limit", 1, kMaxExportLimit)
                   : kDefaultExportLimit;
  std::error_code ignored;
  // Checked before the data set is opened, so a file of another kind is refused without running
  // the query. The error_code overload keeps exists from throwing.
  if (std::filesystem::exists(outPath, ignored) && !GeoJson::IsCollectionFile(outPath)) {
    throw JobError(outPath + " exists and is not a GeoJSON file of features; it is left as it is");
  }

  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  // Unlike RunFeatures, an empty result is no error here: it goes on to be written as a
  // collection.
  std::vector<Feature> features = queries.Features(min, max, parser.Value("category"),
                                                   static_cast<std::size_t>(limit) + 1);
  bool truncated = features.size() > static_cast<std::size_t>(limit);
  if (truncated) features.pop_back();
  std::size_t skipped = 0;
  Json collection = GeoJson::Collection(data, features, skipped);
  // Indent -1 gives compact JSON and false keeps UTF-8 text unescaped. With the replace handler,
  // invalid UTF-8 in a name becomes U+FFFD; the default handler would throw.
  std::string text = collection.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  WriteFileReplacing(outPath, std::vector<std::uint8_t>(text.begin(), text.end()));

  // Counted from the collection and not from features, which still includes the skipped ones.
  std::size_t written = collection["features"].size();
  Output out(parser.Has("json"), std::cout);
  out.Set("output", outPath);
  out.Set("features", written);
  out.Set("skipped", skipped);
  out.Set("truncated", truncated);
  out.Line(outPath + '\t' + std::to_string(written) + " features" +
           (skipped != 0 ? ", " + std::to_string(skipped) + " without a readable geometry" : ""));
  if (truncated) {
    out.Line("truncated\tstopped at " + std::to_string(limit) + " features; --limit N exports more");
  }
  out.Finish("export", false);
  return 0;
}

}  // namespace QxMap
