// The POSIX file layer; file_layer_win32.cpp is its Windows counterpart.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/file_layer.h"

namespace store {

namespace {

int fdOf(FileId file) {
  return static_cast<int>(file);
}

class SystemFiles final : public FileLayer {
 public:
  FileId open(const std::string& path, OpenMode mode, OpenError* error) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::read:
        flags |= O_RDONLY;
        break;
      case OpenMode::readWrite:
        flags |= O_RDWR;
        break;
      case OpenMode::create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
      case OpenMode::lock:
        flags |= O_RDWR | O_CREAT;
        break;
      case OpenMode::createNew:
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        break;
      // Not blocking: a FIFO put in the file's place must not stop the open.
      case OpenMode::readSide:
        flags |= O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
        break;
      case OpenMode::readWriteSide:
        flags |= O_RDWR | O_NOFOLLOW | O_NONBLOCK;
        break;
    }
    int fd;
    do fd = ::open(path.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    // flock works on a read-only descriptor: a reader in a folder it may not
    // write still shares the lock with the writers.
    if (fd < 0 && mode == OpenMode::lock && (errno == EACCES || errno == EROFS)) {
      do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      while (fd < 0 && errno == EINTR);
    }
    if (fd >= 0 && (mode == OpenMode::readSide || mode == OpenMode::readWriteSide)) {
      struct stat st;
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fd = -1;
        errno = EINVAL;
      }
    }
    if (fd < 0) {
      if (error) *error = (errno == ENOENT) ? OpenError::notFound : OpenError::failed;
      return kNoFile;
    }
    if (error) *error = OpenError::none;
    return fd;
  }

  // Linux frees the descriptor even when close reports an error: no retry.
  bool close(FileId file) override { return ::close(fdOf(file)) == 0; }

  long long readAt(FileId file, std::int64_t offset, void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fdOf(file), static_cast<char*>(buffer) + done, size - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
  }

  bool writeAt(FileId file, std::int64_t offset, const void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fdOf(file), static_cast<const char*>(buffer) + done, size - done,
                                 static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;  // EFBIG, ENOSPC, EIO: the caller undoes what it can
      }
      if (n == 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool size(FileId file, std::int64_t& out) override {
    struct stat st;
    if (::fstat(fdOf(file), &st) != 0) return false;
    out = static_cast<std::int64_t>(st.st_size);
    return true;
  }

  bool truncate(FileId file, std::int64_t size) override {
    int r;
    do r = ::ftruncate(fdOf(file), static_cast<off_t>(size));
    while (r != 0 && errno == EINTR);
    return r == 0;
  }

  // A failed fsync is final: the kernel may have dropped the pages, so a
  // retry that succeeds would prove nothing.
  bool sync(FileId file) override { return ::fsync(fdOf(file)) == 0; }

  bool syncDirectory(const std::string& dir) override {
    int fd;
    do fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
  }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

  bool copyPermissions(FileId from, FileId to) override {
    struct stat st;
    if (::fstat(fdOf(from), &st) != 0) return false;
    return ::fchmod(fdOf(to), st.st_mode & 07777) == 0;
  }

  // flock: the lock belongs to the open file description, so it is released
  // when this descriptor is closed and by nothing else (unlike POSIX record
  // locks, which any close of the same file in the process drops).
  bool lock(FileId file, LockKind kind) override {
    int r;
    do r = ::flock(fdOf(file), kind == LockKind::exclusive ? LOCK_EX : LOCK_SH);
    while (r != 0 && errno == EINTR);
    return r == 0;
  }
};

}  // namespace

FileLayer& systemFileLayer() {
  static SystemFiles files;
  return files;
}

}  // namespace store

#endif  // !_WIN32
