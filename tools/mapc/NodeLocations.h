// Where the compiler keeps node locations while it builds ways: for an input read from
// its file, in an array of a file beside the output that is mapped into memory (dense
// by id when ids are dense, else sorted id and location pairs), so that memory holds
// only the pages in use; for inputs held in memory, in memory beside them.
#ifndef QX_MAPC_NODE_LOCATIONS_H
#define QX_MAPC_NODE_LOCATIONS_H

#include <memory>
#include <string>

#include <osmium/index/map.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/types.hpp>

#include "InputSource.h"

namespace QxHost {

class NodeLocations {
 public:
  using Index = osmium::index::map::Map<osmium::unsigned_object_id_type, osmium::Location>;

  NodeLocations() = default;
  ~NodeLocations();
  NodeLocations(const NodeLocations&) = delete;
  NodeLocations& operator=(const NodeLocations&) = delete;

  // Makes the indexes for the nodes of `source`; a file-backed one goes into the folder
  // of `output` as a file without a name, so that nothing stays behind. False with the
  // reason in `error`.
  bool Create(const InputSource& source, const std::string& output, std::string& error);

  // The locations of nodes with positive and with negative ids (files from editors).
  Index& Positive() { return *positive_; }
  Index& Negative() { return *negative_; }

 private:
  std::unique_ptr<Index> positive_;
  std::unique_ptr<Index> negative_;
  int fd_ = -1;
};

}  // namespace QxHost

#endif  // QX_MAPC_NODE_LOCATIONS_H
