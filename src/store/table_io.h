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
// replaced, so it can carry the lock; ".name.tmp", the rewrite in progress;
// ".name.journal", the in-place writes not yet synced into the table.
struct SidePaths {
  std::string lock;
  std::string temp;
  std::string journal;
  std::string dir;  // the table's folder, for its sync after a rename
};
SidePaths sidePaths(const std::string& tablePath);

class File {
 public:
  File() = default;
  File(const std::string& path, OpenMode mode, OpenError* error = nullptr);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool isOpen() const { return id_ != kNoFile; }
  FileId id() const { return id_; }
  // The system's verdict on the close; true when nothing was open.
  bool close();

 private:
  FileId id_ = kNoFile;
};

// The table's lock file held locked for this object's lifetime.
class TableLock {
 public:
  // Writers: false when the lock file cannot be opened or locked.
  bool acquire(const std::string& lockPath, LockKind kind);

 private:
  File file_;
};

// Whole records of `width` bytes from `start`, read in large chunks. Bytes
// after the last whole record are no record.
class RecordReader {
 public:
  RecordReader(FileId file, std::int64_t start, std::size_t width);
  // The next record, or nullptr at the end of the records or on a read error.
  const unsigned char* next();
  // Where the record last returned begins.
  std::int64_t position() const { return position_; }
  bool failed() const { return failed_; }

 private:
  FileId file_;
  std::int64_t fileOffset_;  // where the next chunk is read
  std::size_t width_;
  std::vector<unsigned char> chunk_;
  std::size_t have_ = 0;  // whole records' bytes in chunk_
  std::size_t at_ = 0;    // next record in chunk_
  bool atEnd_ = false;
  bool failed_ = false;
  std::int64_t position_ = -1;
};

// Sequential writes into a new file through one buffer.
class Sink {
 public:
  explicit Sink(FileId file);
  bool put(const void* bytes, std::size_t size);
  bool flush();

 private:
  FileId file_;
  std::int64_t offset_ = 0;
  std::vector<unsigned char> buffer_;
  bool failed_ = false;
};

// Bytes [from, to) of `file` into `sink`.
bool copyRange(FileId file, std::int64_t from, std::int64_t to, Sink& sink);

// Makes the table at `path` the bytes that `produce` writes, whole or not at
// all: they go to the temporary file in the same folder, which is synced,
// closed and renamed over the table, and then the folder is synced. The
// caller holds the exclusive lock. `original`, when open, gives its
// permissions to the new file and is closed before the rename (Windows will
// not replace a file that is open). False on any failure; the temporary file
// is gone then too, unless the failure was the folder's sync after the rename,
// when the table already reads as its new contents.
bool replaceFile(const std::string& path, const SidePaths& side, File& original,
                 const std::function<bool(Sink&)>& produce);

}  // namespace store::io
