#pragma once
// Read-modify-write under one hold of a table's lock. Inside a WriteScope the
// table's reads and writes work as always but take no lock of their own:
// the scope's exclusive hold covers them all, so another program cannot
// change the table between a read and the write that depends on it.
//
//   store::WriteScope scope(table);
//   if (!scope) return scope.status();  // why the locks are not had
//   ... select, then update or append, on handles of that table's path ...

#include <chrono>
#include <string>
#include <vector>

#include "store/status.h"
#include "store/table_io.h"

namespace store {

class Table;

// How long an operation waits for a lock another program holds before it
// fails with "in use by another program": 5 seconds unless set otherwise.
std::chrono::milliseconds lockWait();
// Sets the wait for this process; returns the one it replaces.
std::chrono::milliseconds setLockWait(std::chrono::milliseconds wait);

class WriteScope {
 public:
  explicit WriteScope(const Table& table);
  // The locks of every table path given, taken in one fixed order (sorted
  // by path, each once), so two programs holding sets of tables cannot wait
  // on each other for ever. All or none: false when any is not had.
  explicit WriteScope(const std::vector<std::string>& tablePaths);
  ~WriteScope();
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;

  // True when every lock is held.
  explicit operator bool() const { return held_; }
  // Done when every lock is held; else why one is not had (inUse when
  // another program kept it past the wait).
  const Status& status() const { return status_; }

 private:
  void release();

  std::vector<std::string> lockPaths_;
  std::vector<io::TableLock> locks_;
  Status status_;
  bool held_ = false;
};

}  // namespace store
