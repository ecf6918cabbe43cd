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

#include "store/file_layer.h"

namespace store {

namespace {

int fdOf(FileId file) {
  return static_cast<int>(file);
}

// The system's reason for the failure `err`.
Status failWith(int err) {
  return Status::failure(std::generic_category().message(err));
}

// Done when a call returned 0, else the system's reason.
Status checked(int result) {
  return result == 0 ? Status() : failWith(errno);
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

// Why an open failed: a missing folder is told apart from a missing file;
// a symbolic link refused by O_NOFOLLOW, and a folder, are no regular file.
Status openFailed(const std::string& path, int err) {
  if (err == ENOENT)
    return Status::failure(
        isFolder(folderOf(path)) ? std::generic_category().message(err) : reason::kNoFolder, Code::kNotFound);
  if (err == ELOOP || err == EISDIR) return Status::failure(reason::kNotRegular, Code::kNotRegular);
  if (err == EEXIST) return Status::failure(std::generic_category().message(err), Code::kAlreadyThere);
  return failWith(err);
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

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class SystemFiles final : public FileLayer {
 public:
  // O_NONBLOCK: opening a FIFO or a device never waits for a peer; on a
  // regular file the flag changes nothing.
  Result<FileId> open(const std::string& path, OpenMode mode) override {
    int flags = O_CLOEXEC | O_NONBLOCK;
    mode_t perms = 0666;
    switch (mode) {
      case OpenMode::kRead:
        flags |= O_RDONLY;
        break;
      case OpenMode::kReadWrite:
        flags |= O_RDWR;
        break;
      case OpenMode::kCreateNew:
        // O_EXCL follows no symbolic link and reuses no file; 0600 until
        // copyPermissions gives the finished file its final permissions.
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        perms = 0600;
        break;
      case OpenMode::kLock:
        flags |= O_RDWR | O_CREAT | O_NOFOLLOW;
        break;
      case OpenMode::kLockExisting:
      case OpenMode::kReadSide:
        flags |= O_RDONLY | O_NOFOLLOW;
        break;
      case OpenMode::kReadWriteSide:
        flags |= O_RDWR | O_NOFOLLOW;
        break;
    }
    int fd = openRetrying(path, flags, perms);
    // flock works on a read-only descriptor: a reader in a folder it may not
    // write still shares the lock with the writers.
    if (fd < 0 && mode == OpenMode::kLock && (errno == EACCES || errno == EROFS))
      fd = openRetrying(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0);
    if (fd < 0) return openFailed(path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return Status::failure(reason::kNotRegular, Code::kNotRegular);
    }
    return FileId{fd};
  }

  // Linux frees the descriptor even when close reports an error: no retry.
  Status close(FileId file) override { return checked(::close(fdOf(file))); }

  Result<std::size_t> readAt(FileId file, std::int64_t offset, void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fdOf(file), static_cast<char*>(buffer) + done, size - done,
                                static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
      if (n < 0) {
        if (errno == EINTR) continue;
        return failWith(errno);
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  Status writeAt(FileId file, std::int64_t offset, const void* buffer, std::size_t size) override {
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
    return Status();
  }

  Result<std::int64_t> size(FileId file) override {
    struct stat st;
    if (::fstat(fdOf(file), &st) != 0) return failWith(errno);
    return static_cast<std::int64_t>(st.st_size);
  }

  Status truncate(FileId file, std::int64_t size) override {
    int r;
    do r = ::ftruncate(fdOf(file), static_cast<off_t>(size));
    while (r != 0 && errno == EINTR);
    return checked(r);
  }

  // A failed sync is final: the kernel may have dropped the pages, so a
  // retry that succeeds would prove nothing.
  Status sync(FileId file) override { return checked(::fsync(fdOf(file))); }
  // Leaves out the timestamps, whose commit would cost a commit of the file
  // system's journal on every record written in place.
  Status syncData(FileId file) override { return checked(::fdatasync(fdOf(file))); }

  Status syncDirectory(const std::string& dir) override {
    int fd;
    do fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return failWith(errno);
    Status synced = checked(::fsync(fd));
    const Status closed = checked(::close(fd));
    if (synced && !closed) synced = closed;
    return synced;
  }

  Status rename(const std::string& from, const std::string& to) override {
    return checked(::rename(from.c_str(), to.c_str()));
  }

  Status remove(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? Status() : failWith(errno);
  }

  Result<std::vector<std::string>> listFolder(const std::string& dir) override {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return failWith(errno);
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0) return failWith(err);
    return names;
  }

  Status copyPermissions(FileId from, FileId to) override {
    if (from == kNoFile) return checked(::fchmod(fdOf(to), 0666 & ~currentUmask()));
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
    return checked(::fchmod(fdOf(to), st.st_mode & 07777));
  }

  Result<FileOwnership> ownership(FileId file) override {
    struct stat st;
    if (::fstat(fdOf(file), &st) != 0) return failWith(errno);
    FileOwnership out;
    out.user = st.st_uid;
    out.group = st.st_gid;
    out.mode = st.st_mode & 07777;
    out.links = st.st_nlink;
    return out;
  }

  Result<FileStamp> stamp(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return FileStamp{};
      return failWith(errno);
    }
    FileStamp out;
    out.present = true;
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.size = static_cast<std::int64_t>(st.st_size);
    out.modified = nanoseconds(st.st_mtim);
    out.changed = nanoseconds(st.st_ctim);
    return out;
  }

  // flock: the lock belongs to the open file description, so it is released
  // when this descriptor is closed and by nothing else (unlike POSIX record
  // locks, which any close of the same file in the process drops).
  Status tryLock(FileId file, LockKind kind) override {
    int r;
    do r = ::flock(fdOf(file), (kind == LockKind::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0) return Status();
    if (errno == EWOULDBLOCK) return Status::failure(reason::kInUse, Code::kInUse);
    return failWith(errno);
  }
};

}  // namespace

FileLayer& systemFileLayer() {
  static SystemFiles files;
  return files;
}

}  // namespace store

#endif  // !_WIN32
