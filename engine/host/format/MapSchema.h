// The tables of a map file: created by the compiler, checked by the engine when it opens
// a file. The only place where the format's tables are defined.
#ifndef QX_HOST_MAP_SCHEMA_H
#define QX_HOST_MAP_SCHEMA_H

#include <string>

#include "Database.h"

namespace QxHost {

class MapSchema {
 public:
  // Creates every table and index of the current format version in an empty database.
  static bool CreateTables(Database& db, std::string& error);
  // Marks a completely written file as a map file of the current version (the last step
  // of compiling, so that a file left half-written is never taken for a map file).
  static bool MarkComplete(Database& db, std::string& error);
  // Checks a file opened read-only: 0 when it is a complete map file of a known version,
  // otherwise an OpenError (MapFormat.h) with the reason in `error`.
  static int Check(Database& db, const std::string& path, std::string& error);
};

}  // namespace QxHost

#endif  // QX_HOST_MAP_SCHEMA_H
