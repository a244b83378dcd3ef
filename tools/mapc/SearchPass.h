// The compiler's search pass: builds the search tables of a map file (searchable objects,
// their folded names and full-text index, street number ranges, address points and
// crossings) from its finished feature, attribute and area tables.
#ifndef QX_MAPC_SEARCH_PASS_H
#define QX_MAPC_SEARCH_PASS_H

#include <string>

#include "Database.h"

namespace QxHost {

// Fills the search tables of `db`, which already holds every other table; false with the
// reason in `error` when a statement fails (the file is then not to be marked complete).
bool BuildSearchTables(Database& db, std::string& error);

}  // namespace QxHost

#endif  // QX_MAPC_SEARCH_PASS_H
