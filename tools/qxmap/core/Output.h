// qxmap's output: tab-separated lines, one result a line, or with --json one JSON document
// holding the same records. The JSON forms of the records are shared with the web viewer.
#ifndef QXMAP_OUTPUT_H
#define QXMAP_OUTPUT_H

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Records.h"

namespace QxMap {

// JSON objects keep their keys in the order they were set: "command" first.
using Json = nlohmann::ordered_json;

// A coordinate as text: degrees with 7 decimals (about 1 cm), as the map files keep them.
std::string FormatDegrees(double degrees);
// The feature identifier as "FILE:ID" (map file number and feature id in that file).
std::string FormatFeatureId(const _XEL_FEATURE_ID& id);

Json ToJson(const Place& place);
Json ToJson(const NumberRange& range);
Json ToJson(const AreaNode& area);
Json ToJson(const Feature& feature);
Json ToJson(const DataInfo& info);
// [lon, lat]
Json ToJson(const tagLonLat& position);

class Output {
 public:
  Output(bool json, std::ostream& out);

  bool IsJson() const { return json_; }
  // One result: a line of tab-separated fields, or a record of the document's "results".
  void Result(const std::vector<std::string>& fields, Json record);
  // A record of "results" in JSON mode only; for results printed with Line.
  void Record(Json record);
  // A key of the JSON document's top level; nothing in line mode.
  void Set(const std::string& key, Json value);
  // A line of its own in line mode; nothing in JSON mode.
  void Line(const std::string& text);
  // Writes the JSON document: "command", the keys set and, for a listing, "results"
  // (an array, empty when nothing was found).
  void Finish(const std::string& command, bool listing = true);

 private:
  bool json_;
  std::ostream& out_;
  Json document_;
  Json results_;
};

}  // namespace QxMap

#endif  // QXMAP_OUTPUT_H
