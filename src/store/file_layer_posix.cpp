// The POSIX file layer; file_layer_win32.cpp is its Windows counterpart.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "store/error.h"
#include "store/file_layer.h"

namespace store {

namespace {

int fdOf(FileId file) {
  return static_cast<int>(file);
}

// Records the system's reason for the failure `err` and returns false.
bool failWith(int err) {
  setLastError(std::generic_category().message(err));
  return false;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The reason an open failed: a missing folder is told apart from a missing
// file; a symbolic link refused by O_NOFOLLOW, and a folder, are no regular
// file.
void openFailed(const std::string& path, int err) {
  if (err == ENOENT && !isFolder(folderOf(path))) {
    setLastError(reason::kNoFolder);
  } else if (err == ELOOP || err == EISDIR) {
    setLastError(reason::kNotRegular);
  } else {
    failWith(err);
  }
}

int openRetrying(const std::string& path, int flags, mode_t perms) {
  int fd;
  do fd = ::open(path.c_str(), flags, perms);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The mask this process gives new files, read without changing it (umask()
// would set it for every thread while it is asked).
mode_t currentUmask() {
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status))
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

class SystemFiles final : public FileLayer {
 public:
  // O_NONBLOCK: opening a FIFO or a device never waits for a peer; on a
  // regular file the flag changes nothing.
  FileId open(const std::string& path, OpenMode mode, OpenError* error) override {
    int flags = O_CLOEXEC | O_NONBLOCK;
    mode_t perms = 0666;
    switch (mode) {
      case OpenMode::read:
        flags |= O_RDONLY;
        break;
      case OpenMode::readWrite:
        flags |= O_RDWR;
        break;
      case OpenMode::createNew:
        // O_EXCL follows no symbolic link and reuses no file; 0600 until
        // copyPermissions gives the finished file its final permissions.
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        perms = 0600;
        break;
      case OpenMode::lock:
        flags |= O_RDWR | O_CREAT | O_NOFOLLOW;
        break;
      case OpenMode::lockExisting:
      case OpenMode::readSide:
        flags |= O_RDONLY | O_NOFOLLOW;
        break;
      case OpenMode::readWriteSide:
        flags |= O_RDWR | O_NOFOLLOW;
        break;
    }
    int fd = openRetrying(path, flags, perms);
    // flock works on a read-only descriptor: a reader in a folder it may not
    // write still shares the lock with the writers.
    if (fd < 0 && mode == OpenMode::lock && (errno == EACCES || errno == EROFS))
      fd = openRetrying(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0);
    if (fd < 0) {
      const int err = errno;
      openFailed(path, err);
      if (error)
        *error = err == ENOENT ? OpenError::notFound : err == EEXIST ? OpenError::exists : OpenError::failed;
      return kNoFile;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      setLastError(reason::kNotRegular);
      ::close(fd);
      if (error) *error = OpenError::failed;
      return kNoFile;
    }
    if (error) *error = OpenError::none;
    return fd;
  }

  // Linux frees the descriptor even when close reports an error: no retry.
  bool close(FileId file) override { return ::close(fdOf(file)) == 0 || failWith(errno); }

  long long readAt(FileId file, std::int64_t offset, void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fdOf(file), static_cast<char*>(buffer) + done, size - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        failWith(errno);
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
        return failWith(errno);  // EFBIG, ENOSPC, EIO: the caller undoes what it can
      }
      if (n == 0) return failWith(ENOSPC);
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool size(FileId file, std::int64_t& out) override {
    struct stat st;
    if (::fstat(fdOf(file), &st) != 0) return failWith(errno);
    out = static_cast<std::int64_t>(st.st_size);
    return true;
  }

  bool truncate(FileId file, std::int64_t size) override {
    int r;
    do r = ::ftruncate(fdOf(file), static_cast<off_t>(size));
    while (r != 0 && errno == EINTR);
    return r == 0 || failWith(errno);
  }

  // A failed sync is final: the kernel may have dropped the pages, so a
  // retry that succeeds would prove nothing.
  bool sync(FileId file) override { return ::fsync(fdOf(file)) == 0 || failWith(errno); }
  // Leaves out the timestamps, whose commit would cost a commit of the file
  // system's journal on every record written in place.
  bool syncData(FileId file) override { return ::fdatasync(fdOf(file)) == 0 || failWith(errno); }

  bool syncDirectory(const std::string& dir) override {
    int fd;
    do fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return failWith(errno);
    bool ok = ::fsync(fd) == 0 || failWith(errno);
    if (::close(fd) != 0) ok = failWith(errno);
    return ok;
  }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 || failWith(errno);
  }

  bool remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT || failWith(errno);
  }

  bool listFolder(const std::string& dir, std::vector<std::string>& names) override {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return failWith(errno);
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    const int err = errno;
    ::closedir(d);
    return err == 0 || failWith(err);
  }

  bool copyPermissions(FileId from, FileId to) override {
    if (from == kNoFile) return ::fchmod(fdOf(to), 0666 & ~currentUmask()) == 0 || failWith(errno);
    struct stat st;
    if (::fstat(fdOf(from), &st) != 0) return failWith(errno);
    // Owner and group first: a change of owner clears the set-id bits. A
    // user may not give a file away (EPERM); the group alone then, which
    // any member of it may set, so a group-shared folder stays writable.
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      if (::fchown(fdOf(to), st.st_uid, st.st_gid) != 0) {
        if (errno != EPERM) return failWith(errno);
        if (::fchown(fdOf(to), static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM)
          return failWith(errno);
      }
    }
    return ::fchmod(fdOf(to), st.st_mode & 07777) == 0 || failWith(errno);
  }

  bool ownership(FileId file, FileOwnership& out) override {
    struct stat st;
    if (::fstat(fdOf(file), &st) != 0) return failWith(errno);
    out.user = st.st_uid;
    out.group = st.st_gid;
    out.mode = st.st_mode & 07777;
    out.links = st.st_nlink;
    return true;
  }

  // flock: the lock belongs to the open file description, so it is released
  // when this descriptor is closed and by nothing else (unlike POSIX record
  // locks, which any close of the same file in the process drops).
  LockResult tryLock(FileId file, LockKind kind) override {
    int r;
    do r = ::flock(fdOf(file), (kind == LockKind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0) return LockResult::locked;
    if (errno == EWOULDBLOCK) {
      setLastError(reason::kInUse);
      return LockResult::busy;
    }
    failWith(errno);
    return LockResult::failed;
  }
};

}  // namespace

FileLayer& systemFileLayer() {
  static SystemFiles files;
  return files;
}

}  // namespace store

#endif  // !_WIN32
