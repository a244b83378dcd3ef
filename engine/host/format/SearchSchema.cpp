// Search tables of the map file format, version 1 (docs/map-format.md).
#include "SearchSchema.h"

#include <sqlite3.h>

namespace QxHost {

// search_fts keeps only the index and takes its text from search_object, with the rowid equal to
// that table's id. No trigger links the two, so whoever writes an object must also feed the index,
// or full-text queries miss it. The prefix option adds indexes for beginnings of 2 and 3
// characters.
const char SearchSchema::kTables[] = R"sql(
CREATE TABLE search_object(
  id INTEGER PRIMARY KEY,
  feature INTEGER NOT NULL,
  type INTEGER NOT NULL,
  category INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  importance INTEGER NOT NULL,
  lon INTEGER NOT NULL,
  lat INTEGER NOT NULL,
  area INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX search_object_folded ON search_object(folded);
CREATE INDEX search_object_type ON search_object(type, folded);
CREATE INDEX search_object_feature ON search_object(feature);

CREATE VIRTUAL TABLE search_fts USING fts5(
  folded, content='search_object', content_rowid='id', tokenize='ascii', prefix='2 3');

CREATE TABLE search_word_key(
  key TEXT NOT NULL,
  word TEXT NOT NULL,
  PRIMARY KEY(key, word)
) WITHOUT ROWID;

CREATE TABLE street_feature(
  object INTEGER NOT NULL,
  feature INTEGER NOT NULL,
  PRIMARY KEY(object, feature)
) WITHOUT ROWID;

CREATE TABLE street_segment(
  id INTEGER PRIMARY KEY,
  object INTEGER NOT NULL,
  feature INTEGER NOT NULL,
  first_number INTEGER NOT NULL,
  last_number INTEGER NOT NULL,
  parity INTEGER NOT NULL,
  source INTEGER NOT NULL,
  geometry BLOB NOT NULL
);
CREATE INDEX street_segment_object ON street_segment(object, first_number);

CREATE TABLE address(
  id INTEGER PRIMARY KEY,
  object INTEGER NOT NULL,
  number INTEGER NOT NULL,
  label TEXT NOT NULL,
  lon INTEGER NOT NULL,
  lat INTEGER NOT NULL,
  feature INTEGER NOT NULL
);
CREATE INDEX address_object ON address(object, number);

CREATE TABLE crossing(
  object_a INTEGER NOT NULL,
  object_b INTEGER NOT NULL,
  lon INTEGER NOT NULL,
  lat INTEGER NOT NULL,
  PRIMARY KEY(object_a, object_b, lon, lat)
) WITHOUT ROWID;
)sql";

// The order must stay that of ObjectColumn, since rows are read by position. Every query using the
// list has to give search_object the alias o.
#define QX_OBJECT_COLUMNS "o.id, o.feature, o.type, o.category, o.name, o.folded, o.importance, o.lon, o.lat, o.area"

const char SearchSchema::kSelectExact[] =
    "SELECT " QX_OBJECT_COLUMNS " FROM search_object o WHERE o.folded = ?1 ORDER BY o.id";
// FTS5 yields rowid order by itself, so hits stream out without a sort and a reader can stop
// early.
const char SearchSchema::kSelectMatch[] =
    "SELECT " QX_OBJECT_COLUMNS " FROM search_fts f JOIN search_object o ON o.id = f.rowid "
    "WHERE search_fts MATCH ?1 ORDER BY f.rowid";
// The name is only a lower bound: rows run on to the end of the table, and the reader decides
// where to stop. The id settles the order of equal names.
const char SearchSchema::kSelectListAll[] =
    "SELECT " QX_OBJECT_COLUMNS " FROM search_object o WHERE o.folded >= ?1 "
    "ORDER BY o.folded, o.id";
// The name stays ?1 as in kSelectListAll, and the type is added as ?2. The index on (type, folded)
// serves both the filter and the order.
const char SearchSchema::kSelectListType[] =
    "SELECT " QX_OBJECT_COLUMNS " FROM search_object o WHERE o.type = ?2 AND o.folded >= ?1 "
    "ORDER BY o.folded, o.id";
// Several objects may carry the same feature; the lowest id wins, which is the most important one.
const char SearchSchema::kSelectByFeature[] =
    "SELECT " QX_OBJECT_COLUMNS " FROM search_object o WHERE o.feature = ?1 ORDER BY o.id LIMIT 1";
const char SearchSchema::kSelectWordKey[] =
    "SELECT word FROM search_word_key WHERE key = ?1";
// The range covers every key beginning with ?1, because the byte 0xFF never occurs in UTF-8: "bah"
// finds "bahnhof", which sorts below "bah" plus 0xFF. The test key = word leaves out keys that
// merely lead to some other word.
const char SearchSchema::kSelectWordBeginning[] =
    "SELECT 1 FROM search_word_key WHERE key >= ?1 AND key < ?2 AND key = word LIMIT 1";
const char SearchSchema::kSelectCategories[] =
    "SELECT code, name, search_type FROM category ORDER BY name";
// UNION, not UNION ALL: an area seen before is not followed again, so that a damaged file
// whose parents form a cycle ends the recursion.
const char SearchSchema::kSelectAreaTree[] =
    "WITH RECURSIVE inside(code) AS (SELECT code FROM area WHERE code = ?1 "
    "UNION SELECT a.code FROM area a JOIN inside ON a.parent = inside.code) "
    "SELECT code FROM inside";
const char SearchSchema::kSelectArea[] =
    "SELECT label_lon, label_lat, min_lon, min_lat, max_lon, max_lat FROM area WHERE code = ?1";
// Only object_a is matched against ?1, so a crossing is found from both streets only when it is
// stored once in each direction.
const char SearchSchema::kSelectCrossings[] =
    "SELECT object_b, lon, lat FROM crossing WHERE object_a = ?1 AND (?2 = 0 OR object_b = ?2) "
    "ORDER BY object_b, lon, lat";
const char SearchSchema::kSelectAddress[] =
    "SELECT number, label, lon, lat FROM address WHERE object = ?1 AND number = ?2 ORDER BY id";
// The remainder test keeps to numbers of the same parity, usually the same side of the street. For
// ?2 = 14, 13 gives -1 and is passed over, while 12 gives 0 and is taken. Comparing with 0 works
// whatever the sign of the difference.
const char SearchSchema::kSelectAddressBelow[] =
    "SELECT number, label, lon, lat FROM address WHERE object = ?1 AND number < ?2 "
    "AND (number - ?2) % 2 = 0 ORDER BY number DESC LIMIT 1";
// The mirror of the query above: for ?2 = 14, 15 is passed over and 16 is taken, or 18 if there is
// no 16.
const char SearchSchema::kSelectAddressAbove[] =
    "SELECT number, label, lon, lat FROM address WHERE object = ?1 AND number > ?2 "
    "AND (number - ?2) % 2 = 0 ORDER BY number LIMIT 1";
// All segments of the object are returned; matching a house number against the range and parity is
// left to the reader.
const char SearchSchema::kSelectSegments[] =
    "SELECT feature, first_number, last_number, parity, source, geometry FROM street_segment "
    "WHERE object = ?1 ORDER BY first_number, id";
// The kind comes along as the second column, because the blob alone does not say whether its rings
// form a line or an area.
const char SearchSchema::kSelectFeatureGeometry[] =
    "SELECT geometry, kind FROM feature WHERE id = ?1";
const char SearchSchema::kSelectObject[] =
    "SELECT " QX_OBJECT_COLUMNS " FROM search_object o WHERE o.id = ?1";
const char SearchSchema::kSelectStreetFeatures[] =
    "SELECT feature FROM street_feature WHERE object = ?1";

#undef QX_OBJECT_COLUMNS

// Preparing a query resolves its table and column names, so a missing one fails here rather than
// in the middle of a search. Nothing is stepped, so no row is read and the contents stay
// unchecked.
bool SearchSchema::Check(Database& db, std::string& error) {
  static const char* const kRequired[] = {
      "SELECT id, feature, type, category, name, folded, importance, lon, lat, area "
      "FROM search_object LIMIT 0",
      "SELECT rowid FROM search_fts LIMIT 0",
      "SELECT key, word FROM search_word_key LIMIT 0",
      "SELECT object, feature FROM street_feature LIMIT 0",
      "SELECT object, feature, first_number, last_number, parity, source, geometry "
      "FROM street_segment LIMIT 0",
      "SELECT object, number, label, lon, lat, feature FROM address LIMIT 0",
      "SELECT object_a, object_b, lon, lat FROM crossing LIMIT 0",
  };
  for (const char* sql : kRequired) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
      // The message is copied before the finalize, which may change the connection's error state.
      // After a failed prepare stmt is null, and finalizing null does nothing.
      error = sqlite3_errmsg(db.Handle());
      sqlite3_finalize(stmt);
      return false;
    }
    sqlite3_finalize(stmt);
  }
  return true;
}

}  // namespace QxHost
