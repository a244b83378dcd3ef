// The geocoder's view of one open map file: its prepared search statements (prepared once
// when the file joins, reset and reused for every query) and its categories.
#ifndef QX_HOST_FILE_SEARCH_H
#define QX_HOST_FILE_SEARCH_H

#include <cstdint>
#include <string>
#include <vector>

#include "GeometryCodec.h"
#include "MapFile.h"
#include "Statement.h"

namespace QxHost {

// One search object as a query delivers it.
struct SearchHit {
  int file = 0;
  std::int64_t id = 0;
  std::int64_t feature = 0;
  int type = 0;
  int category = 0;
  std::string name;
  std::string folded;
  std::int64_t importance = 0;
  FixedPoint position{0, 0};
  std::int64_t area = 0;
  double distance = 0;  // metres from the scope's centre
};

struct CategoryInfo {
  int code = 0;
  std::string name;
  int searchType = 0;
};

class FileSearch {
 public:
  // Prepares the statements on `file`; false for a file without the search tables.
  bool Open(MapFile& file);
  int Number() const { return number_; }
  const std::vector<CategoryInfo>& Categories() const { return categories_; }
  // Reads the object row at the statement's current step.
  void ReadHit(const Statement& row, SearchHit& hit) const;
  // False only when no word of the file's names begins with `word` (by the word index,
  // which files every word under itself), so that a full-text query asking for a term
  // that begins so finds nothing.
  bool SomeTermBegins(const std::string& word);

  // Statements that running sequences hold between calls.
  Statement sequenceExact;
  Statement sequenceMatch;
  Statement sequenceList;
  Statement sequenceListType;
  // Statements of the one-call lookups, free while a sequence runs.
  Statement exact;
  Statement byFeature;
  Statement object;
  Statement wordKey;
  Statement areaTree;
  Statement area;
  Statement crossings;
  Statement address;
  Statement addressBelow;
  Statement addressAbove;
  Statement segments;
  Statement featureGeometry;
  Statement streetFeatures;

 private:
  Statement wordBeginning_;
  int number_ = 0;
  std::vector<CategoryInfo> categories_;
};

}  // namespace QxHost

#endif  // QX_HOST_FILE_SEARCH_H
