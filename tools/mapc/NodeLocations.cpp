// The node location indexes: libosmium's file-backed arrays or its in-memory index.
#include "NodeLocations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include <osmium/index/map/dense_file_array.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/index/map/sparse_file_array.hpp>

namespace QxHost {
namespace {

using Id = osmium::unsigned_object_id_type;
using Dense = osmium::index::map::DenseFileArray<Id, osmium::Location>;
using Sparse = osmium::index::map::SparseFileArray<Id, osmium::Location>;
using InMemory = osmium::index::map::FlexMem<Id, osmium::Location>;

// A dense array takes 8 bytes per id up to the largest, a sparse one 16 bytes per node:
// dense while the ids fill at least half of their range.
constexpr std::uint64_t kDenseRange = 2;

}  // namespace

NodeLocations::~NodeLocations() {
  // The mappings go before the file they map.
  positive_.reset();
  negative_.reset();
  if (fd_ >= 0) close(fd_);
}

bool NodeLocations::Create(const InputSource& source, const std::string& output,
                           std::string& error) {
  try {
    negative_ = std::make_unique<InMemory>();
    if (!source.Streams()) {
      positive_ = std::make_unique<InMemory>();
      return true;
    }
    // A file without a name in the output's folder: nothing is left behind however the
    // compile ends. Where the file system has no such files, a named one is removed at
    // once.
    std::size_t slash = output.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : output.substr(0, slash + 1);
    fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      std::string path = output + ".nodes-" + std::to_string(static_cast<long>(getpid()));
      fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ < 0) {
        error = "cannot make the node location file in " + folder + ": " + std::strerror(errno);
        return false;
      }
      unlink(path.c_str());
    }
    std::uint64_t range = source.MaxNodeId() + 1;
    if (range <= kDenseRange * source.Nodes()) {
      auto dense = std::make_unique<Dense>(fd_);
      dense->reserve(static_cast<std::size_t>(range));
      positive_ = std::move(dense);
    } else {
      auto sparse = std::make_unique<Sparse>(fd_);
      sparse->reserve(static_cast<std::size_t>(source.Nodes()));
      positive_ = std::move(sparse);
    }
    return true;
  } catch (const std::exception& e) {
    error = std::string("node locations: ") + e.what();
    return false;
  }
}

}  // namespace QxHost
