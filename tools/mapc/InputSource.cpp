// Reading the inputs: one scan that decides between reading the file on each pass and
// holding the objects sorted in memory.
#include "InputSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <tuple>

#include <osmium/io/any_input.hpp>
#include <osmium/osm/object_comparisons.hpp>

namespace QxHost {
namespace {

using Clock = std::chrono::steady_clock;

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Ends the progress display before printing, and flattens line breaks because the reason may be
// the text of an exception. The result is the exit status, so that callers can return it directly.
int Fail(std::FILE* out, Progress& progress, const std::string& subject,
         const std::string& reason) {
  progress.Done();
  std::string line = reason;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::fprintf(out, "mapc: %s: %s\n", subject.c_str(), line.c_str());
  return 1;
}

// Only regular files pass: a pipe could not be read again, and each input may be read several
// times.
int CheckFile(std::FILE* out, Progress& progress, const std::string& input) {
  struct stat info;
  if (stat(input.c_str(), &info) != 0) return Fail(out, progress, input, "no such file");
  if (!S_ISREG(info.st_mode)) return Fail(out, progress, input, "not a file");
  if (access(input.c_str(), R_OK) != 0) return Fail(out, progress, input, "not readable");
  return 0;
}

// The order of the passes as a key: type, negative ids before positive ones, then the
// id's absolute value (libosmium's order of objects).
using OrderKey = std::tuple<int, bool, std::uint64_t>;
// False sorts before true, so the ids -2, 3, -1, 1 come out as -1, -2, 1, 3.
OrderKey KeyOf(const osmium::OSMObject& object) {
  return OrderKey(static_cast<int>(object.type()), object.id() > 0, object.positive_id());
}

struct Counts {
  std::uint64_t nodes = 0;
  std::uint64_t ways = 0;
  std::uint64_t relations = 0;
  void Add(const osmium::OSMObject& object) {
    switch (object.type()) {
      case osmium::item_type::node: ++nodes; break;
      case osmium::item_type::way: ++ways; break;
      // The readers in Open ask for nodes, ways and relations only, so what is left here is a
      // relation.
      default: ++relations; break;
    }
  }
};

void ReportRead(std::FILE* out, Progress& progress, const std::string& input,
                const Counts& counts, Clock::time_point start) {
  progress.Done();
  std::fprintf(out, "mapc: read %s: %llu nodes, %llu ways, %llu relations (%.2f s)\n",
               BaseName(input).c_str(), static_cast<unsigned long long>(counts.nodes),
               static_cast<unsigned long long>(counts.ways),
               static_cast<unsigned long long>(counts.relations),
               std::chrono::duration<double>(Clock::now() - start).count());
}

bool Wanted(osmium::osm_entity_bits::type entities, const osmium::OSMObject& object) {
  return (osmium::osm_entity_bits::from_item_type(object.type()) & entities) != 0;
}

}  // namespace

// Checks all files before reading the first, so that a wrong path fails early. A single ordered
// input ends after the first scan with objects_ empty and streams_ set. Otherwise the inputs are
// read into memory, which means that a single unordered file is read a second time.
int InputSource::Open(std::FILE* out, const std::vector<std::string>& inputs,
                      Progress& progress) {
  inputs_ = inputs;
  for (const std::string& input : inputs) {
    if (int status = CheckFile(out, progress, input)) return status;
  }
  // One input: a scan that keeps nothing, to learn whether it is in order.
  if (inputs.size() == 1) {
    Clock::time_point start = Clock::now();
    Counts counts;
    bool ordered = true;
    bool first = true;
    OrderKey previous;
    std::uint64_t maxNodeId = 0;
    // The reader throws on a damaged file; the message becomes the one-line failure.
    try {
      osmium::io::Reader reader{osmium::io::File{inputs[0]}, osmium::osm_entity_bits::nwr};
      while (osmium::memory::Buffer buffer = reader.read()) {
        for (const osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
          OrderKey key = KeyOf(object);
          // A repeated object (a history file, a merge gone wrong) needs the sort too.
          if (!first && !(previous < key)) ordered = false;
          previous = key;
          first = false;
          counts.Add(object);
          // Negative ids are left out, since the cast would turn them into huge unsigned numbers.
          if (object.type() == osmium::item_type::node && object.id() > 0) {
            maxNodeId = std::max(maxNodeId, static_cast<std::uint64_t>(object.id()));
          }
        }
        progress.Show(counts.nodes + counts.ways + counts.relations);
      }
      reader.close();
    } catch (const std::exception& e) {
      return Fail(out, progress, inputs[0], e.what());
    }
    // Keys that rise strictly also prove that no object repeats, so the counts of this scan hold
    // for the later passes without correction.
    if (ordered) {
      ReportRead(out, progress, inputs[0], counts, start);
      streams_ = true;
      nodes_ = counts.nodes;
      ways_ = counts.ways;
      relations_ = counts.relations;
      maxNodeId_ = maxNodeId;
      return 0;
    }
  }

  // These counts are per input and include copies; the members are set from a new count further
  // down.
  for (const std::string& input : inputs) {
    Clock::time_point start = Clock::now();
    Counts counts;
    try {
      osmium::io::Reader reader{osmium::io::File{input}, osmium::osm_entity_bits::nwr};
      while (osmium::memory::Buffer buffer = reader.read()) {
        for (osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
          // Points into the buffer's own memory, so an object lives only as long as its buffer
          // does.
          objects_.push_back(&object);
          counts.Add(object);
        }
        // Moving a buffer hands over its memory without copying it, so the pointers taken above
        // stay valid, also when the vector grows.
        buffers_.push_back(std::move(buffer));
        progress.Show(objects_.size());
      }
      reader.close();
    } catch (const std::exception& e) {
      return Fail(out, progress, input, e.what());
    }
    ReportRead(out, progress, input, counts, start);
  }
  // Files that list ways before nodes, several inputs, or ids out of order: sort, and
  // keep one copy of an object that two extracts share.
  osmium::object_order_type_id_version_without_timestamp order;
  // The check saves the sort, and its message, when the inputs already follow one another in
  // order. The sort is stable, so equal objects stay in the order of the inputs.
  if (!std::is_sorted(objects_.begin(), objects_.end(), order)) {
    std::stable_sort(objects_.begin(), objects_.end(), order);
    progress.Done();
    std::fprintf(out, "mapc: sorted the input objects\n");
  }
  // Versions are not compared: two versions of one object count as the same object.
  auto same = [](const osmium::OSMObject* a, const osmium::OSMObject* b) {
    return a->type() == b->type() && a->id() == b->id();
  };
  // Unique drops neighbours only, hence the sort first. Just the pointers go; the objects stay in
  // buffers_ until Release.
  objects_.erase(std::unique(objects_.begin(), objects_.end(), same), objects_.end());
  // Counted again without the copies: two inputs of 100 nodes that share 10 were reported as 100
  // each, but nodes_ becomes 190. Progress totals depend on this.
  Counts counts;
  for (const osmium::OSMObject* object : objects_) {
    counts.Add(*object);
    if (object->type() == osmium::item_type::node && object->id() > 0) {
      maxNodeId_ = std::max(maxNodeId_, static_cast<std::uint64_t>(object->id()));
    }
  }
  nodes_ = counts.nodes;
  ways_ = counts.ways;
  relations_ = counts.relations;
  return 0;
}

// Walks the held pointers, or reads the file anew when streaming. The caller sees the same order
// either way, and each call starts from the beginning.
void InputSource::ForEach(osmium::osm_entity_bits::type entities,
                          const std::function<bool(osmium::OSMObject&)>& handle,
                          Progress& progress) const {
  std::uint64_t total = 0;
  if (entities & osmium::osm_entity_bits::node) total += nodes_;
  if (entities & osmium::osm_entity_bits::way) total += ways_;
  if (entities & osmium::osm_entity_bits::relation) total += relations_;
  std::uint64_t done = 0;
  if (!streams_) {
    for (osmium::OSMObject* object : objects_) {
      if (!Wanted(entities, *object)) continue;
      if (!handle(*object)) return;
      // A progress call per object would cost more than the object.
      if ((++done & 0xFFFF) == 0) progress.Show(done, total);
    }
    return;
  }
  // Streaming is set only for a single input, so the first path is the whole input. Passing the
  // kinds lets the reader skip the others.
  osmium::io::Reader reader{osmium::io::File{inputs_[0]}, entities};
  while (osmium::memory::Buffer buffer = reader.read()) {
    for (osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
      if (!Wanted(entities, object)) continue;
      ++done;
      if (!handle(object)) {
        reader.close();
        return;
      }
    }
    progress.Show(done, total);
  }
  // Closed explicitly, because close throws errors that the reader's destructor would swallow.
  reader.close();
}

void InputSource::Release() {
  // Assigning new vectors gives the memory back, where clear would keep the capacity. The counts
  // stay, and a streaming source can still be read; held objects are gone for good.
  objects_ = std::vector<osmium::OSMObject*>();
  buffers_ = std::vector<osmium::memory::Buffer>();
}

}  // namespace QxHost
