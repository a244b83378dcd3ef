// Tables of the map file format, version 1 (docs/map-format.md).
#include "MapSchema.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <vector>

#include "MapFormat.h"
#include "SearchSchema.h"
#include "Statement.h"
#include "StepBudget.h"

namespace QxHost {
namespace {

// Coordinates and bounds are 1e-7 degree integers; the R*Trees are rtree_i32 so that
// bounds stay exact.
const char kCoreTables[] = R"sql(
CREATE TABLE meta(
  key TEXT PRIMARY KEY NOT NULL,
  value TEXT NOT NULL
) WITHOUT ROWID;

CREATE TABLE category(
  code INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  kind INTEGER NOT NULL,
  importance INTEGER NOT NULL DEFAULT 0,
  search_type INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE feature(
  id INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,
  category INTEGER NOT NULL,
  priority INTEGER NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  ref TEXT NOT NULL DEFAULT '',
  flags INTEGER NOT NULL DEFAULT 0,
  layer INTEGER NOT NULL DEFAULT 0,
  measure REAL NOT NULL DEFAULT 0,
  osm_type INTEGER NOT NULL DEFAULT 0,
  osm_id INTEGER NOT NULL DEFAULT 0,
  geometry BLOB NOT NULL
);
CREATE INDEX feature_category ON feature(category, priority);

CREATE VIRTUAL TABLE feature_box USING rtree_i32(id, min_lon, max_lon, min_lat, max_lat);

CREATE TABLE attribute(
  feature INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  first TEXT NOT NULL,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY(feature, seq)
) WITHOUT ROWID;

CREATE TABLE area(
  code INTEGER PRIMARY KEY,
  parent INTEGER,
  level INTEGER NOT NULL,
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  label_lon INTEGER NOT NULL,
  label_lat INTEGER NOT NULL,
  min_lon INTEGER NOT NULL,
  min_lat INTEGER NOT NULL,
  max_lon INTEGER NOT NULL,
  max_lat INTEGER NOT NULL,
  rings BLOB,
  osm_id INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX area_parent ON area(parent, name);
CREATE INDEX area_folded ON area(folded);

CREATE VIRTUAL TABLE area_box USING rtree_i32(code, min_lon, max_lon, min_lat, max_lat);
)sql";

// A table as the schema declares it: for a virtual table its declaration (its module and
// arguments decide what reading it does), and its columns with their declared type, NOT
// NULL, key position and hidden flag (generated columns are hidden ones).
struct TableShape {
  std::string virtualSql;
  std::vector<std::string> columns;
  bool operator==(const TableShape& other) const {
    return virtualSql == other.virtualSql && columns == other.columns;
  }
};
using Shapes = std::map<std::string, TableShape>;

// The tables of `db` and their shapes; false with the reason when the schema holds
// anything but tables and indexes, or a table cannot be described.
bool DescribeTables(sqlite3* db, Shapes& shapes, std::string& error) {
  Statement objects;
  if (!objects.Prepare(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name")) {
    error = sqlite3_errmsg(db);
    return false;
  }
  std::vector<std::pair<std::string, std::string>> tables;
  while (objects.Step()) {
    std::string type = objects.Text(0);
    std::string name = objects.Text(1);
    if (type == "index") continue;
    if (type != "table") {
      error = "the schema holds a " + type + " (" + name + ")";
      return false;
    }
    std::string sql = objects.Text(2);
    tables.emplace_back(name, sql.rfind("CREATE VIRTUAL TABLE", 0) == 0 ? sql : "");
  }
  if (objects.Failed()) {
    error = sqlite3_errmsg(db);
    return false;
  }
  Statement columns;
  if (!columns.Prepare(db, "SELECT name, type, \"notnull\", pk, hidden FROM pragma_table_xinfo(?1)")) {
    error = sqlite3_errmsg(db);
    return false;
  }
  for (const auto& table : tables) {
    TableShape& shape = shapes[table.first];
    shape.virtualSql = table.second;
    columns.Reset();
    columns.BindText(1, table.first);
    while (columns.Step()) {
      shape.columns.push_back(std::string(columns.Text(0)) + " " + columns.Text(1) + " " +
                              columns.Text(2) + " " + columns.Text(3) + " " + columns.Text(4));
    }
    if (columns.Failed()) {
      error = table.first + ": " + sqlite3_errmsg(db);
      return false;
    }
  }
  return true;
}

// The shapes of the format's own tables, made once in memory from their definitions.
const Shapes* FormatShapes() {
  static const Shapes shapes = [] {
    Database memory;
    std::string error;
    Shapes made;
    if (!memory.Create(":memory:", error) || !MapSchema::CreateTables(memory, error) ||
        !DescribeTables(memory.Handle(), made, error)) {
      made.clear();
    }
    return made;
  }();
  return shapes.empty() ? nullptr : &shapes;
}

// Whether the file's schema is the format's: the same tables with the same columns, and
// only indexes besides them. A file's schema is read before anything else runs on it,
// so that no view, trigger or generated column of a hostile file ever runs.
bool SchemaIsTheFormats(Database& db, std::string& error) {
  const Shapes* expected = FormatShapes();
  if (expected == nullptr) {
    error = "cannot describe the map format's tables";
    return false;
  }
  Shapes found;
  // Virtual tables are compared by their declaration before their columns are asked for:
  // describing one connects it to its module.
  {
    Statement objects;
    if (!objects.Prepare(db.Handle(), "SELECT name, sql FROM sqlite_schema WHERE type = 'table'")) {
      error = sqlite3_errmsg(db.Handle());
      return false;
    }
    while (objects.Step()) {
      std::string name = objects.Text(0);
      std::string sql = objects.Text(1);
      auto it = expected->find(name);
      if (it == expected->end()) {
        error = "table " + name + " is not one of the map format";
        return false;
      }
      bool isVirtual = sql.rfind("CREATE VIRTUAL TABLE", 0) == 0;
      if (isVirtual != !it->second.virtualSql.empty() ||
          (isVirtual && sql != it->second.virtualSql)) {
        error = "table " + name + " is not declared as the map format declares it";
        return false;
      }
    }
    if (objects.Failed()) {
      error = sqlite3_errmsg(db.Handle());
      return false;
    }
  }
  if (!DescribeTables(db.Handle(), found, error)) return false;
  for (const auto& table : *expected) {
    auto it = found.find(table.first);
    if (it == found.end()) {
      error = "table " + table.first + " is missing";
      return false;
    }
    if (!(it->second == table.second)) {
      error = "table " + table.first + " has other columns than the map format's";
      return false;
    }
  }
  return true;
}

long long FileSize(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

}  // namespace

bool MapSchema::CreateTables(Database& db, std::string& error) {
  return db.Exec(kCoreTables, error) && db.Exec(SearchSchema::kTables, error);
}

bool MapSchema::MarkComplete(Database& db, std::string& error) {
  char sql[96];
  std::snprintf(sql, sizeof sql, "PRAGMA application_id = %d; PRAGMA user_version = %d;",
                static_cast<int>(kApplicationId), kFormatVersion);
  return db.Exec(sql, error);
}

int MapSchema::Check(Database& db, const std::string& path, std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.Handle(), "PRAGMA application_id", -1, &stmt, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db.Handle());
    sqlite3_finalize(stmt);
    return kErrNotMapFile;
  }
  int rc = SQLITE_ERROR;
  {
    StepBudget::Scope budget;
    rc = sqlite3_step(stmt);
  }
  long long id = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  int code = sqlite3_extended_errcode(db.Handle());
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW) {
    error = sqlite3_errstr(code);
    return (code & 0xFF) == SQLITE_CORRUPT ? kErrCorrupt : kErrNotMapFile;
  }
  if (id != kApplicationId) {
    error = "not a map file";
    return kErrNotMapFile;
  }
  long long version = db.QueryInt("PRAGMA user_version", -1);
  if (version != kFormatVersion) {
    // Older files hold names folded by an older rule, which searches would not find.
    error = "map format version " + std::to_string(version) +
            (version >= 1 && version < kFormatVersion
                 ? " is older than this engine's " + std::to_string(kFormatVersion) +
                       ": compile the map again with mapc"
                 : " is not known to this engine (version " + std::to_string(kFormatVersion) + ")");
    return kErrVersion;
  }
  // A truncated file still opens: its header promises more pages than the file holds.
  long long pages = db.QueryInt("PRAGMA page_count", -1);
  long long pageSize = db.QueryInt("PRAGMA page_size", -1);
  long long size = FileSize(path);
  if (pages <= 0 || pageSize <= 0 || size < pages * pageSize) {
    error = "truncated map file";
    return kErrCorrupt;
  }
  if (!SchemaIsTheFormats(db, error)) return kErrCorrupt;
  static const char* const kRequired[] = {
      "SELECT key, value FROM meta LIMIT 0",
      "SELECT code, name, kind, importance, search_type FROM category LIMIT 0",
      "SELECT id, kind, category, priority, name, ref, flags, layer, measure, geometry "
      "FROM feature LIMIT 0",
      "SELECT id, min_lon, max_lon, min_lat, max_lat FROM feature_box LIMIT 0",
      "SELECT feature, seq, first, name, value FROM attribute LIMIT 0",
      "SELECT code, parent, level, name, folded, label_lon, label_lat, min_lon, min_lat, "
      "max_lon, max_lat, rings FROM area LIMIT 0",
      "SELECT code, min_lon, max_lon, min_lat, max_lat FROM area_box LIMIT 0",
  };
  for (const char* sql : kRequired) {
    if (sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db.Handle());
      sqlite3_finalize(stmt);
      return kErrCorrupt;
    }
    sqlite3_finalize(stmt);
  }
  if (!SearchSchema::Check(db, error)) return kErrCorrupt;
  return 0;
}

}  // namespace QxHost
