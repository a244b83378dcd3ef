// The feature reader of the host engine: the walk over the features of every open map
// file within the limits set, attributes by index, points, nearest features, the scan of
// all identifiers and reversed identifiers. docs/host-engine.md, "XEL_Read".
#ifndef QX_HOST_READER_H
#define QX_HOST_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FeatureId.h"
#include "FileCache.h"
#include "FileSet.h"
#include "GeometryCodec.h"
#include "MapData/XEL_Types.h"

namespace QxHost {

// One feature as the walk and the lookups deliver it.
struct FeatureRow {
  FeatureRef ref;
  int kind = 0;
  int category = 0;
  int priority = 0;
  int flags = 0;
  double measure = 0;
  std::string name;
  std::string reference;  // feature.ref
  std::string categoryName;
};

// One attribute of a feature, already turned for a reversed identifier.
struct Attribute {
  std::string first;
  std::string name;
  std::string value;
};

class Reader {
 public:
  explicit Reader(FileSet& files);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Limits of the walk (and of Nearest, but for the rectangle).
  void SetRect(const FixedBounds& rect);
  void ClearRect();
  // The limit rectangle, or the data's bounds without one; false when neither exists.
  bool Rect(FixedBounds& out) const;
  void SetPriority(int low, int high);
  // kind 0 clears both category limits; 'c' a list of category names and prefixes
  // ("highway." matches every "highway.*"); 'k' a list of kind letters p, l, a. A null
  // or empty text clears that one limit. False for an unknown kind code.
  bool SetCategoryLimit(char kind, const char* text);

  // Starts a walk: `namePrefix` (null or empty: every name) limits it to features whose
  // name begins with it; useLimits false walks every feature of every file.
  void Reset(const char* namePrefix, bool useLimits);
  // The next feature of the walk with its points (the first ring of an area); false at
  // the end of the walk.
  bool Next(FeatureRow& row, const std::vector<FixedPoint>*& points);

  // Attribute `index` (from 0) of a feature; false when it has none of that index.
  bool AttributeAt(const FeatureRef& ref, int index, Attribute& out);
  // The next attribute of the feature last delivered by Next; false after the last.
  bool NextAttribute(Attribute& out);
  // An attribute as it reads against the direction of the points (a reversed identifier):
  // the direction mark of its first text flipped, ":forward" and ":backward" in its name
  // swapped, a one-way value turned.
  static void TurnAttribute(Attribute& a);

  // The points of one feature (reversed for a reversed identifier); false when the
  // identifier names no feature of an open file.
  bool Points(const FeatureRef& ref, std::vector<FixedPoint>& out);
  // The whole geometry of one feature (every ring of an area) and its kind; false when the
  // identifier names no feature of an open file or its geometry does not decode.
  bool WholeGeometry(const FeatureRef& ref, Geometry& out, int& kind);
  // One feature's row; false when there is none.
  bool Feature(const FeatureRef& ref, FeatureRow& row);

  // The features within `metres` of a position, closest first, at most `count`.
  int Nearest(double lon, double lat, double metres, int count, std::vector<FeatureRef>& out);

  void ScanAll();
  bool NextId(FeatureRef& ref);

  // Point storage handed to callers as tagLonLat: valid until the next call.
  tagLonLat* Deliver(const std::vector<FixedPoint>& points);

 private:
  struct FileCursor;
  FileCursor* CursorFor(MapFile& file);
  // The cursor of ref's file stepped onto the feature's row, or null when there is no such
  // file or row; the caller resets its byId statement when done with the row.
  FileCursor* RowById(const FeatureRef& ref);
  bool CategoryAllowed(FileCursor& cursor, int category);
  void SyncCursors();

  FileSet& files_;
  FileCache<FileCursor> cursors_;

  bool hasRect_ = false;
  FixedBounds rect_;
  int priorityLow_ = 0;
  int priorityHigh_ = 127;
  std::vector<std::string> categoryNames_;  // empty: every category
  int kindMask_ = 0;                        // 0: every kind; else bit 1 << kind
  std::uint64_t limitGeneration_ = 1;       // changes with every category limit

  // The walk.
  bool walking_ = false;
  bool walkLimits_ = true;
  std::string walkPrefix_;
  std::size_t walkFile_ = 0;

  // The feature last delivered, for NextAttribute.
  bool hasLast_ = false;
  FeatureRef last_;
  int lastAttr_ = 0;

  // The identifier scan.
  bool scanning_ = false;
  std::size_t scanFile_ = 0;

  std::vector<FixedPoint> points_;
  std::vector<tagLonLat> delivered_;
};

}  // namespace QxHost

#endif  // QX_HOST_READER_H
