// Where a search looks: an administrative area with every area inside it, a rectangle,
// or a set of polygons; and the centre that ranks results of equal importance by nearness.
#ifndef QX_HOST_SEARCH_SCOPE_H
#define QX_HOST_SEARCH_SCOPE_H

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "GeometryCodec.h"
#include "MapData/XEL_Types.h"

namespace QxHost {

class SearchScope {
 public:
  // The area `local` of file `file` and the areas inside it (`codes`, the file's own
  // codes), ranked around `centre`.
  void SetArea(int file, std::unordered_set<std::int64_t> codes, FixedPoint centre);
  // False for a corner that is not a number or lies outside the world.
  bool SetRect(const tagLonLat& first, const tagLonLat& second);
  // False for null arrays, no polygons, a polygon of fewer than three points or a point
  // that is not a position; the points are copied.
  bool SetPolygons(const tagLonLat* const* polygons, const int* counts, int polygonCount);

  bool CoversFile(int file) const { return file_ == 0 || file_ == file; }
  // True when an object of file `file`, in its smallest area `area`, at `p` lies inside.
  bool Contains(int file, std::int64_t area, FixedPoint p) const;
  FixedPoint Centre() const { return centre_; }

  // Converts a position in degrees; false when it is not a valid position.
  static bool ToFixed(const tagLonLat& in, FixedPoint& out);

 private:
  enum class Kind { kArea, kRect, kPolygons };
  Kind kind_ = Kind::kRect;
  int file_ = 0;  // 0: every file
  std::unordered_set<std::int64_t> areas_;
  FixedPoint min_{0, 0};
  FixedPoint max_{0, 0};
  std::vector<std::vector<FixedPoint>> polygons_;
  FixedPoint centre_{0, 0};
};

}  // namespace QxHost

#endif  // QX_HOST_SEARCH_SCOPE_H
