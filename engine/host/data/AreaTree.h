// The administrative-area hierarchy of the host engine over every open map file: root,
// parents, children, the area at a position, lookup by name, bounds, regions and the
// colours kept for drawing areas. docs/host-engine.md, "XEL_Roam".
#ifndef QX_HOST_AREA_TREE_H
#define QX_HOST_AREA_TREE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileCache.h"
#include "FileSet.h"
#include "GeometryCodec.h"

namespace QxHost {

// The engine's "no area" code, as the library reads it.
constexpr std::uint32_t kNoAreaCode = 0xFFFFFFFFu;

struct AreaInfo {
  std::uint32_t code = 0;    // the engine's code (file number in the top 8 bits)
  std::uint32_t parent = kNoAreaCode;
  int level = 0;
  std::string name;
  FixedPoint label{0, 0};
  FixedBounds bounds;
};

// One area as the image draws it: its outline (outer rings and holes) and its colour.
struct AreaShape {
  AreaInfo info;
  Geometry rings;
  bool hasColor = false;
  std::uint32_t color = 0;  // COLORREF 0x00BBGGRR
};

class AreaTree {
 public:
  explicit AreaTree(FileSet& files);
  ~AreaTree();
  AreaTree(const AreaTree&) = delete;
  AreaTree& operator=(const AreaTree&) = delete;

  std::uint32_t Root();
  // False for a code that names no area of an open file.
  bool Info(std::uint32_t code, AreaInfo& out);
  // Every child of an area, in name order; false for an unknown area.
  bool Children(std::uint32_t code, std::vector<std::uint32_t>& out);
  // The child of `code` whose outline holds the position; kNoAreaCode when none.
  std::uint32_t ChildAt(std::uint32_t code, FixedPoint position);
  // The smallest (deepest) area holding both positions; kNoAreaCode when none.
  std::uint32_t Smallest(FixedPoint a, FixedPoint b);
  // Codes of the areas whose folded name equals (prefix false) or begins with the folded
  // text, shallowest first; at most `capacity`.
  void FindByName(const char* text, bool prefix, std::size_t capacity,
                  std::vector<std::uint32_t>& out);
  // The outline of an area (the root's is its bounds); false for an unknown area.
  bool Rings(std::uint32_t code, Geometry& out);
  // The bounds of an area as the engine hands them back: those of Info, but for an area
  // cut at ±180 whose narrowest extent runs across it, west (minLon) greater than east
  // (maxLon). False for an unknown area.
  bool Extent(std::uint32_t code, FixedBounds& out);
  // The union of every open file's root bounds; false when no file is open.
  bool AllBounds(FixedBounds& out);
  // True when the outline of the area holds the position (holes excluded).
  bool Holds(std::uint32_t code, FixedPoint position);

  // The areas of every level whose bounds meet `rect`, with rings and colours, shallow
  // areas first, so that deeper areas draw over their parents. The root is left out.
  bool AreasIn(const FixedBounds& rect, std::vector<AreaShape>& out);

  // Colours, COLORREF 0x00BBGGRR. An area's own colour wins over its level's.
  void SetLevelColor(int level, std::uint32_t color) { levelColors_[level] = color; }
  void ClearLevelColors() { levelColors_.clear(); }
  // Sets an area's own colour; kNoColor removes it. False for an unknown area.
  bool SetAreaColor(std::uint32_t code, std::uint32_t color);
  bool ColorOf(std::uint32_t code, int level, std::uint32_t& color) const;
  static constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;

  // Region reading: Retrieve loads an area's rings, NextRing gives one per call.
  int Retrieve(std::uint32_t code);
  bool NextRing(std::vector<FixedPoint>& points);
  const AreaInfo& Retrieved() const { return retrieved_; }

 private:
  struct FileQueries;
  FileQueries* QueriesFor(int fileNumber);

  FileSet& files_;
  FileCache<FileQueries> queries_;
  std::map<int, std::uint32_t> levelColors_;
  std::map<std::uint32_t, std::uint32_t> areaColors_;

  AreaInfo retrieved_;
  Geometry retrievedRings_;
  std::size_t nextRing_ = 0;
  std::size_t nextRingStart_ = 0;
};

}  // namespace QxHost

#endif  // QX_HOST_AREA_TREE_H
