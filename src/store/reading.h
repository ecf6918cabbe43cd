#pragma once
// How the store reads a table, shared by the table operations and the
// examination that `check` makes: the header, the records' layout, and the
// records as the completed updates left them, read under the shared lock:
// visited in place, for work in memory that never waits, or in batches,
// so that a caller's work that may wait happens after the lock is let go.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/file_layer.h"
#include "store/header.h"
#include "store/table.h"

namespace store::io {

// The header at the start of the open file; notATable when the file does
// not begin with "AB" or its header is damaged (reason::kNotATable,
// reason::kDamagedHeader), or the system's reason.
Result<Header> readHeader(FileId file);

int recordWidthOf(const std::vector<FieldDef>& fields);
// Where each field starts in a record.
std::vector<std::size_t> offsetsOf(const std::vector<FieldDef>& fields);
// Where the id fields start in a record.
std::vector<std::size_t> idOffsetsOf(const std::vector<FieldDef>& fields);

// A field's place in a record: nullptr when the fields have no such name.
struct FieldAt {
  const FieldDef* field = nullptr;
  std::size_t offset = 0;
};
FieldAt fieldAt(const std::vector<FieldDef>& fields, const std::string& name);

// The records of the table at `path` laid out by `fields` at `dataOffset`,
// from the record at `next` on, as the completed updates left them (a
// journal's entry worked out in memory), each handed to `visit` in place,
// under the shared lock, until `visit` returns false; the lock is let go
// before it returns. `next` is then where the record after the last one
// visited begins, or -1 when the records are done. A record is read in
// chunks and is gone when `visit` returns. A failure when the table or its
// journal cannot be read.
Status visitLocked(const std::string& path, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
                   std::int64_t& next, const std::function<bool(const unsigned char*)>& visit);

// The batches go up to this many bytes of records, so a reader's memory is
// bounded whatever the file: every table of the registry (at most about
// 10 MB) is read in one batch, under one hold of the lock.
constexpr std::size_t kBatchBytes = 16 * 1024 * 1024;

// The records visitLocked visits that pass `keep`, copied into `batch`. It
// stops after about kBatchBytes, or after `most` records; `next` is then
// where the next batch starts, or -1 when the records are done. A failure
// when the table or its journal cannot be read.
Status readBatch(const std::string& path, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
                 const std::function<bool(const unsigned char*)>& keep, std::size_t most, std::int64_t& next,
                 std::vector<unsigned char>& batch);

// The journal beside the table at `path`, looked at once: when no operation
// plays it in (refused, or not this table's), its path and why in `refused`;
// `earlier` when it is one an earlier version of the store left, which
// readers work in and the next write completes and removes. The caller
// holds the lock and has the table open.
struct JournalFinding {
  std::string refused;
  bool earlier = false;
};
JournalFinding findJournal(const std::string& path, FileId table, const Header& header);

}  // namespace store::io
