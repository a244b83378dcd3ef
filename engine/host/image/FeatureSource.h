// The features an image draws, read from every open map file of a file set by the
// R*Tree of feature bounds, with one set of prepared statements per file (FileCache).
#ifndef QX_HOST_FEATURE_SOURCE_H
#define QX_HOST_FEATURE_SOURCE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileCache.h"
#include "FileSet.h"
#include "GeometryCodec.h"

namespace QxHost {

// One feature row as drawing needs it; the geometry is decoded beside it.
struct DrawFeature {
  int file = 0;
  std::int64_t id = 0;
  int kind = 0;
  int category = 0;  // the file's category code
  int priority = 0;
  int flags = 0;
  int layer = 0;
  FixedBounds box;
  std::string name;
  std::string ref;
};

class FeatureSource {
 public:
  FeatureSource();
  ~FeatureSource();
  FeatureSource(const FeatureSource&) = delete;
  FeatureSource& operator=(const FeatureSource&) = delete;

  // Feature priorities are 0 to this; a damaged file's are held to that range, so that
  // the ranks the drawing computes from them cannot overflow.
  static constexpr int kMaxPriority = 127;

  // Called for each feature: return false to skip decoding its geometry (the callback is
  // then not called a second time for it).
  using Filter = std::function<bool(const DrawFeature&)>;
  using Visit = std::function<void(const DrawFeature&, const Geometry&)>;

  // Every feature of every open file whose bounds meet `rect` and whose priority is at
  // least `minPriority`. Features with a geometry that does not decode are left out.
  void Query(FileSet& files, const FixedBounds& rect, int minPriority, const Filter& filter,
             const Visit& visit);
  // The category names of a file by code ("" for unknown codes).
  const std::vector<std::string>& Categories(FileSet& files, int file);
  // The bounds of one feature; false when the file or the feature is unknown.
  bool FeatureBounds(FileSet& files, int file, std::int64_t id, FixedBounds& out);
  // Changes whenever the statements were prepared again (so do category codes).
  std::uint64_t Generation() const { return generation_; }

 private:
  struct FileStatements;
  void Sync(FileSet& files);

  FileCache<FileStatements> files_;
  std::uint64_t generation_ = 0;
  const FileSet* set_ = nullptr;
  Geometry geometry_;
};

}  // namespace QxHost

#endif  // QX_HOST_FEATURE_SOURCE_H
