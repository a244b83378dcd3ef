// Per-file statements of the geocoder.
#include "FileSearch.h"

#include <cctype>

#include "SearchSchema.h"

namespace QxHost {

// Readies one map file for the geocoder's queries and turns its rows into hits. Open has to
// succeed before the rest is used: it stores the file number that ReadHit stamps on each hit,
// prepares the statements that callers then step themselves, and loads the categories into memory.
// SomeTermBegins runs on a private statement, so it disturbs none of the public ones.
bool FileSearch::Open(MapFile& file) {
  sqlite3* db = file.Db().Handle();
  number_ = file.Number();
  struct Entry {
    Statement* statement;
    const char* sql;
  };
  // kSelectExact is prepared twice on purpose: a lookup through `exact` can then run without
  // resetting the cursor that a sequence holds in `sequenceExact`.
  const Entry entries[] = {
      {&sequenceExact, SearchSchema::kSelectExact},
      {&sequenceMatch, SearchSchema::kSelectMatch},
      {&sequenceList, SearchSchema::kSelectListAll},
      {&sequenceListType, SearchSchema::kSelectListType},
      {&exact, SearchSchema::kSelectExact},
      {&byFeature, SearchSchema::kSelectByFeature},
      {&object, SearchSchema::kSelectObject},
      {&wordKey, SearchSchema::kSelectWordKey},
      {&wordBeginning_, SearchSchema::kSelectWordBeginning},
      {&areaTree, SearchSchema::kSelectAreaTree},
      {&area, SearchSchema::kSelectArea},
      {&crossings, SearchSchema::kSelectCrossings},
      {&address, SearchSchema::kSelectAddress},
      {&addressBelow, SearchSchema::kSelectAddressBelow},
      {&addressAbove, SearchSchema::kSelectAddressAbove},
      {&segments, SearchSchema::kSelectSegments},
      {&featureGeometry, SearchSchema::kSelectFeatureGeometry},
      {&streetFeatures, SearchSchema::kSelectStreetFeatures},
  };
  for (const Entry& e : entries) {
    if (!e.statement->Prepare(db, e.sql)) return false;
  }

  Statement categories;
  if (!categories.Prepare(db, SearchSchema::kSelectCategories)) return false;
  while (categories.Step()) {
    CategoryInfo info;
    info.code = static_cast<int>(categories.Int(0));
    info.name = categories.Text(1);
    info.searchType = static_cast<int>(categories.Int(2));
    categories_.push_back(std::move(info));
  }
  // Step also returns false on an error, so only Failed tells a complete list from one cut short.
  return !categories.Failed();
}

// True is the cautious answer, given also when the index can't decide: "a-b" returns true at the
// hyphen without a query.
bool FileSearch::SomeTermBegins(const std::string& word) {
  if (word.empty()) return true;
  // Folded names hold no other ASCII than letters, digits and blanks, so their words are
  // the index's terms; a word with other characters would be a phrase to the index.
  for (char c : word) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && !std::isalnum(u)) return true;
  }
  wordBeginning_.Reset();
  wordBeginning_.BindText(1, word);
  // The byte 0xFF occurs in no UTF-8 text, so in byte order "st\xFF" sorts after "st", "street"
  // and every other word beginning with "st".
  wordBeginning_.BindText(2, word + '\xFF');
  // A failed step counts as a match, since false would rule out names that may exist.
  bool begins = wordBeginning_.Step() || wordBeginning_.Failed();
  wordBeginning_.Reset();
  return begins;
}

// Leaves `distance` untouched, so a reused hit keeps its old value until the caller sets it.
void FileSearch::ReadHit(const Statement& row, SearchHit& hit) const {
  hit.file = number_;
  hit.id = row.Int(SearchSchema::kColId);
  hit.feature = row.Int(SearchSchema::kColFeature);
  hit.type = static_cast<int>(row.Int(SearchSchema::kColType));
  hit.category = static_cast<int>(row.Int(SearchSchema::kColCategory));
  hit.name.assign(row.Text(SearchSchema::kColName), row.TextSize(SearchSchema::kColName));
  hit.folded.assign(row.Text(SearchSchema::kColFolded), row.TextSize(SearchSchema::kColFolded));
  hit.importance = row.Int(SearchSchema::kColImportance);
  hit.position = StoredPoint(row.Int(SearchSchema::kColLon), row.Int(SearchSchema::kColLat));
  hit.area = row.Int(SearchSchema::kColArea);
}

}  // namespace QxHost
