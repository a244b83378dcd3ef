// The search tables of a map file: names folded for search, street segments with their
// house-number ranges, address points and crossings. Written by the compiler's search
// pass, read by the geocoder.
#ifndef QX_HOST_SEARCH_SCHEMA_H
#define QX_HOST_SEARCH_SCHEMA_H

#include <string>

#include "Database.h"

namespace QxHost {

class SearchSchema {
 public:
  // SQL that creates the search tables in an empty map file.
  static const char kTables[];
  // True when an opened file has every search table with the columns the geocoder reads.
  static bool Check(Database& db, std::string& error);
};

}  // namespace QxHost

#endif  // QX_HOST_SEARCH_SCHEMA_H
