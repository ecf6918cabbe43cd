#pragma once
// Whether the tables of a registry folder changed, told by their stamps
// (store::FileStamp) without opening them: a look is eight stats, cheap
// enough for a window to take four times a second.
//
// A look takes each of the four tables and its journal. The tables hold
// every completed change; the journal counts too, since after an update was
// cut short readers play its entry in memory, and what they read changes
// with no change to the table. The lock files carry locks only: no change
// of the data shows in them.
//
// What a look cannot tell: a record rewritten in place (the same size, the
// same file) in the same tick of the file system's clock as the look before
// it, after that look, leaves size and times as they were, and shows only
// with the next change. Linux from 6.13 gives a change that follows a look
// a time of its own (multigrain timestamps on ext4, xfs, btrfs and tmpfs),
// so nothing is missed there; earlier kernels and Windows move the times
// once a clock tick (1 to 16 ms). And a file put over a table by a program
// that takes no lock (a backup copied back) while one of this object's own
// writes holds that table's lock is taken for part of that write.

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "registry/schema.h"
#include "registry/status.h"
#include "store/file_layer.h"
#include "store/write_scope.h"

namespace registry {

class FolderWatch {
 public:
  explicit FolderWatch(std::string dir);

  // Whether a table changed since the last call, other than by this
  // object's own writes (OwnWrite). The first call starts the watch and
  // answers false; until then no look is taken, and own writes cost nothing
  // more. A stamp that cannot be taken is the failure, and the watch keeps
  // what it saw before.
  Result<bool> changed();

  // One of this object's own writes, to `tables`, for the object's
  // lifetime. While the watch runs it holds their locks from a look before
  // the write to a look after it, so no other program's write can fall in
  // between, and takes the change as this object's own only for a table
  // the look before found as the watch last saw it: a change another made
  // before still shows. False, with the reason, when another program kept
  // a lock past the store's wait: then the write is not to be made.
  class OwnWrite {
   public:
    OwnWrite(FolderWatch& watch, std::initializer_list<const TableSchema*> tables);
    ~OwnWrite();
    OwnWrite(const OwnWrite&) = delete;
    OwnWrite& operator=(const OwnWrite&) = delete;

    explicit operator bool() const { return status_.ok(); }
    const Status& status() const { return status_; }

   private:
    FolderWatch& watch_;
    std::vector<std::size_t> tables_;  // in the watch's order
    std::vector<bool> unchangedBefore_;
    std::optional<store::WriteScope> scope_;
    Status status_;
  };

 private:
  static constexpr std::size_t kTables = 4;
  struct TableLook {
    store::FileStamp table, journal;
    bool operator==(const TableLook& other) const { return table == other.table && journal == other.journal; }
  };

  Result<TableLook> look(std::size_t table) const;
  std::size_t indexOf(const TableSchema* table) const;

  std::array<const TableSchema*, kTables> schemas_;
  std::array<std::string, kTables> tablePaths_, journalPaths_;
  std::array<TableLook, kTables> seen_;
  bool watching_ = false;
};

}  // namespace registry
