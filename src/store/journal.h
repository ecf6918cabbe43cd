#pragma once
// The journal of one in-place record write, ".name.journal" beside the table.
//
// An update writes its entry into the journal and syncs it, writes the record
// into the table, syncs the table, and clears the entry (zeros over it, not
// synced) before it returns: the table alone holds every completed change,
// and the journal holds nothing once a change is complete. The file is kept
// for the next update, which overwrites it in place: an update costs two
// syncs of data written where it stood, and no file made or removed. Only
// the first update of a table makes the journal, with the table's mode,
// owner and group, and syncs the folder too.
//
// After a crash inside an update the table may lack the new record or hold
// it half-written; the entry's new bytes complete it. A crash after the
// table's sync, before the zeros reached the disk, leaves an entry whose new
// record the table already holds: it changes nothing.
//
// An entry is played only into the table it was written for: the table must
// have the size it had then, the same header and the same records on either
// side of the changed one (a digest of them is in the entry), and the record
// must hold the entry's old bytes, its new ones or a mix of the two, as a
// torn write leaves it. It must also be the table's: a journal that has
// another name besides (a hard link), or whose owner may not write the table,
// is refused, and an entry that would change a record's id is not this
// store's. A journal holding an entry that matches none of this is left as it
// is, for its owner or `check` to tell about. An entry cut short by a crash
// belonged to an update that had not touched the table yet: it holds nothing.
//
// Readers never write: they work the entry's effect out in memory
// (replayed), so a read-only copy of a folder reads as the completed updates
// left it; the next writer plays the entry into the table and clears it.
//
// The entry, big-endian: the record's offset (8 bytes), its length (4), the
// table's size (8), the digest of the header and the neighbouring records (8),
// the record's old bytes, its new bytes, and a check of all of them (8). A
// cleared entry is zeros, which fail the check.
//
// The earlier version of the store kept up to 32 entries, each the record's
// offset (8), its length (4), its old bytes, its new bytes and a check (8),
// and synced the table only when it removed the journal: one it left holds
// changes the table may lack after a power cut. Such a journal is read as that
// version read it, up to the first entry cut short, failing its check or
// naming no record of the table; with one good entry at least, it is the
// earlier version's. Its entries play in order, each where its record holds
// the entry's old bytes or a mix of old and new, and nowhere else. Readers
// work them out in memory; the next writer writes them, syncs the table,
// removes the journal and syncs the folder, and an update then makes a
// journal of this form. It is refused as any journal is when it is not the
// table's, or when an entry would change a record's id.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/file_layer.h"
#include "store/table_io.h"

namespace store::io {

class Journal {
 public:
  enum class State {
    kNone,     // no journal, or one that holds no entry (cleared, or cut short by a crash)
    kApplies,  // the entry is this table's: replayed() gives the table as the update left it
    kRefused,  // left alone: problem() says why
    kEarlier,  // the kEarlier version's entries, trusted: replayed() plays them
  };

  // The journal at `path` of a table whose records of `width` bytes start at
  // `dataOffset`, with ids (which no entry may change) `idOffsets` bytes into
  // a record.
  Journal(std::string path, std::int64_t dataOffset, std::size_t width, std::vector<std::size_t> idOffsets);

  // Looks at the journal beside the open `table`. A failure when it cannot
  // be read, or the table cannot.
  Status load(FileId table);
  State state() const { return state_; }
  // For a refused journal: its path and why it is refused.
  const std::string& problem() const { return problem_; }

  // The record's bytes as the update left them, from its bytes now.
  std::vector<unsigned char> replayed(std::int64_t offset, std::vector<unsigned char> record) const;
  // Whether `offset` is a record an entry changed.
  bool changes(std::int64_t offset) const;

  // What the next writer does with what it found: an applying entry is
  // written into the table, which is synced, and cleared; the earlier
  // version's entries are written where they apply, the table synced and the
  // journal removed; anything else is left as it is.
  Status settle(FileId table);
  // Removes a journal that holds no entry, for a table about to be replaced
  // by one whose entries may have another size. A refused one stays.
  Status removeUnlessRefused();

  // Writes and syncs the entry of the change of the record at `offset` from
  // `old` to `bytes`, over the journal there when it is the table's
  // (one name, the table's mode and group, an owner who may write the
  // table), else into a new one made with the table's permissions, owner
  // and group and synced with its name in `folder`. A failure, and no
  // entry, when it cannot be written.
  Status begin(FileId table, std::int64_t offset, const unsigned char* old, const unsigned char* bytes,
               const std::string& folder);
  // Clears the entry once the table holds the change for good, or no part
  // of it; the journal is removed when it cannot be cleared.
  Status finish();

 private:
  struct Entry {
    std::int64_t offset;
    std::vector<unsigned char> old, now;
  };
  std::size_t entrySize() const;
  std::size_t earlierEntrySize() const;
  bool namesRecord(std::uint64_t offset, std::int64_t tableSize) const;
  bool keepsIds(const unsigned char* old, const unsigned char* now) const;
  bool readEarlier(const std::vector<unsigned char>& bytes, std::int64_t tableSize);
  std::vector<unsigned char> encode(std::int64_t offset, std::int64_t tableSize, std::uint64_t around,
                                    const unsigned char* old, const unsigned char* bytes) const;
  Result<std::uint64_t> digest(FileId table, std::int64_t offset, std::int64_t tableSize) const;
  Status decode(FileId table, const std::vector<unsigned char>& entry, std::int64_t tableSize);
  Status trust(FileId table, FileId journal);
  Result<bool> reusable(FileId table, FileId journal) const;
  Status writeOver(File file, const std::vector<unsigned char>& entry);
  Status writeNew(FileId table, const std::vector<unsigned char>& entry, const std::string& folder);
  void refuse(const std::string& why);

  std::string path_;
  std::int64_t dataOffset_;
  std::size_t width_;
  std::vector<std::size_t> idOffsets_;
  State state_ = State::kNone;
  bool present_ = false;  // a file is there
  std::string problem_;
  std::vector<Entry> entries_;  // applies: the one entry; earlier: in the order written
  File written_;                // the journal begin() wrote the entry into, for finish()
};

}  // namespace store::io
