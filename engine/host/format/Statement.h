// Owner of one prepared SQLite statement: prepared once, then reset and reused for every
// query it answers. Texts are always bound as parameters, never spliced into SQL.
#ifndef QX_HOST_STATEMENT_H
#define QX_HOST_STATEMENT_H

#include <cstddef>
#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace QxHost {

class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;

  // Prepares `sql` on `db`; false when SQLite refuses it (unknown table of a bad file).
  bool Prepare(sqlite3* db, const char* sql);
  bool IsPrepared() const { return stmt_ != nullptr; }
  void Finalize();

  // Ends the current run and clears the bindings, ready for the next one.
  void Reset();

  // Parameters are numbered from 1, as in SQLite.
  void BindInt(int index, std::int64_t value);
  void BindDouble(int index, double value);
  void BindText(int index, const char* text, std::size_t size);
  void BindText(int index, const std::string& text) { BindText(index, text.data(), text.size()); }
  void BindBlob(int index, const void* data, std::size_t size);
  void BindNull(int index);

  // Steps once: true with a row to read, false at the end or on an error (see Failed),
  // a step over its time budget (StepBudget.h) included.
  bool Step();
  // True when the last Step ended in an error rather than at the end of the results.
  bool Failed() const { return failed_; }
  // Runs a statement without results to its end; false on an error.
  bool Run();

  std::int64_t Int(int column) const;
  double Double(int column) const;
  // The column's text and its size in bytes; an empty text for NULL.
  const char* Text(int column) const;
  std::size_t TextSize(int column) const;
  const std::uint8_t* Blob(int column) const;
  std::size_t BlobSize(int column) const;
  bool IsNull(int column) const;

  sqlite3_stmt* Handle() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

}  // namespace QxHost

#endif  // QX_HOST_STATEMENT_H
