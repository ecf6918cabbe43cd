#pragma once
// The journal of a table's in-place record writes, ".name.journal" beside it.
//
// An update writes its new record into the journal and syncs the journal
// before it writes the record into the table, and does not sync the table:
// the synced journal entry is what makes the change durable, at the price of
// one sync. The table itself is synced only at a checkpoint, which then
// removes the journal; every operation that moves records or replaces the
// table checkpoints first, so an entry always names a record that still
// stands where it stood.
//
// After a crash the table on disk may lack some of the journal's writes, or
// hold one half-written. Replaying the entries in order brings the table to
// what every completed update made of it: an entry is written again where
// its record holds the entry's old bytes, or a mix of its old and new bytes
// as a torn write leaves it; a record that holds anything else is not the one
// the entry changed (a table put back from a copy), and is left alone. An
// entry cut short by the crash fails its check and belonged to an update that
// had not touched the table yet. Readers look whether a replay would change
// the table; when it would, it is done under the exclusive lock before
// anyone reads the table.
//
// An entry: the record's offset in the table (8 bytes), its length (4), the
// record's old bytes and its new bytes, and a check of all of them (8).
// Numbers are big-endian.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/file_layer.h"

namespace store::io {

class Journal {
 public:
  // Entries past this number wait for a checkpoint: it bounds the journal,
  // what a reader looks at, and the work of a recovery.
  static constexpr std::size_t kMaxEntries = 32;

  // The journal at `path` of a table whose records of `width` bytes start
  // at `dataOffset`.
  Journal(std::string path, std::int64_t dataOffset, std::size_t width);

  // Reads the entries that fit a table of `tableSize` bytes, up to the first
  // that is cut short, fails its check or names no record of the table.
  // A missing journal has none. False when the journal cannot be read.
  bool load(std::int64_t tableSize);
  bool present() const { return present_; }
  std::size_t entries() const { return entries_.size(); }

  // `held`: a replay would change nothing in the table. False when the
  // table cannot be read.
  bool heldBy(FileId table, bool& held) const;

  // Syncs the table and removes the journal, so the table alone holds every
  // change. Nothing to do without a journal.
  bool checkpoint(FileId table);
  // Writes the entries into the table where they apply, then checkpoints.
  bool replay(FileId table);

  // Adds the change of the record at `offset` from `old` to `bytes` (width
  // bytes each), synced, with the journal's name synced into its folder when
  // this made the journal.
  bool add(std::int64_t offset, const unsigned char* old, const unsigned char* bytes,
           const std::string& folder);
  // Takes back the entry `add` made, after the table's write failed.
  bool takeBack();

  // The record's bytes after the entries' replay, from its bytes now: what
  // a reader sees, worked out without writing.
  std::vector<unsigned char> replayed(std::int64_t offset, std::vector<unsigned char> record) const;

 private:
  struct Entry {
    std::int64_t offset;
    std::vector<unsigned char> old, bytes;
  };
  std::size_t entrySize() const;
  std::vector<std::int64_t> offsets() const;

  std::string path_;
  std::int64_t dataOffset_;
  std::size_t width_;
  bool present_ = false;
  std::int64_t fileSize_ = 0;  // the journal's length as found
  std::int64_t validEnd_ = 0;  // where its last good entry ends
  std::vector<Entry> entries_;
};

}  // namespace store::io
