// Prepared statement owner of the map file format.
#include "Statement.h"

#include <sqlite3.h>

#include <utility>

#include "StepBudget.h"

namespace QxHost {

Statement::~Statement() { Finalize(); }

// The source is left without a statement, so its destructor cannot finalize the one handed over.
Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), failed_(other.failed_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    Finalize();
    stmt_ = std::exchange(other.stmt_, nullptr);
    failed_ = other.failed_;
  }
  return *this;
}

bool Statement::Prepare(sqlite3* db, const char* sql) {
  Finalize();
  if (db == nullptr) return false;
  // Preparing the first statement reads the file's schema.
  StepBudget::Scope budget;
  // The persistent flag tells SQLite that the statement will be kept and reused for long.
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return false;
  }
  return true;
}

void Statement::Finalize() {
  if (stmt_ != nullptr) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

void Statement::Reset() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  // A reset alone keeps the old bindings; once cleared, a parameter that is not bound again reads
  // as NULL.
  sqlite3_clear_bindings(stmt_);
  failed_ = false;
}

void Statement::BindInt(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value));
}

void Statement::BindDouble(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

void Statement::BindText(int index, const char* text, std::size_t size) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away before the
  // step.
  sqlite3_bind_text64(stmt_, index, text, static_cast<sqlite3_uint64>(size), SQLITE_TRANSIENT,
                      SQLITE_UTF8);
}

void Statement::BindBlob(int index, const void* data, std::size_t size) {
  // A null pointer binds NULL, not an empty blob, even with size 0.
  sqlite3_bind_blob64(stmt_, index, data, static_cast<sqlite3_uint64>(size), SQLITE_TRANSIENT);
}

void Statement::BindNull(int index) { sqlite3_bind_null(stmt_, index); }

bool Statement::Step() {
  if (stmt_ == nullptr) {
    // Stepping without a statement counts as an error, so Run reports false too.
    failed_ = true;
    return false;
  }
  // The scope spans a single step, so each row starts its own.
  StepBudget::Scope budget;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  failed_ = rc != SQLITE_DONE;
  return false;
}

bool Statement::Run() {
  while (Step()) {
  }
  bool ok = !failed_;
  // The reset ends the run but keeps the bindings, unlike Reset.
  if (stmt_ != nullptr) sqlite3_reset(stmt_);
  return ok;
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::Double(int column) const { return sqlite3_column_double(stmt_, column); }

const char* Statement::Text(int column) const {
  // The pointer holds only until the next step, reset or finalize, or a type conversion of the
  // column.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

std::size_t Statement::TextSize(int column) const {
  // Asking for the text first converts the value to UTF-8, so the size fits what Text returns: the
  // integer 1234 gives 4.
  sqlite3_column_text(stmt_, column);
  return static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
}

const std::uint8_t* Statement::Blob(int column) const {
  // Null for NULL and for an empty blob alike.
  return static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
}

std::size_t Statement::BlobSize(int column) const {
  return static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
}

bool Statement::IsNull(int column) const {
  // Ask before Text or Blob, as a conversion leaves the reported type undefined.
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace QxHost
