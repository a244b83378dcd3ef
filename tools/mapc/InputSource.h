// The compiler's inputs as one stream of objects in the order its passes need (nodes,
// ways, relations, each by id, every object once). One input already in that order is
// read from its file again on each pass, so that memory does not grow with the input;
// several inputs, or one out of order, are held in memory, sorted and freed of copies.
#ifndef QX_MAPC_INPUT_SOURCE_H
#define QX_MAPC_INPUT_SOURCE_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <osmium/memory/buffer.hpp>
#include <osmium/osm/entity_bits.hpp>
#include <osmium/osm/object.hpp>

#include "Progress.h"

namespace QxHost {

class InputSource {
 public:
  // Reads every input once: checks that each is a readable file, counts its objects
  // and reports them on `out`, and holds the objects when they must be sorted. Returns 0,
  // or 1 after writing a one-line failure that names the input.
  int Open(std::FILE* out, const std::vector<std::string>& inputs, Progress& progress);

  // Hands every object of the kinds in `entities` to `handle`, in order, on buffers
  // that live until `handle` returns; stops early when it returns false. Throws what
  // the reader throws for a damaged file.
  void ForEach(osmium::osm_entity_bits::type entities,
               const std::function<bool(osmium::OSMObject&)>& handle,
               Progress& progress) const;

  // True when the objects come from the file on each pass.
  bool Streams() const { return streams_; }
  std::uint64_t Objects() const { return nodes_ + ways_ + relations_; }
  std::uint64_t Nodes() const { return nodes_; }
  // The largest node id met, 0 when there are none above 0.
  std::uint64_t MaxNodeId() const { return maxNodeId_; }

  // Lets the held objects go (after the last pass).
  void Release();

 private:
  std::vector<std::string> inputs_;
  bool streams_ = false;
  std::vector<osmium::memory::Buffer> buffers_;
  std::vector<osmium::OSMObject*> objects_;
  std::uint64_t nodes_ = 0;
  std::uint64_t ways_ = 0;
  std::uint64_t relations_ = 0;
  std::uint64_t maxNodeId_ = 0;
};

}  // namespace QxHost

#endif  // QX_MAPC_INPUT_SOURCE_H
