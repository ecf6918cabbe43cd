#pragma once
// The table operations' use of the file layer: a file that closes itself,
// the table's lock, chunked record reading, buffered writing, and the
// replacement of a whole table through a temporary file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/file_layer.h"

namespace store::io {

// The files the store keeps beside a table "dir/name": ".name.lock", never
// replaced, so it can carry the lock; ".name.XXXXXXXXXXXX.tmp", a rewrite in
// progress under a name no one else can have chosen; ".name.journal", kept
// for the entry of each record written in place (journal.h).
struct SidePaths {
  std::string lock;
  std::string journal;
  std::string prefix;      // "dir/", or "" for a table in the current folder
  std::string tempPrefix;  // ".name.": every temporary file's name starts so...
  std::string tempSuffix;  // ...and ends so
  std::string dir;         // the table's folder, for its sync after a rename
};
SidePaths sidePaths(const std::string& tablePath);

// Removes what a crashed rewrite left beside the table: files named
// ".name.*.tmp" (and ".name.tmp", as earlier versions named it). The caller
// holds the exclusive lock, so no rewrite of this table is in progress.
// Leftovers that cannot be listed or removed wait for a later write.
void clearLeftovers(const SidePaths& side);

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens `path`, closing what this held before; the failure as
  // FileLayer::open tells it (notFound, alreadyThere, notRegular...).
  Status open(const std::string& path, OpenMode mode);
  bool isOpen() const { return id_ != kNoFile; }
  FileId id() const { return id_; }
  // The system's verdict on the close; done when nothing was open.
  Status close();

 private:
  FileId id_ = kNoFile;
};

// The table's lock file held locked for this object's lifetime. A lock this
// thread already holds through a write scope is not taken again: the
// operations inside the scope work under the scope's hold.
class TableLock {
 public:
  // Retries for store::lockWait() while another holder has the lock, then
  // fails with inUse; fails with the system's reason when the lock file
  // cannot be opened. For a shared lock a missing lock file is no failure:
  // a table no writer has touched has none, and looking at a folder must
  // not make one.
  Status acquire(const std::string& lockPath, LockKind kind);
  bool held() const { return file_.isOpen() || reentered_; }

 private:
  File file_;
  bool reentered_ = false;
};

// The locks this thread holds for its write scopes, by lock path.
void markHeld(const std::string& lockPath);
void unmarkHeld(const std::string& lockPath);

// Whole records of `width` bytes from `start`, read in large chunks. Bytes
// after the last whole record are no record.
class RecordReader {
 public:
  RecordReader(FileId file, std::int64_t start, std::size_t width);
  // The next record, or nullptr at the end of the records or on a read error.
  const unsigned char* next();
  // Where the record last returned begins.
  std::int64_t position() const { return position_; }
  // Done unless a read failed: then why.
  const Status& status() const { return status_; }

 private:
  FileId file_;
  std::int64_t fileOffset_;  // where the next chunk is read
  std::size_t width_;
  std::vector<unsigned char> chunk_;
  std::size_t have_ = 0;  // whole records' bytes in chunk_
  std::size_t at_ = 0;    // next record in chunk_
  bool atEnd_ = false;
  Status status_;
  std::int64_t position_ = -1;
};

// Sequential writes into a new file through one buffer. After a failure
// every call fails with it.
class Sink {
 public:
  explicit Sink(FileId file);
  Status put(const void* bytes, std::size_t size);
  Status flush();

 private:
  FileId file_;
  std::int64_t offset_ = 0;
  std::vector<unsigned char> buffer_;
  Status status_;
};

// Bytes [from, to) of `file` into `sink`.
Status copyRange(FileId file, std::int64_t from, std::int64_t to, Sink& sink);

// All `size` bytes at `offset` of `file`; a file that ends before them
// fails with reason::kEndedEarly.
Status readExactly(FileId file, std::int64_t offset, void* buffer, std::size_t size);

// Makes the table at `path` the bytes that `produce` writes, whole or not at
// all: they go to a new temporary file in the same folder, which is synced,
// closed and renamed over the table, and then the folder is synced. The
// caller holds the exclusive lock. `original`, when open, gives its
// permissions, owner and group to the new file and is closed before the
// rename (Windows will not replace a file that is open); without it the new
// file gets a new file's permissions. A failure of any step, `produce`'s
// among them, fails it; the temporary file is gone then too, unless the
// failure was the folder's sync after the rename, when the table already
// reads as its new contents.
Status replaceFile(const std::string& path, const SidePaths& side, File& original,
                   const std::function<Status(Sink&)>& produce);

}  // namespace store::io
