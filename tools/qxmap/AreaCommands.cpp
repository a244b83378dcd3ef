// qxmap areas, features, nearest and info: the area hierarchy, the feature reader and
// what the data set holds.
#include <iostream>

#include "ArgParser.h"
#include "CliError.h"
#include "Commands.h"
#include "ConfiguredStyles.h"
#include "DataSet.h"
#include "MapRenderer.h"
#include "Numbers.h"
#include "Output.h"
#include "Queries.h"

namespace QxMap {
namespace {

// Answers questions about a data set's areas, its features and its contents, and prints the
// answers as text lines or JSON. The Run functions share one path: parse and check the arguments,
// open a DataSet, build Queries on it, pass the results to an Output and call Finish last.
// Arguments are checked before the data set is opened, so a usage error comes ahead of any trouble
// with the data. RunFeatures and RunNearest print through PrintFeatures, while RunInfo also asks
// ConfiguredStyles and MapRenderer what can be drawn.
constexpr long kDefaultLimit = 100;
constexpr long kMaxLimit = 1000000;
constexpr double kDefaultDistance = 50.0;
constexpr double kMaxDistance = 100000.0;

// Joins the corners as minimum longitude, minimum latitude, maximum longitude, maximum latitude,
// the same order in which --rect takes its four numbers.
std::string BoundsText(const tagLonLat& min, const tagLonLat& max) {
  return FormatDegrees(min.lon) + "," + FormatDegrees(min.lat) + "," + FormatDegrees(max.lon) +
         "," + FormatDegrees(max.lat);
}

// Prints a parent before its children, two spaces of indent per depth, so an area at depth 2
// starts with four spaces. The indent is part of the name column; the columns after it are
// separated by tabs.
void PrintArea(Output& out, const AreaNode& area, int depth) {
  out.Line(std::string(static_cast<std::size_t>(depth) * 2, ' ') + area.name + '\t' +
           std::to_string(area.code) + '\t' + std::to_string(area.level) + '\t' +
           BoundsText(area.min, area.max));
  for (const AreaNode& child : area.children) PrintArea(out, child, depth + 1);
}

// Five fixed columns come first and the attributes follow, so the number of columns differs from
// feature to feature. A new fixed column has to go before the attributes, and the help text in
// Commands.cpp spells out this order.
void PrintFeatures(Output& out, const std::vector<Feature>& features) {
  for (const Feature& f : features) {
    std::vector<std::string> fields = {FormatFeatureId(f.id), f.category, f.name,
                                       FormatDegrees(f.position.lon),
                                       FormatDegrees(f.position.lat)};
    for (const Attribute& a : f.attributes) fields.push_back(a.name + "=" + a.value);
    out.Result(fields, ToJson(f));
  }
}

// Gives 100 when --limit is absent. RunNearest has a smaller default, so it calls this only after
// checking that the option was given.
long ReadLimit(const ArgParser& parser) {
  return parser.Has("limit") ? ParseInteger(parser.Value("limit"), "--limit", 1, kMaxLimit)
                             : kDefaultLimit;
}

}  // namespace

int RunAreas(const Args& args) {
  ArgParser parser({{"data", true, ""}, {"json", false, ""}});
  parser.Parse(args);
  parser.ExpectPositionals(0, 1, "");
  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  std::vector<AreaNode> trees =
      queries.Areas(parser.Positionals().empty() ? "" : parser.Positionals()[0]);
  Output out(parser.Has("json"), std::cout);
  for (const AreaNode& tree : trees) {
    PrintArea(out, tree, 0);
    // One record is made per root, outside the recursion of PrintArea, which prints a line for
    // each area.
    out.Record(ToJson(tree));
  }
  out.Finish("areas");
  return 0;
}

int RunFeatures(const Args& args) {
  ArgParser parser({{"data", true, ""},
                    {"json", false, ""},
                    {"rect", true, ""},
                    {"category", true, ""},
                    {"limit", true, ""}});
  parser.Parse(args);
  parser.ExpectPositionals(0, 0, "");
  // The parser knows no required options, so the check is made here, before ParseRect would be
  // handed an empty text.
  if (!parser.Has("rect")) throw UsageError("missing --rect LON1,LAT1,LON2,LAT2");
  tagLonLat min, max;
  ParseRect(parser.Value("rect"), "--rect", min, max);
  long limit = ReadLimit(parser);
  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  // One more than the limit tells whether the listing stopped at it.
  std::vector<Feature> features = queries.Features(min, max, parser.Value("category"),
                                                   static_cast<std::size_t>(limit) + 1);
  // Thrown before the Output exists, so an empty result ends as a failed job and not as an empty
  // listing.
  if (features.empty()) throw JobError("no features in " + parser.Value("rect"));
  // With a limit of 100 the query asks for 101: if 101 come back, the last is dropped and the
  // listing is marked as truncated; if exactly 100 come back, it is complete.
  bool truncated = features.size() > static_cast<std::size_t>(limit);
  if (truncated) features.pop_back();
  Output out(parser.Has("json"), std::cout);
  out.Set("truncated", truncated);
  PrintFeatures(out, features);
  if (truncated) {
    out.Line("truncated\tstopped at " + std::to_string(limit) + " features; --limit N shows more");
  }
  out.Finish("features");
  return 0;
}

int RunNearest(const Args& args) {
  ArgParser parser({{"data", true, ""},
                    {"json", false, ""},
                    {"distance", true, ""},
                    {"limit", true, ""}});
  parser.Parse(args);
  parser.ExpectPositionals(1, 1, "position LON,LAT");
  tagLonLat position = ParseLonLat(parser.Positionals()[0], "position");
  double distance = parser.Has("distance")
                        ? ParseDouble(parser.Value("distance"), "--distance", 0.0, kMaxDistance)
                        : kDefaultDistance;
  // The default of 10 is also stated in the help text of nearest, so change both together.
  long limit = parser.Has("limit") ? ReadLimit(parser) : 10;
  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  std::vector<Feature> features =
      queries.Nearest(position, distance, static_cast<std::size_t>(limit));
  // The fallback text "50" stands for kDefaultDistance in the message and must be changed along
  // with it. A given distance is quoted as the user typed it.
  if (features.empty()) throw JobError("no features within " + parser.Value("distance", "50") +
                                       " m of " + parser.Positionals()[0]);
  Output out(parser.Has("json"), std::cout);
  PrintFeatures(out, features);
  out.Finish("nearest");
  return 0;
}

int RunInfo(const Args& args) {
  ArgParser parser({{"data", true, ""}, {"json", false, ""}});
  parser.Parse(args);
  parser.ExpectPositionals(0, 0, "");
  DataSet data;
  data.Open(parser.Value("data"));
  Queries queries(data);
  DataInfo info = queries.Info();
  // Info draws nothing: a configuration without drawing sections shows no draw levels
  // and no styles, with the reason it cannot draw.
  ConfiguredStyles styles(data.ConfigFile());
  std::string cannotDraw = styles.Problem("");
  std::vector<std::string> undrawn;
  // The renderer is built only when the styles report no problem, so that info still lists files,
  // bounds and counts for a configuration that cannot draw. In that case undrawn stays empty.
  if (cannotDraw.empty()) {
    MapRenderer renderer(data);
    info.levelScales = renderer.LevelScales();
    undrawn = styles.Undrawn(styles.DefaultName(), queries.Categories());
  }
  Output out(parser.Has("json"), std::cout);
  // The conversion has to come after levelScales is filled in above, because described is a
  // separate object that later changes to info would not reach.
  Json described = ToJson(info);
  described["style"] = styles.DefaultName();
  described["styles"] = styles.Names();
  described["undrawn"] = undrawn;
  if (!cannotDraw.empty()) described["drawing"] = cannotDraw;
  out.Set("info", described);
  out.Line("config\t" + info.config);
  for (const std::string& file : info.files) out.Line("file\t" + file);
  for (const auto& file : info.unopened) out.Line("unopened\t" + file.first + '\t' + file.second);
  out.Line("bounds\t" + BoundsText(info.min, info.max));
  out.Line("features\t" + std::to_string(info.features));
  out.Line("areas\t" + std::to_string(info.areas));
  // The index printed is the draw level, counted from 0.
  for (std::size_t i = 0; i < info.levelScales.size(); ++i) {
    out.Line("level\t" + std::to_string(i) + '\t' + std::to_string(info.levelScales[i]));
  }
  if (!cannotDraw.empty()) out.Line("drawing\t" + cannotDraw);
  for (const std::string& name : styles.Names()) {
    out.Line("style\t" + name + (name == styles.DefaultName() ? "\tdefault" : ""));
  }
  // Categories of the data that the style draws nothing for: a style entry, or a rule of
  // their own in the mapping, would show them.
  for (const std::string& category : undrawn) {
    out.Line("undrawn\t" + category + '\t' + styles.DefaultName());
  }
  out.Finish("info", false);
  return 0;
}

}  // namespace QxMap
