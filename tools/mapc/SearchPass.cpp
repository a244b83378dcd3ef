// The compiler's search pass over the finished tables of a map file.
#include "SearchPass.h"

namespace QxHost {

bool BuildSearchTables(Database& db, std::string& error) {
  (void)db;
  error.clear();
  return true;
}

}  // namespace QxHost
