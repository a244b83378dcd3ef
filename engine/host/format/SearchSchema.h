// The search tables of a map file: names folded for search, street segments with their
// house-number ranges, address points and crossings. Written by the compiler's search
// pass, read by the geocoder; every query against them is defined here.
#ifndef QX_HOST_SEARCH_SCHEMA_H
#define QX_HOST_SEARCH_SCHEMA_H

#include <string>

#include "Database.h"

namespace QxHost {

// search_object.type: category.search_type as the mapping gives it for features, and
// kSearchArea for the administrative areas of the area table.
enum SearchType : int {
  kSearchNone = 0,
  kSearchPlace = 1,   // settlements: place.*
  kSearchStreet = 2,  // named highway.* lines, one object per street
  kSearchPoi = 3,     // points of interest: amenity.*, shop.*, tourism.* ...
  kSearchOther = 4,   // other named features: water, woods, railways ...
  kSearchArea = 5,    // administrative areas
};
constexpr int kSearchTypeLast = kSearchArea;

// street_segment.parity and street_segment.source.
enum SegmentParity : int { kParityAll = 0, kParityOdd = 1, kParityEven = 2 };
enum SegmentSource : int {
  kSegmentInterpolation = 1,  // an addr:interpolation way: the line runs along the houses
  kSegmentStreet = 2,         // address points along a street: the line is the street's
};

// search_object.id is given in order of falling importance, so that the full-text index,
// which yields its hits in rowid order, yields the most important ones first.
class SearchSchema {
 public:
  // SQL that creates the search tables in an empty map file.
  static const char kTables[];
  // True when an opened file has every search table with the columns the geocoder reads.
  static bool Check(Database& db, std::string& error);

  // The columns of an object row, in this order, for every object query below.
  enum ObjectColumn : int {
    kColId = 0, kColFeature, kColType, kColCategory, kColName, kColFolded, kColImportance,
    kColLon, kColLat, kColArea,
  };
  // ?1 folded name: the objects of exactly that name, most important first.
  static const char kSelectExact[];
  // ?1 an FTS5 query (built by the geocoder's one query builder): hits in rank order.
  static const char kSelectMatch[];
  // ?1 folded name to start at: every object in name order.
  static const char kSelectListAll[];
  // ?1 folded name to start at, ?2 search type: the objects of one type in name order.
  static const char kSelectListType[];
  // ?1 feature id: the object it represents.
  static const char kSelectByFeature[];
  // ?1 a key of the word index (WordKeys): the words of all names filed under it.
  static const char kSelectWordKey[];
  // ?1 a word, ?2 the word followed by the byte 0xFF: a row when some word of the names
  // begins with it (every word is filed under itself).
  static const char kSelectWordBeginning[];
  // The categories: code, name, search type.
  static const char kSelectCategories[];
  // ?1 area code: the area and every area inside it.
  static const char kSelectAreaTree[];
  // ?1 area code: its label position and bounds.
  static const char kSelectArea[];
  // ?1 object, ?2 other object (0: any): where it meets other streets: object_b, lon, lat.
  static const char kSelectCrossings[];
  // ?1 object, ?2 number: address points of that number: number, label, lon, lat.
  static const char kSelectAddress[];
  // ?1 object, ?2 number: the nearest lower (then higher) numbered address points.
  static const char kSelectAddressBelow[];
  static const char kSelectAddressAbove[];
  // ?1 object id: that object.
  static const char kSelectObject[];
  // ?1 object: its segments: feature, first, last, parity, source, geometry.
  static const char kSelectSegments[];
  // ?1 feature: its geometry.
  static const char kSelectFeatureGeometry[];
  // ?1 object: the features of a street (lines of the same name that make it up).
  static const char kSelectStreetFeatures[];
};

}  // namespace QxHost

#endif  // QX_HOST_SEARCH_SCHEMA_H
