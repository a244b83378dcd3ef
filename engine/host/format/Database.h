// Owner of one SQLite connection to a map file: opened read-only by the engine, created
// by the compiler; closed when the owner goes.
#ifndef QX_HOST_DATABASE_H
#define QX_HOST_DATABASE_H

#include <string>

struct sqlite3;

namespace QxHost {

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing file read-only, as a file from outside: its schema may run nothing,
  // values longer than the format's limit and steps over their time budget fail as
  // damage does. False with the reason in `error` on failure.
  bool OpenReadOnly(const std::string& path, std::string& error);
  // Creates (or truncates) a file for writing; false with the reason on failure.
  bool Create(const std::string& path, std::string& error);
  void Close();

  // Runs SQL without results; false with SQLite's message in `error`.
  bool Exec(const char* sql, std::string& error);
  // The first column of the first row of a query as an integer; `fallback` when none.
  long long QueryInt(const char* sql, long long fallback);

  sqlite3* Handle() const { return db_; }
  bool IsOpen() const { return db_ != nullptr; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace QxHost

#endif  // QX_HOST_DATABASE_H
