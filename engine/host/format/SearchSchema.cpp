// Search tables of the map file format, version 1 (docs/map-format.md).
#include "SearchSchema.h"

#include <sqlite3.h>

namespace QxHost {

const char SearchSchema::kTables[] = R"sql(
CREATE TABLE search_object(
  id INTEGER PRIMARY KEY,
  feature INTEGER NOT NULL,
  type INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  importance INTEGER NOT NULL,
  lon INTEGER NOT NULL,
  lat INTEGER NOT NULL,
  area INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX search_object_folded ON search_object(type, folded);

CREATE VIRTUAL TABLE search_fts USING fts5(
  folded, content='search_object', content_rowid='id',
  tokenize='unicode61 remove_diacritics 0', prefix='2 3');

CREATE TABLE street_segment(
  id INTEGER PRIMARY KEY,
  object INTEGER NOT NULL,
  feature INTEGER NOT NULL,
  first_number INTEGER NOT NULL,
  last_number INTEGER NOT NULL,
  parity INTEGER NOT NULL,
  geometry BLOB NOT NULL
);
CREATE INDEX street_segment_object ON street_segment(object);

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

bool SearchSchema::Check(Database& db, std::string& error) {
  static const char* const kRequired[] = {
      "SELECT id, feature, type, name, folded, importance, lon, lat, area "
      "FROM search_object LIMIT 0",
      "SELECT rowid FROM search_fts LIMIT 0",
      "SELECT object, feature, first_number, last_number, parity, geometry "
      "FROM street_segment LIMIT 0",
      "SELECT object, number, label, lon, lat, feature FROM address LIMIT 0",
      "SELECT object_a, object_b, lon, lat FROM crossing LIMIT 0",
  };
  for (const char* sql : kRequired) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db.Handle());
      sqlite3_finalize(stmt);
      return false;
    }
    sqlite3_finalize(stmt);
  }
  return true;
}

}  // namespace QxHost
