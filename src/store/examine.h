#pragma once
// A table as `carbook-tool check` looks at it, read by the store's own
// decoding (magic, header, record width, rows, the journal's effect) under
// one hold of the shared lock. It only reads: nothing is created, changed or
// removed, not even a lock file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/header.h"

namespace store {

struct Examination {
  enum class Found { kMissing, kNotRegular, kUnreadable, kNotATable, kDamagedHeader, kTable };
  Found found = Found::kMissing;
  std::string reason;             // unreadable: the system's reason or the store's
  Header header;                  // table: as decoded
  std::int64_t recordCount = 0;   // table: whole records in the file
  std::int64_t partialBytes = 0;  // table: bytes after the last whole record
  // table, when `wanted` took its header: the first records, each as its
  // values in field order, as every reader sees them.
  std::vector<std::vector<std::string>> records;
  // A journal beside it that no operation plays in: its path and why.
  std::string refusedJournal;
  // The path of a journal beside it that an earlier version of the store
  // left: readers work its changes in, the next write completes them and
  // removes it.
  std::string earlierJournal;
};

// Looks at the table at `path`, and reads up to `most` of its records when
// `wanted(header)` says they are worth reading.
Examination examine(const std::string& path, const std::function<bool(const Header&)>& wanted,
                    std::size_t most);

}  // namespace store
