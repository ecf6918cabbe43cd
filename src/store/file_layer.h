#pragma once
// The store's only door to the operating system. Table operations go through
// fileLayer(); tests put a wrapper in its place (ScopedFileLayer) that fails
// or stops the k-th call, or keeps files in memory and drops what was not
// synced, the way embedded databases test crash recovery.

#include <cstddef>
#include <cstdint>
#include <string>

namespace store {

using FileId = std::intptr_t;
constexpr FileId kNoFile = -1;

enum class OpenMode {
  read,       // existing file, read only
  readWrite,  // existing file, read and write; never creates
  create,     // create or empty a file for writing and reading
  lock,       // the store's lock file: create it if missing; read only if it cannot be created
  createNew,  // a file that must not be there yet, not even as a link; read and write
  // A file the store keeps beside a table: an existing regular file, never
  // opened through a link; read only, or read and write.
  readSide,
  readWriteSide,
};

enum class OpenError { none, notFound, failed };

enum class LockKind { shared, exclusive };

class FileLayer {
 public:
  virtual ~FileLayer() = default;
  // kNoFile on failure; `error` says whether the file simply was not there.
  virtual FileId open(const std::string& path, OpenMode mode, OpenError* error = nullptr) = 0;
  // False when the system reports an error; the id is gone either way.
  virtual bool close(FileId file) = 0;
  // Bytes read into `buffer` from `offset`, fewer only at the end of the
  // file; -1 on an error.
  virtual long long readAt(FileId file, std::int64_t offset, void* buffer, std::size_t size) = 0;
  // All `size` bytes at `offset`, or false.
  virtual bool writeAt(FileId file, std::int64_t offset, const void* buffer, std::size_t size) = 0;
  virtual bool size(FileId file, std::int64_t& size) = 0;
  virtual bool truncate(FileId file, std::int64_t size) = 0;
  // Data and size on stable storage.
  virtual bool sync(FileId file) = 0;
  // The folder's entries (a rename, a new file) on stable storage.
  virtual bool syncDirectory(const std::string& dir) = 0;
  // Replaces `to` atomically.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // True when the file is gone, also when it was not there.
  virtual bool remove(const std::string& path) = 0;
  // Gives `to` the permission bits of `from`, so a rewrite keeps them.
  virtual bool copyPermissions(FileId from, FileId to) = 0;
  // Waits for the lock; it lasts until the file is closed.
  virtual bool lock(FileId file, LockKind kind) = 0;
};

// The real file access of the platform (POSIX, or Win32 under _WIN32).
FileLayer& systemFileLayer();

// The layer in force: the system's unless a test has put another in place.
FileLayer& fileLayer();

// Puts `layer` in force for its lifetime; restores the previous one after.
class ScopedFileLayer {
 public:
  explicit ScopedFileLayer(FileLayer& layer);
  ~ScopedFileLayer();
  ScopedFileLayer(const ScopedFileLayer&) = delete;
  ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;

 private:
  FileLayer* previous_;
};

}  // namespace store
