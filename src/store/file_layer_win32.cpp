// The Win32 file layer. Built only for Windows; the POSIX layer is in
// file_layer_posix.cpp.
#ifdef _WIN32

#include "store/file_layer.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <system_error>

namespace store {

namespace {

// Paths are the program's single-byte text; the system's wide calls take them
// in the ANSI code page, as the narrow calls would.
std::wstring widen(const std::string& path) {
  if (path.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &out[0], n);
  return out;
}

std::string narrow(const wchar_t* name) {
  const int n = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<std::size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_ACP, 0, name, -1, &out[0], n, nullptr, nullptr);
  return out;
}

// The system's reason for the error `e`, by default the last failed call's.
Status failed(DWORD e = GetLastError()) {
  return Status::failure(std::system_category().message(static_cast<int>(e)));
}

// Done when a call succeeded, else the system's reason.
Status checked(BOOL ok) {
  return ok ? Status() : failed();
}

HANDLE handleOf(FileId file) {
  return reinterpret_cast<HANDLE>(file);
}

// The modes that, as on POSIX, refuse a symbolic link (a reparse point) in
// the file's place rather than follow it: the files the store keeps beside a
// table, and its new files.
bool refusesLinks(OpenMode mode) {
  return mode == OpenMode::kLock || mode == OpenMode::kLockExisting || mode == OpenMode::kReadSide ||
         mode == OpenMode::kReadWriteSide || mode == OpenMode::kCreateNew;
}

// Opening a folder without backup semantics is refused as access denied:
// told apart here, it is no regular file.
bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A regular file on a disk: no device, pipe or console, and no link that
// an open of the link itself (FILE_FLAG_OPEN_REPARSE_POINT) has reached.
bool isRegular(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

class SystemFiles final : public FileLayer {
 public:
  Result<FileId> open(const std::string& path, OpenMode mode) override {
    DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
    switch (mode) {
      case OpenMode::kRead:
      case OpenMode::kLockExisting:
      case OpenMode::kReadSide:
        break;
      case OpenMode::kReadWrite:
      case OpenMode::kReadWriteSide:
        access |= GENERIC_WRITE;
        break;
      case OpenMode::kCreateNew:
        access |= GENERIC_WRITE;
        disposition = CREATE_NEW;
        break;
      case OpenMode::kLock:
        access |= GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    }
    // Shared for delete too, so a reader never stops a writer's rename.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (refusesLinks(mode) ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const std::wstring wide = widen(path);
    HANDLE h = CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
    // A lock file this user may not write is still shared with the writers.
    if (h == INVALID_HANDLE_VALUE && mode == OpenMode::kLock)
      h = CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (e == ERROR_PATH_NOT_FOUND) return Status::failure(reason::kNoFolder, Code::kNotFound);
      if (e == ERROR_ACCESS_DENIED && isFolder(wide))
        return Status::failure(reason::kNotRegular, Code::kNotRegular);
      const Status why = failed(e);
      if (e == ERROR_FILE_NOT_FOUND) return Status::failure(why.reason(), Code::kNotFound);
      if (e == ERROR_FILE_EXISTS) return Status::failure(why.reason(), Code::kAlreadyThere);
      return why;
    }
    if (!isRegular(h)) {
      CloseHandle(h);
      return Status::failure(reason::kNotRegular, Code::kNotRegular);
    }
    return reinterpret_cast<FileId>(h);
  }

  Status close(FileId file) override { return checked(CloseHandle(handleOf(file))); }

  Result<std::size_t> readAt(FileId file, std::int64_t offset, void* buffer, std::size_t size) override {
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
        return failed();
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  Status writeAt(FileId file, std::int64_t offset, const void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      OVERLAPPED ov = {};
      const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
      ov.Offset = static_cast<DWORD>(at);
      ov.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(handleOf(file), static_cast<const char*>(buffer) + done, want, &put, &ov) || put == 0)
        return failed();
      done += put;
    }
    return Status();
  }

  Result<std::int64_t> size(FileId file) override {
    LARGE_INTEGER n;
    if (!GetFileSizeEx(handleOf(file), &n)) return failed();
    return static_cast<std::int64_t>(n.QuadPart);
  }

  Status truncate(FileId file, std::int64_t size) override {
    FILE_END_OF_FILE_INFO info;
    info.EndOfFile.QuadPart = size;
    return checked(SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &info, sizeof info));
  }

  Status sync(FileId file) override { return checked(FlushFileBuffers(handleOf(file))); }

  // MOVEFILE_WRITE_THROUGH makes the rename itself durable before it returns.
  Status syncDirectory(const std::string&) override { return Status(); }

  Status rename(const std::string& from, const std::string& to) override {
    return checked(MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  }

  Status remove(const std::string& path) override {
    if (DeleteFileW(widen(path).c_str())) return Status();
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? Status() : failed(e);
  }

  Result<std::vector<std::string>> listFolder(const std::string& dir) override {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(widen(dir + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return failed();
    std::vector<std::string> names;
    do {
      const std::string name = narrow(found.cFileName);
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(h, &found));
    const Status listed = GetLastError() == ERROR_NO_MORE_FILES ? Status() : failed();
    FindClose(h);
    if (!listed) return listed;
    return names;
  }

  // A new file is created with the folder's default security; nothing to copy.
  Status copyPermissions(FileId, FileId) override { return Status(); }

  // Windows keeps no owner the store could compare: every file counts as
  // its table's, read and write for all; only its links are told.
  Result<FileOwnership> ownership(FileId file) override {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handleOf(file), &info)) return failed();
    FileOwnership out;
    out.mode = 0666;
    out.links = info.nNumberOfLinks;
    return out;
  }

  // Opened for its attributes only, shared for everything, so the look
  // stops no writer's write, rename or delete.
  Result<FileStamp> stamp(const std::string& path) override {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return FileStamp{};
      return failed(e);
    }
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    const bool read = GetFileInformationByHandle(h, &info) &&
                      GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
    const Status why = read ? Status() : failed();
    CloseHandle(h);
    if (!why) return why;
    FileStamp out;
    out.present = true;
    out.device = info.dwVolumeSerialNumber;
    out.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    out.size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    out.modified = basic.LastWriteTime.QuadPart;
    out.changed = basic.ChangeTime.QuadPart;
    return out;
  }

  Status tryLock(FileId file, LockKind kind) override {
    OVERLAPPED ov = {};
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(handleOf(file), flags, 0, MAXDWORD, MAXDWORD, &ov)) return Status();
    if (GetLastError() == ERROR_LOCK_VIOLATION) return Status::failure(reason::kInUse, Code::kInUse);
    return failed();
  }
};

}  // namespace

FileLayer& systemFileLayer() {
  static SystemFiles files;
  return files;
}

}  // namespace store

#endif  // _WIN32
