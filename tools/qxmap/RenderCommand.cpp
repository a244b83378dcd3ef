// qxmap render: draws a view of the data set through the map service into a PNG file.
#include <iostream>

#include "ArgParser.h"
#include "CliError.h"
#include "Commands.h"
#include "ConfiguredStyles.h"
#include "DataSet.h"
#include "MapMarks.h"
#include "MapRenderer.h"
#include "Numbers.h"
#include "Output.h"
#include "PngImage.h"

namespace QxMap {

namespace {

// Limits of the view: the engine's scale range (metres per pixel) and its draw levels.
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 200000.0;
// Keeps --level within 0 to 63, so the later cast to int loses nothing.
constexpr long kMaxLevel = 63;

}  // namespace

// Works in three stages: turn the options into a ViewRequest, check the output path and the style
// against the data set, then draw, mark, encode and write. The style is checked late because its
// valid names come from the configuration file of the opened data set.
int RunRender(const Args& args) {
  ArgParser parser({{"data", true, ""},
                    {"json", false, ""},
                    {"center", true, "frame"},
                    {"area", true, "frame"},
                    {"fit", false, "frame"},
                    {"bbox", true, "frame"},
                    {"scale", true, "zoom"},
                    {"level", true, "zoom"},
                    {"size", true, ""},
                    {"bpp", true, ""},
                    {"rotate", true, ""},
                    {"3d", false, ""},
                    {"style", true, ""},
                    {"route", true, ""},
                    {"no-attribution", false, ""},
                    {"scale-bar", false, ""},
                    {"o", true, ""}});
  // "-o OUT" is the one short option: the parser reads it as "--o", which is not to be
  // typed itself.
  Args rewritten;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // Must run before the rewriting below, after which a typed "--o" could not be told from a
    // rewritten "-o". For "--o=x.png" the message shows just "--o".
    if (!optionsEnded && (arg == "--o" || arg.rfind("--o=", 0) == 0)) {
      throw UsageError("unknown option " + arg.substr(0, 3));
    }
    if (arg == "--") optionsEnded = true;
    rewritten.push_back(!optionsEnded && arg == "-o" ? "--o" : arg);
  }
  parser.Parse(rewritten);
  parser.ExpectPositionals(0, 0, "");
  std::string outPath = parser.Value("o");
  // Also catches an output path that was given but is empty.
  if (outPath.empty()) throw UsageError("missing -o OUT.png");

  ViewRequest request;
  // The order of these branches does not matter, since the "frame" group lets the parser accept
  // one of the options at most. --fit has no branch: it leaves the request's initial frame as it
  // is.
  if (parser.Has("center")) {
    request.frame = ViewRequest::Frame::kCenter;
    request.center = ParseLonLat(parser.Value("center"), "--center");
  } else if (parser.Has("bbox")) {
    request.frame = ViewRequest::Frame::kBox;
    ParseRect(parser.Value("bbox"), "--bbox", request.boxMin, request.boxMax);
    // A box without width or height gives no scale to fit. For example, 8.5,47.3,8.5,47.4 has
    // equal longitudes and is refused.
    if (request.boxMin.lon == request.boxMax.lon || request.boxMin.lat == request.boxMax.lat) {
      throw UsageError("empty box for --bbox: '" + parser.Value("bbox") + "'");
    }
  } else if (parser.Has("area")) {
    request.frame = ViewRequest::Frame::kArea;
    request.area = parser.Value("area");
  }
  if (parser.Has("scale")) {
    request.scale = ParseDouble(parser.Value("scale"), "--scale", kMinScale, kMaxScale);
  }
  if (parser.Has("level")) {
    request.level = static_cast<int>(ParseInteger(parser.Value("level"), "--level", 0, kMaxLevel));
  }
  if (parser.Has("size")) ParseSize(parser.Value("size"), "--size", request.width, request.height);
  if (parser.Has("bpp")) {
    std::string bpp = parser.Value("bpp");
    // Compared as text, so "016" is refused as well.
    if (bpp != "16" && bpp != "32") throw UsageError("bad --bpp '" + bpp + "' (16 or 32)");
    request.bitsPerPixel = bpp == "16" ? 16 : 32;
  }
  if (parser.Has("rotate")) {
    request.rotation = ParseDouble(parser.Value("rotate"), "--rotate", -360.0, 360.0);
  }
  request.threeD = parser.Has("3d");
  if (parser.Has("route")) request.route = ParseRoute(parser.Value("route"), "--route");

  // Comes before the data set is opened and the view drawn, so an unsuitable output path costs no
  // rendering.
  CheckReplaceablePng(outPath);
  DataSet data;
  data.Open(parser.Value("data"));
  ConfiguredStyles styles(data.ConfigFile());
  request.style = parser.Value("style", styles.DefaultName());
  // The configured default passes through the same check as a typed --style, because a
  // configuration can name a default that it has no section for.
  if (!styles.Defines(request.style)) {
    std::string names;
    // Joins the names with commas, so the message ends like "defines day, night)".
    for (const std::string& name : styles.Names()) names += (names.empty() ? "" : ", ") + name;
    throw UsageError("bad --style '" + request.style + "' (" + data.ConfigFile() +
                     (names.empty() ? " defines no style)" : " defines " + names + ")"));
  }
  MapRenderer renderer(data);
  RenderResult result = renderer.Draw(request);
  // The marks are drawn on the result before EncodeView, so that they are part of the picture that
  // is encoded. The file is written last: an error thrown in any earlier step leaves
  // WriteFileReplacing uncalled.
  if (parser.Has("scale-bar")) MapMarks::DrawScaleBar(result);
  if (!parser.Has("no-attribution")) MapMarks::DrawAttribution(result);
  EncodeView(result);
  WriteFileReplacing(outPath, result.png);

  Output out(parser.Has("json"), std::cout);
  out.Set("output", outPath);
  // Size, depth and style are reported from the request; centre, scale, level, rotation and bounds
  // come from the result, since options such as --area or --fit leave them to the renderer.
  out.Set("width", request.width);
  out.Set("height", request.height);
  out.Set("bpp", request.bitsPerPixel);
  out.Set("style", request.style);
  out.Set("center", ToJson(result.center));
  out.Set("scale", result.scale);
  out.Set("level", result.level);
  out.Set("rotation", result.rotation);
  // The corners are in the order that --bbox takes them.
  out.Set("bounds", {result.min.lon, result.min.lat, result.max.lon, result.max.lat});
  out.Set("bytes", result.png.size());
  out.Result({outPath, std::to_string(request.width) + "x" + std::to_string(request.height),
              FormatDegrees(result.center.lon), FormatDegrees(result.center.lat),
              std::to_string(result.scale)},
             nullptr);
  out.Finish("render", false);
  return 0;
}

}  // namespace QxMap
