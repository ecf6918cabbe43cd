#include "store/file_layer.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>

namespace store {

namespace {

#ifdef _WIN32

// Paths are the program's single-byte text; the system's wide calls take them
// in the ANSI code page, which is what the original's narrow calls did.
std::wstring widen(const std::string& path) {
  if (path.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &out[0], n);
  return out;
}

HANDLE handleOf(FileId file) {
  return reinterpret_cast<HANDLE>(file);
}

class SystemFiles final : public FileLayer {
 public:
  FileId open(const std::string& path, OpenMode mode, OpenError* error) override {
    DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
    switch (mode) {
      case OpenMode::read:
        break;
      case OpenMode::readWrite:
        access |= GENERIC_WRITE;
        break;
      case OpenMode::create:
        access |= GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
      case OpenMode::lock:
        access |= GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    }
    // Shared for delete too, so a reader never stops a writer's rename.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h =
        CreateFileW(widen(path).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && mode == OpenMode::lock) {
      h = CreateFileW(widen(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (error)
        *error = (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) ? OpenError::notFound
                                                                          : OpenError::failed;
      return kNoFile;
    }
    if (error) *error = OpenError::none;
    return reinterpret_cast<FileId>(h);
  }

  bool close(FileId file) override { return CloseHandle(handleOf(file)) != 0; }

  long long readAt(FileId file, std::int64_t offset, void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED ov = {};
      const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
      ov.Offset = static_cast<DWORD>(at);
      ov.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handleOf(file), static_cast<char*>(buffer) + done, want, &got, &ov)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return -1;
      }
      if (got == 0) break;
      done += got;
    }
    return static_cast<long long>(done);
  }

  bool writeAt(FileId file, std::int64_t offset, const void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED ov = {};
      const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
      ov.Offset = static_cast<DWORD>(at);
      ov.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(handleOf(file), static_cast<const char*>(buffer) + done, want, &put, &ov) || put == 0)
        return false;
      done += put;
    }
    return true;
  }

  bool size(FileId file, std::int64_t& out) override {
    LARGE_INTEGER n;
    if (!GetFileSizeEx(handleOf(file), &n)) return false;
    out = n.QuadPart;
    return true;
  }

  bool truncate(FileId file, std::int64_t size) override {
    FILE_END_OF_FILE_INFO info;
    info.EndOfFile.QuadPart = size;
    return SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &info, sizeof info) != 0;
  }

  bool sync(FileId file) override { return FlushFileBuffers(handleOf(file)) != 0; }

  // MOVEFILE_WRITE_THROUGH makes the rename itself durable before it returns.
  bool syncDirectory(const std::string&) override { return true; }

  bool rename(const std::string& from, const std::string& to) override {
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool remove(const std::string& path) override {
    if (DeleteFileW(widen(path).c_str())) return true;
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
  }

  // A new file is created with the folder's default security; nothing to copy.
  bool copyPermissions(FileId, FileId) override { return true; }

  bool lock(FileId file, LockKind kind) override {
    OVERLAPPED ov = {};
    const DWORD flags = kind == LockKind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    return LockFileEx(handleOf(file), flags, 0, MAXDWORD, MAXDWORD, &ov) != 0;
  }
};

#else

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

#endif

FileLayer* current = nullptr;

}  // namespace

FileLayer& systemFileLayer() {
  static SystemFiles files;
  return files;
}

FileLayer& fileLayer() {
  return current ? *current : systemFileLayer();
}

ScopedFileLayer::ScopedFileLayer(FileLayer& layer) : previous_(current) {
  current = &layer;
}

ScopedFileLayer::~ScopedFileLayer() {
  current = previous_;
}

}  // namespace store
