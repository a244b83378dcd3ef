// Reading, sorting, the two passes over the data and writing the map file.
#include "Compiler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/object_comparisons.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include "AreaNesting.h"
#include "FeatureCollector.h"
#include "InputSource.h"
#include "FileSniff.h"
#include "MapFormat.h"
#include "MapSchema.h"
#include "MapWriter.h"
#include "NodeLocations.h"
#include "Progress.h"
#include "Mapping.h"
#include "SearchPass.h"
#include "TempFile.h"
#include "Utf8Text.h"

namespace QxHost {
namespace {

using LocationHandler = osmium::handler::NodeLocationsForWays<NodeLocations::Index, NodeLocations::Index>;
using Clock = std::chrono::steady_clock;

void Report(std::FILE* out, const std::string& line) { std::fprintf(out, "mapc: %s\n", line.c_str()); }

// One line of a message: the reasons libraries give may hold line breaks.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int Fail(std::FILE* out, const std::string& subject, const std::string& reason) {
  std::fprintf(out, "mapc: %s: %s\n", subject.c_str(), OneLine(reason).c_str());
  return 1;
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The data set's name: the first input's file name without its OpenStreetMap suffixes.
std::string DataSetName(const std::string& path) {
  std::string name = BaseName(path);
  static const char* const kSuffixes[] = {".bz2", ".gz", ".pbf", ".osm", ".xml", ".opl"};
  for (bool again = true; again;) {
    again = false;
    for (const char* suffix : kSuffixes) {
      std::string tail(suffix);
      if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
        name.erase(name.size() - tail.size());
        again = true;
      }
    }
  }
  return name;
}

std::string NowUtc() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

// libosmium's relation manager marks the members it does not want with the id 0, and its
// assembler then walks past the ways it was given when a wanted member really has that
// id. Such members name no object OpenStreetMap can hold: the relation goes to the
// manager without them, as a copy in `scratch`. Returns the relation to hand on.
const osmium::Relation& WithoutNullWays(const osmium::Relation& relation,
                                        osmium::memory::Buffer& scratch, long long& dropped) {
  auto isNull = [](const osmium::RelationMember& m) {
    return m.type() == osmium::item_type::way && m.ref() == 0;
  };
  const auto& members = relation.members();
  long long nulls = std::count_if(members.begin(), members.end(), isNull);
  if (nulls == 0) return relation;
  dropped += nulls;
  scratch.clear();
  {
    osmium::builder::RelationBuilder builder{scratch};
    builder.set_id(relation.id());
    builder.set_version(relation.version());
    builder.add_item(relation.tags());
    osmium::builder::RelationMemberListBuilder list{builder};
    for (const osmium::RelationMember& m : members) {
      if (!isNull(m)) list.add_member(m.type(), m.ref(), m.role());
    }
  }
  scratch.commit();
  return scratch.get<osmium::Relation>(0);
}

// What keeps the output from being written over: empty when it may be, else the reason.
// An older map file is replaced as a matter of course; anything else the user holds only
// when told to.
std::string OutputRefusal(const Compiler::Options& options) {
  struct stat target;
  if (stat(options.output.c_str(), &target) != 0) return std::string();
  if (S_ISDIR(target.st_mode)) return "is a folder";
  if (options.overwrite) return std::string();
  for (const std::string& input : options.inputs) {
    struct stat info;
    if (stat(input.c_str(), &info) == 0 && info.st_dev == target.st_dev &&
        info.st_ino == target.st_ino) {
      return "is one of the inputs; give --overwrite to replace it";
    }
  }
  FileSniff sniff = FileSniff::Of(options.output);
  if (sniff.kind == FileSniff::Kind::kMapFile) return std::string();
  const char* what = sniff.kind == FileSniff::Kind::kOsmData        ? " (OpenStreetMap data)"
                     : sniff.kind == FileSniff::Kind::kOtherDatabase ? " (an SQLite database)"
                                                                    : "";
  return std::string("exists and is not a map file") + what + "; give --overwrite to replace it";
}

// The summary of what no rule took: the most common feature tags first, each with the
// mapping line that would take it, so that a user sees what their data lost.
void ReportLeftOut(std::FILE* out, const FeatureCollector& collector) {
  constexpr std::size_t kShown = 10;
  std::int64_t objects = 0;
  std::vector<FeatureCollector::LeftOut> tags = collector.LeftOutTags(objects);
  if (tags.empty()) return;
  Report(out, "left out " + std::to_string(objects) +
                  " objects whose tags no mapping rule takes, the most common first, "
                  "each with a mapping line that would take it:");
  for (std::size_t i = 0; i < tags.size() && i < kShown; ++i) {
    std::string line = "  " + tags[i].tag + ": " + std::to_string(tags[i].count);
    if (!tags[i].rule.empty()) line += " (" + tags[i].rule + ")";
    Report(out, OneLine(line));
  }
  if (tags.size() > kShown) {
    Report(out, "  and " + std::to_string(tags.size() - kShown) + " other tags");
  }
}

}  // namespace

int Compiler::Run(const Options& options) {
  std::FILE* out = options.messages != nullptr ? options.messages : stderr;
  Clock::time_point start = Clock::now();
  std::string refusal = OutputRefusal(options);
  if (!refusal.empty()) return Fail(out, options.output, refusal);
  Mapping mapping;
  std::string error;
  std::string mappingName = "default";
  if (options.mappingPath.empty()) {
    if (!mapping.Parse(Mapping::kDefaultText, error)) return Fail(out, "default mapping", error);
  } else {
    std::string text;
    if (!ReadText(options.mappingPath, text)) return Fail(out, options.mappingPath, "cannot read");
    if (!mapping.Parse(text, error)) return Fail(out, options.mappingPath, error);
    mappingName = Utf8Text::Mend(BaseName(options.mappingPath));
  }

  Progress progress(options.progress, out);
  InputSource source;
  progress.Stage("reading", 0);
  int opened = source.Open(out, options.inputs, progress);
  progress.Done();
  if (opened != 0) return opened;

  TempFile temp(options.output + ".tmp-" + std::to_string(static_cast<long>(getpid())));
  MapWriter writer;
  if (!writer.Create(temp.Path(), error)) return Fail(out, options.output, error);

  AreaNesting areaTree;
  FeatureCollector collector(mapping, writer, areaTree);
  std::string inputsText;
  for (const std::string& input : options.inputs) {
    inputsText += (inputsText.empty() ? "" : ",") + Utf8Text::Mend(BaseName(input));
  }
  try {
    Clock::time_point passStart = Clock::now();
    osmium::area::Assembler::config_type config;
    // Every tag of a relation is an attribute of its area, its type as well.
    config.keep_type_tag = true;
    // Only relations are assembled (they all have a type tag); closed ways are rings
    // that the collector takes as they are.
    osmium::TagsFilter relationsOnly{false};
    relationsOnly.add_rule(true, osmium::TagMatcher{"type"});
    osmium::area::MultipolygonManager<osmium::area::Assembler> manager{config, relationsOnly};
    osmium::memory::Buffer scratch{1024, osmium::memory::Buffer::auto_grow::yes};
    long long nullMembers = 0;
    progress.Stage("relations", source.Objects());
    source.ForEach(osmium::osm_entity_bits::relation, [&](osmium::OSMObject& object) {
      manager.relation(WithoutNullWays(static_cast<const osmium::Relation&>(object), scratch,
                                       nullMembers));
      return true;
    }, progress);
    progress.Done();
    if (nullMembers > 0) {
      Report(out, "skipped " + std::to_string(nullMembers) + " relation members naming way 0");
    }
    manager.prepare_for_lookup();

    NodeLocations nodeLocations;
    if (!nodeLocations.Create(source, options.output, error)) return Fail(out, options.output, error);
    LocationHandler locations(nodeLocations.Positive(), nodeLocations.Negative());
    locations.ignore_errors();
    auto& areaHandler = manager.handler([&collector](osmium::memory::Buffer&& buffer) {
      osmium::apply(buffer, collector);
    });
    progress.Stage("features", source.Objects());
    source.ForEach(osmium::osm_entity_bits::nwr, [&](osmium::OSMObject& object) {
      osmium::apply_item(object, locations, collector, areaHandler);
      return collector.Ok();
    }, progress);
    areaHandler.flush();
    progress.Done();
    if (!collector.Ok()) return Fail(out, options.output, writer.Error());
    // Relations that lack member ways (cut off by an extract) make no area.
    long long incomplete = 0;
    manager.for_each_incomplete_relation([&incomplete](const osmium::relations::RelationHandle&) {
      ++incomplete;
    });
    char line[256];
    std::snprintf(line, sizeof line,
                  "features: %lld points, %lld lines, %lld areas; %lld ways lacked %lld "
                  "nodes, %lld relations lacked members; %lld dropped (%.2f s)",
                  static_cast<long long>(collector.points),
                  static_cast<long long>(collector.lines),
                  static_cast<long long>(collector.areas),
                  static_cast<long long>(collector.waysMissingNodes),
                  static_cast<long long>(collector.missingNodes), incomplete,
                  static_cast<long long>(collector.dropped), Seconds(passStart));
    Report(out, line);
    ReportLeftOut(out, collector);
  } catch (const std::exception& e) {
    progress.Done();
    return Fail(out, inputsText, e.what());
  }
  // The input objects are no longer needed: free them before the indexes are built.
  source.Release();

  Clock::time_point finishStart = Clock::now();
  FixedBounds bounds = writer.Bounds();
  bool haveBounds = writer.HasBounds();
  std::string name = Utf8Text::Mend(DataSetName(options.inputs.front()));
  // The root covers every feature and every area.
  for (const AdminArea& area : areaTree.Areas()) {
    if (!haveBounds) {
      bounds = area.box;
      haveBounds = true;
      continue;
    }
    bounds.minLon = std::min(bounds.minLon, area.box.minLon);
    bounds.minLat = std::min(bounds.minLat, area.box.minLat);
    bounds.maxLon = std::max(bounds.maxLon, area.box.maxLon);
    bounds.maxLat = std::max(bounds.maxLat, area.box.maxLat);
  }
  areaTree.Build(name, bounds);
  std::map<std::string, std::string> facts = {
      {"name", name}, {"source", inputsText}, {"created", NowUtc()}, {"mapping", mappingName}};
  if (!writer.Finish(mapping.Categories(), areaTree, facts)) {
    return Fail(out, options.output, writer.Error());
  }
  char line[256];
  std::snprintf(line, sizeof line, "tables: %lld features, %lld attributes, %zu areas (%.2f s)",
                static_cast<long long>(writer.FeatureCount()),
                static_cast<long long>(writer.AttributeCount()), areaTree.Areas().size(),
                Seconds(finishStart));
  Report(out, line);

  Clock::time_point searchStart = Clock::now();
  progress.Stage("search tables", 0);
  bool searchBuilt = BuildSearchTables(writer.Db(), error);
  progress.Done();
  if (!searchBuilt) return Fail(out, options.output, error);
  std::snprintf(line, sizeof line, "search tables (%.2f s)", Seconds(searchStart));
  Report(out, line);
  if (!MapSchema::MarkComplete(writer.Db(), error) || !writer.Db().Exec("COMMIT", error)) {
    return Fail(out, options.output, error);
  }
  writer.Close();
  if (std::rename(temp.Path().c_str(), options.output.c_str()) != 0) {
    return Fail(out, options.output, "cannot rename the finished file into place");
  }
  temp.Keep();
  struct stat info;
  long long size = stat(options.output.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
  std::snprintf(line, sizeof line, "wrote %s: %lld bytes (%.2f s in all)",
                options.output.c_str(), size, Seconds(start));
  Report(out, line);
  return 0;
}

}  // namespace QxHost
