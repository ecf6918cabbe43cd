#pragma once
// The journal of one in-place record write, ".name.journal" beside the table.
//
// An update writes its entry into a new journal and syncs it (with the
// folder, so the name survives too), writes the record into the table, syncs
// the table and removes the journal before it returns: the table alone holds
// every completed change, and a journal exists only after a crash inside an
// update. The table may then lack the new record or hold it half-written;
// the entry's new bytes complete it.
//
// An entry is played only into the table it was written for: the table must
// have the size it had then, the same header and the same records on either
// side of the changed one (a digest of them is in the entry), and the record
// must hold the entry's old bytes, its new ones or a mix of the two, as a
// torn write leaves it. It must also be the table's: a journal that has
// another name besides (a hard link), or whose owner may not write the table,
// is refused, and an entry that would change a record's id is not this
// store's. A journal that matches none of this is left as it is, for its
// owner or `check` to tell about; an entry cut short by a crash belonged to an
// update that had not touched the table yet, and the next writer removes it.
//
// Readers never write: they work the entry's effect out in memory
// (replayed), so a read-only copy of a folder reads as the completed updates
// left it; the next writer plays the entry into the table and removes the
// journal.
//
// The entry, big-endian: the record's offset (8 bytes), its length (4), the
// table's size (8), the digest of the header and the neighbouring records (8),
// the record's old bytes, its new bytes, and a check of all of them (8).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/file_layer.h"

namespace store::io {

class Journal {
 public:
  enum class State {
    none,     // no journal
    torn,     // no whole entry: a crash came before the update touched the table
    applies,  // the entry is this table's: replayed() gives the table as the update left it
    refused,  // left alone: problem() says why
  };

  // The journal at `path` of a table whose records of `width` bytes start at
  // `dataOffset`, with ids (which no entry may change) `idOffsets` bytes into
  // a record.
  Journal(std::string path, std::int64_t dataOffset, std::size_t width, std::vector<std::size_t> idOffsets);

  // Looks at the journal beside the open `table`. False when it cannot be
  // read, or the table cannot.
  bool load(FileId table);
  State state() const { return state_; }
  // For a refused journal: its path and why it is refused.
  const std::string& problem() const { return problem_; }

  // The record's bytes as the update left them, from its bytes now.
  std::vector<unsigned char> replayed(std::int64_t offset, std::vector<unsigned char> record) const;
  // Whether `offset` is the record the entry changed.
  bool changes(std::int64_t offset) const { return state_ == State::applies && offset == offset_; }

  // What the next writer does with what it found: an applying entry is
  // written into the table, which is synced, and the journal removed; a torn
  // journal is removed; none or a refused one is left as it is.
  bool settle(FileId table);

  // Makes the journal of the change of the record at `offset` from `old` to
  // `bytes`: a new file with the table's permissions, owner and group,
  // synced with its name. False, and no journal, when it cannot be made.
  bool begin(FileId table, std::int64_t offset, const unsigned char* old, const unsigned char* bytes,
             const std::string& folder);
  // Removes the journal once the table holds the change for good.
  bool finish();

 private:
  std::size_t entrySize() const;
  bool digest(FileId table, std::int64_t offset, std::int64_t tableSize, std::uint64_t& out) const;
  bool decode(FileId table, const std::vector<unsigned char>& entry, std::int64_t tableSize);
  bool trusted(FileId table, FileId journal);
  void refuse(const std::string& why);

  std::string path_;
  std::int64_t dataOffset_;
  std::size_t width_;
  std::vector<std::size_t> idOffsets_;
  State state_ = State::none;
  std::string problem_;
  std::int64_t offset_ = -1;
  std::vector<unsigned char> old_, new_;
};

}  // namespace store::io
