#pragma once
// A prepared SQLite statement for the benchmarks' yardstick: any failure of
// SQLite ends the run, since a figure measured past one would mean nothing.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace bench {

inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), db);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

  const Statement& text(int i, const std::string& v) const {
    check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT), db_);
    return *this;
  }
  const Statement& number(int i, int v) const {
    check(sqlite3_bind_int(stmt_, i, v), db_);
    return *this;
  }
  void reset() const {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // Steps once; the first column of the row it gives, or -1.
  int step() const {
    const int rc = sqlite3_step(stmt_);
    check(rc, db_);
    const int value = rc == SQLITE_ROW ? sqlite3_column_int(stmt_, 0) : -1;
    sqlite3_reset(stmt_);
    return value;
  }
  // Runs to the end; every row's columns as strings.
  std::vector<std::vector<std::string>> rows() const {
    std::vector<std::vector<std::string>> out;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
      const int n = sqlite3_column_count(stmt_);
      std::vector<std::string> row;
      row.reserve(static_cast<std::size_t>(n));
      for (int c = 0; c < n; ++c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        row.emplace_back(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)));
      }
      out.push_back(std::move(row));
    }
    check(rc, db_);
    reset();
    return out;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace bench
