#pragma once
// The store's only door to the operating system. Table operations go through
// fileLayer(); tests put a wrapper in its place (ScopedFileLayer) that fails
// or stops the k-th call, or keeps files in memory and drops what was not
// synced, the way embedded databases test crash recovery.
//
// A call that fails says why in the Status it returns: the system's reason,
// or the store's own for what it refuses (store::reason).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/status.h"

namespace store {

using FileId = std::intptr_t;
constexpr FileId kNoFile = -1;

// Every mode opens regular files only, without blocking: a FIFO, a device or
// a folder in the table's place is refused (notRegular, "not a regular
// file").
enum class OpenMode {
  kRead,           // existing file, kRead only
  kReadWrite,      // existing file, kRead and write; never creates
  kCreateNew,      // a new file that must not exist yet, kRead and write, owner-only until finished;
                   // a name planted there (a file, a symbolic link) fails the open with alreadyThere
  kLock,           // the store's kLock file: created if missing, kRead only if it cannot be created;
                   // a symbolic link in its place is refused
  kLockExisting,   // the kLock file if it is there, kRead only; a symbolic link is refused
  kReadSide,       // an existing file the store keeps beside a table (its journal), kRead only;
                   // a symbolic link in its place is refused
  kReadWriteSide,  // the same, kRead and write
};

enum class LockKind { kShared, kExclusive };

// What a look at a name tells without opening the file: enough to see that
// another file has the name, or that the file was written or its entry
// changed since an earlier look. Times are in the system's own unit and
// epoch, to be compared only.
struct FileStamp {
  bool present = false;      // false: nothing has the name, or its folder is not there
  std::uint64_t device = 0;  // the file system (Windows: the volume's serial number)
  std::uint64_t inode = 0;   // the file on it (Windows: its file index)
  std::int64_t size = 0;
  std::int64_t modified = 0;  // the last write (ns on POSIX, 100 ns on Windows)
  std::int64_t changed = 0;   // the last change of data or entry, which no program can set back (ctime)

  bool operator==(const FileStamp& other) const {
    return present == other.present && device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// Who may write a file, and how many names it has: what the store asks of a
// journal before it trusts it.
struct FileOwnership {
  std::uint32_t user = 0;  // 0: root, or a system without owners
  std::uint32_t group = 0;
  std::uint32_t mode = 0;   // permission bits (0644...)
  std::uint64_t links = 1;  // hard links to the file
};

class FileLayer {
 public:
  virtual ~FileLayer() = default;
  // The open file; notFound when there is none (or no folder for it),
  // alreadyThere when createNew finds the name taken, notRegular when it
  // is no regular file or a link the mode refuses.
  virtual Result<FileId> open(const std::string& path, OpenMode mode) = 0;
  // A failure when the system reports an error; the id is gone either way.
  virtual Status close(FileId file) = 0;
  // Bytes read into `buffer` from `offset`, fewer only at the end of the
  // file.
  virtual Result<std::size_t> readAt(FileId file, std::int64_t offset, void* buffer, std::size_t size) = 0;
  // All `size` bytes at `offset`.
  virtual Status writeAt(FileId file, std::int64_t offset, const void* buffer, std::size_t size) = 0;
  virtual Result<std::int64_t> size(FileId file) = 0;
  virtual Status truncate(FileId file, std::int64_t size) = 0;
  // Data, size, mode and owner on stable storage.
  virtual Status sync(FileId file) = 0;
  // Data and size only, for bytes written into a file that is already
  // durable with its name and permissions: no timestamps. A layer without
  // the difference syncs everything.
  virtual Status syncData(FileId file) { return sync(file); }
  // The folder's entries (a rename, a new file) on stable storage.
  virtual Status syncDirectory(const std::string& dir) = 0;
  // Replaces `to` atomically.
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  // Done when the file is gone, also when it was not there.
  virtual Status remove(const std::string& path) = 0;
  // The names in folder `dir` (no "." or ".."), in no particular order.
  virtual Result<std::vector<std::string>> listFolder(const std::string& dir) = 0;
  // Gives the finished file `to` the permission bits, owner and group of
  // `from` (the owner and group where the system permits), or, when `from`
  // is kNoFile, the permissions a new file of this user gets.
  virtual Status copyPermissions(FileId from, FileId to) = 0;
  virtual Result<FileOwnership> ownership(FileId file) = 0;
  // The stamp of what is at `path`, through a symbolic link as an open
  // for reading goes; a name nothing has is a stamp too (not present).
  virtual Result<FileStamp> stamp(const std::string& path) = 0;
  // Takes the lock without waiting: inUse when another holder has it. The
  // lock lasts until the file is closed.
  virtual Status tryLock(FileId file, LockKind kind) = 0;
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
