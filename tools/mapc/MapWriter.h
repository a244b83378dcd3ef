// Writes the tables of one map file: features with their attributes and boxes,
// categories, administrative areas and facts, all in one transaction.
#ifndef QX_MAPC_MAP_WRITER_H
#define QX_MAPC_MAP_WRITER_H

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "AreaNesting.h"
#include "Database.h"
#include "FixedBounds.h"
#include "Geodesy.h"
#include "GeometryCodec.h"
#include "Mapping.h"
#include "RTreeLoader.h"
#include "Statement.h"

namespace QxHost {

// A feature as the compiler hands it over, its geometry and tags aside.
struct FeatureRecord {
  int kind = 0;
  const Category* category = nullptr;
  std::string name;
  std::string ref;
  int flags = 0;
  int layer = 0;
  double measure = 0;
  int osmType = 0;
  std::int64_t osmId = 0;
};

class MapWriter {
 public:
  // Creates the file at `path` with every table and opens the transaction; false with
  // the reason in `error`.
  bool Create(const std::string& path, std::string& error);

  // Adds one feature with its geometry and its tags as attributes; false when SQLite
  // fails (the reason in Error()).
  bool AddFeature(const FeatureRecord& feature, const Geometry& geometry, const TagList& tags);

  // Writes the categories, the areas, the boxes, the indexes and the facts (`facts`: the
  // meta rows besides bounds and counts); false when SQLite fails (the reason in Error()).
  // The transaction stays open for the search pass and the final mark.
  bool Finish(const std::deque<Category>& categories, const AreaNesting& areas,
              const std::map<std::string, std::string>& facts);

  // Bounds of the features written so far.
  const FixedBounds& Bounds() const { return bounds_; }
  bool HasBounds() const { return featureCount_ > 0; }
  std::int64_t FeatureCount() const { return featureCount_; }
  std::int64_t AttributeCount() const { return attributeCount_; }
  const std::string& Error() const { return error_; }
  Database& Db() { return db_; }

  // Closes the file without committing.
  void Close();

 private:
  bool DeferIndexes(std::string& error);
  bool Fail(const char* what);
  bool WriteBoxes(const char* table, std::vector<RTreeLoader::Entry>& boxes);

  Database db_;
  Statement insertFeature_;
  Statement insertAttribute_;
  std::vector<RTreeLoader::Entry> featureBoxes_;
  std::vector<std::string> deferredIndexes_;
  std::vector<std::uint8_t> blob_;
  FixedBounds bounds_;
  std::int64_t featureCount_ = 0;
  std::int64_t attributeCount_ = 0;
  std::string error_;
};

}  // namespace QxHost

#endif  // QX_MAPC_MAP_WRITER_H
