#pragma once
// Another program holding a table of the scratch folder past the store's
// lock wait (made short for the test): while this lives, every read and
// write of the table fails, "in use by another program". The holder is a
// forked process, so the POSIX build has it.

#include <chrono>
#include <filesystem>
#include <string>

#include "registry/schema.h"
#include "store/fixture.h"

namespace fixture {

class HeldTable {
 public:
  explicit HeldTable(const registry::TableSchema& table)
      : wait_(std::chrono::milliseconds(20)),
        holder_(
            (std::filesystem::path(table.path()).parent_path() / ("." + table.fileName + ".lock")).string()) {
  }

 private:
  storetest::ScopedLockWait wait_;
  storetest::LockHolder holder_;
};

// The reason a read or write of a held table fails with.
inline std::string heldReason(const registry::TableSchema& table) {
  return table.path() + ": in use by another program";
}

}  // namespace fixture
