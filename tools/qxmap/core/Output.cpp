// Line and JSON output of qxmap's results.
#include "Output.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace QxMap {

// Turns query records into text or JSON and carries a command's output in one of two modes fixed
// at construction. In line mode, Result and Line write to the stream straight away. In JSON mode,
// Result, Record and Set only gather data in results_ and document_, and nothing is written before
// Finish, so a command has to end with it.
std::string FormatDegrees(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", degrees);
  return text;
}

std::string FormatFeatureId(const _XEL_FEATURE_ID& id) {
  // The file number lives in the low byte of the first word, the reversed flag in its
  // top bit; the second word is the feature's id in its file.
  char text[32];
  // The words {0x80000003, 42} give "3:42": the mask drops the reversed flag, so both directions
  // of a feature read the same.
  std::snprintf(text, sizeof text, "%u:%u", static_cast<unsigned>(id.words[0] & 0xFFu),
                static_cast<unsigned>(id.words[1]));
  return text;
}

Json ToJson(const tagLonLat& position) {
  return Json::array({position.lon, position.lat});
}

Json ToJson(const Place& place) {
  Json record = {{"name", place.name}, {"lon", place.position.lon},
                           {"lat", place.position.lat}};
  // Without an identifier the key is left out, not set to null, so readers must test for it.
  if (!XelFeatureIdIsNone(place.id)) record["feature"] = FormatFeatureId(place.id);
  return record;
}

Json ToJson(const NumberRange& range) {
  return {{"first", range.first}, {"last", range.last}, {"parity", range.parity},
          {"feature", range.feature}};
}

Json ToJson(const AreaNode& area) {
  // Pairs led by a string become an object, while the four bare numbers of "bounds" become an
  // array: west, south, east, north.
  Json record = {{"code", area.code},
                           {"name", area.name},
                           {"level", area.level},
                           {"bounds", {area.min.lon, area.min.lat, area.max.lon, area.max.lat}}};
  // Made as an array up front, so that an area without children gives [] and not null.
  Json children = Json::array();
  for (const AreaNode& child : area.children) children.push_back(ToJson(child));
  record["children"] = std::move(children);
  return record;
}

Json ToJson(const Feature& feature) {
  Json attributes = Json::array();
  for (const Attribute& a : feature.attributes) {
    attributes.push_back({{"flags", a.flags}, {"name", a.name}, {"value", a.value}});
  }
  return {{"feature", FormatFeatureId(feature.id)},
          {"name", feature.name},
          {"category", feature.category},
          {"ref", feature.ref},
          {"points", feature.pointCount},
          {"lon", feature.position.lon},
          {"lat", feature.position.lat},
          {"attributes", std::move(attributes)}};
}

Json ToJson(const DataInfo& info) {
  Json unopened = Json::array();
  for (const auto& file : info.unopened) {
    unopened.push_back({{"file", file.first}, {"reason", file.second}});
  }
  return {{"config", info.config},
          {"files", info.files},
          {"unopened", unopened},
          {"bounds", {info.min.lon, info.min.lat, info.max.lon, info.max.lat}},
          {"features", info.features},
          {"areas", info.areas},
          {"levels", info.levelScales}};
}

// The empty object and array matter: a default Json is null, and a listing without results would
// print null.
Output::Output(bool json, std::ostream& out)
    : json_(json), out_(out), document_(Json::object()),
      results_(Json::array()) {}

void Output::Result(const std::vector<std::string>& fields, Json record) {
  if (json_) {
    results_.push_back(std::move(record));
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) out_ << '\t';
    // A tab or line end inside a name would split the record.
    std::string field = fields[i];
    for (char& c : field) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    out_ << field;
  }
  out_ << '\n';
}

void Output::Record(Json record) {
  if (json_) results_.push_back(std::move(record));
}

void Output::Set(const std::string& key, Json value) {
  if (json_) document_[key] = std::move(value);
}

void Output::Line(const std::string& text) {
  if (!json_) out_ << text << '\n';
}

void Output::Finish(const std::string& command, bool listing) {
  if (!json_) {
    out_.flush();
    return;
  }
  Json document = {{"command", command}};
  // "command" is inserted first and so stays first; update overwrites a key that is already there,
  // so a "command" given to Set would replace the value.
  document.update(document_);
  // Added last, so it follows the keys from Set and replaces one of the same name.
  if (listing) document["results"] = results_;
  // Names come from the map data as UTF-8; a broken sequence is replaced, not fatal.
  out_ << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  out_.flush();
}

}  // namespace QxMap
