#include "store/table_io.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <utility>

#include "store/write_scope.h"

namespace store::io {

namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;  // reads and writes go in pieces of about this size

bool isSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::atomic<long long> lockWaitMs{5000};

// The locks held by this thread's write scopes, with how many scopes hold each.
std::map<std::string, int>& heldLocks() {
  thread_local std::map<std::string, int> held;
  return held;
}

// Twelve hex digits that no other writer is likely to choose; O_EXCL makes a
// clash a retry, never a shared file.
std::string uniqueTag() {
  thread_local std::mt19937_64 random([] {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ now;
  }());
  static const char* digits = "0123456789abcdef";
  std::uint64_t bits = random();
  std::string tag(12, '0');
  for (char& c : tag) {
    c = digits[bits & 15];
    bits >>= 4;
  }
  return tag;
}

constexpr int kTempAttempts = 16;                    // names tried before a rewrite gives up
constexpr std::chrono::microseconds kLockPoll{500};  // between two tries of a busy lock

// A lock this thread waited for in vain within the last second is tried once
// more, not waited for again: the several reads of one user action on a
// table another program keeps freeze the window for one wait, not for one
// wait each.
constexpr std::chrono::seconds kRecentlyBusy{1};
std::map<std::string, std::chrono::steady_clock::time_point>& gaveUp() {
  thread_local std::map<std::string, std::chrono::steady_clock::time_point> when;
  return when;
}

}  // namespace

SidePaths sidePaths(const std::string& tablePath) {
  std::size_t slash = std::string::npos;
  for (std::size_t i = tablePath.size(); i-- > 0;)
    if (isSeparator(tablePath[i])) {
      slash = i;
      break;
    }
  const std::string prefix = slash == std::string::npos ? std::string() : tablePath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? tablePath : tablePath.substr(slash + 1);
  SidePaths side;
  side.lock = prefix + "." + name + ".lock";
  side.journal = prefix + "." + name + ".journal";
  side.prefix = prefix;
  side.tempPrefix = "." + name + ".";
  side.tempSuffix = ".tmp";
  side.dir = slash == std::string::npos ? "."
             : slash == 0               ? tablePath.substr(0, 1)
                                        : tablePath.substr(0, slash);
  return side;
}

void clearLeftovers(const SidePaths& side) {
  const Result<std::vector<std::string>> names = fileLayer().listFolder(side.dir);
  if (!names) return;
  for (const std::string& name : *names) {
    if (name.compare(0, side.tempPrefix.size(), side.tempPrefix) != 0) continue;
    const std::string rest = name.substr(side.tempPrefix.size());
    const bool leftover = rest == "tmp" || (rest.size() > side.tempSuffix.size() &&
                                            rest.compare(rest.size() - side.tempSuffix.size(),
                                                         side.tempSuffix.size(), side.tempSuffix) == 0);
    if (leftover) static_cast<void>(fileLayer().remove(side.prefix + name));
  }
}

Status File::open(const std::string& path, OpenMode mode) {
  static_cast<void>(close());  // what this held before goes, as a destroyed File's does
  Result<FileId> opened = fileLayer().open(path, mode);
  if (!opened) return opened.status();
  id_ = *opened;
  return Status();
}

File::~File() {
  static_cast<void>(close());
}

File::File(File&& other) noexcept : id_(std::exchange(other.id_, kNoFile)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    static_cast<void>(close());
    id_ = std::exchange(other.id_, kNoFile);
  }
  return *this;
}

Status File::close() {
  if (id_ == kNoFile) return Status();
  return fileLayer().close(std::exchange(id_, kNoFile));
}

Status TableLock::acquire(const std::string& lockPath, LockKind kind) {
  if (heldLocks().count(lockPath)) {
    reentered_ = true;
    return Status();
  }
  const Status opened =
      file_.open(lockPath, kind == LockKind::kShared ? OpenMode::kLockExisting : OpenMode::kLock);
  if (!opened) return kind == LockKind::kShared && opened.code() == Code::kNotFound ? Status() : opened;
  // Polled often: a lock let go is taken at once by a blocked waiter, so a
  // poller that looks rarely would lose every gap to a busy writer.
  const auto start = std::chrono::steady_clock::now();
  const auto lastGaveUp = gaveUp().find(lockPath);
  const bool waitedInVain = lastGaveUp != gaveUp().end() && start - lastGaveUp->second < kRecentlyBusy;
  const auto deadline = waitedInVain ? start : start + lockWait();
  for (;;) {
    const Status locked = fileLayer().tryLock(file_.id(), kind);
    if (locked) {
      gaveUp().erase(lockPath);
      return locked;
    }
    const auto now = std::chrono::steady_clock::now();
    if (locked.code() != Code::kInUse || now >= deadline) {
      if (locked.code() == Code::kInUse) gaveUp()[lockPath] = now;
      static_cast<void>(file_.close());  // only read: its close loses nothing
      return locked;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLockPoll, deadline - now));
  }
}

void markHeld(const std::string& lockPath) {
  ++heldLocks()[lockPath];
}

void unmarkHeld(const std::string& lockPath) {
  auto it = heldLocks().find(lockPath);
  if (it != heldLocks().end() && --it->second == 0) heldLocks().erase(it);
}

RecordReader::RecordReader(FileId file, std::int64_t start, std::size_t width)
    : file_(file), fileOffset_(start), width_(width) {
  if (width_ == 0) {
    atEnd_ = true;  // a record of no bytes: nothing to read, and no endless loop
    return;
  }
  chunk_.resize(std::max<std::size_t>(1, kChunkBytes / width_) * width_);
}

const unsigned char* RecordReader::next() {
  if (at_ == have_) {
    if (atEnd_) return nullptr;
    const Result<std::size_t> got = fileLayer().readAt(file_, fileOffset_, chunk_.data(), chunk_.size());
    if (!got) {
      status_ = got.status();
      atEnd_ = true;
      return nullptr;
    }
    const std::size_t n = *got;
    if (n < chunk_.size()) atEnd_ = true;  // the file ends in this chunk
    have_ = n - n % width_;
    at_ = 0;
    fileOffset_ += static_cast<std::int64_t>(have_);
    if (have_ == 0) return nullptr;
  }
  const unsigned char* record = chunk_.data() + at_;
  position_ = fileOffset_ - static_cast<std::int64_t>(have_ - at_);
  at_ += width_;
  return record;
}

Sink::Sink(FileId file) : file_(file) {
  buffer_.reserve(kChunkBytes);
}

Status Sink::put(const void* bytes, std::size_t size) {
  if (!status_) return status_;
  const auto* p = static_cast<const unsigned char*>(bytes);
  if (buffer_.size() + size > kChunkBytes) {
    if (const Status flushed = flush(); !flushed) return flushed;
  }
  if (size >= kChunkBytes) {
    status_ = fileLayer().writeAt(file_, offset_, p, size);
    if (status_) offset_ += static_cast<std::int64_t>(size);
    return status_;
  }
  buffer_.insert(buffer_.end(), p, p + size);
  return status_;
}

Status Sink::flush() {
  if (!status_ || buffer_.empty()) return status_;
  status_ = fileLayer().writeAt(file_, offset_, buffer_.data(), buffer_.size());
  if (!status_) return status_;
  offset_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
  return status_;
}

Status copyRange(FileId file, std::int64_t from, std::int64_t to, Sink& sink) {
  std::vector<unsigned char> chunk(kChunkBytes);
  while (from < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(to - from, kChunkBytes));
    const Result<std::size_t> got = fileLayer().readAt(file, from, chunk.data(), want);
    if (!got) return got.status();
    // Short here means the file changed under the lock.
    if (*got != want) return Status::failure("the file ended early while it was copied");
    if (const Status put = sink.put(chunk.data(), want); !put) return put;
    from += static_cast<std::int64_t>(want);
  }
  return Status();
}

Status readExactly(FileId file, std::int64_t offset, void* buffer, std::size_t size) {
  const Result<std::size_t> got = fileLayer().readAt(file, offset, buffer, size);
  if (!got) return got.status();
  return *got == size ? Status() : Status::failure(reason::kEndedEarly);
}

Status replaceFile(const std::string& path, const SidePaths& side, File& original,
                   const std::function<Status(Sink&)>& produce) {
  FileLayer& fs = fileLayer();
  File temp;
  std::string tempPath;
  Status made = Status::failure("no name for a temporary file was free");
  for (int attempt = 0; attempt < kTempAttempts && !temp.isOpen(); ++attempt) {
    tempPath = side.prefix + side.tempPrefix + uniqueTag() + side.tempSuffix;
    made = temp.open(tempPath, OpenMode::kCreateNew);
    if (!made && made.code() != Code::kAlreadyThere) return made;
  }
  if (!temp.isOpen()) return made;
  // Clearing up after a failure keeps the failure's own reason.
  auto fail = [&](const Status& why) {
    static_cast<void>(temp.close());
    static_cast<void>(fs.remove(tempPath));
    return why;
  };
  Sink sink(temp.id());
  if (const Status produced = produce(sink); !produced) return fail(produced);
  if (const Status flushed = sink.flush(); !flushed) return fail(flushed);
  // Owner-only while being written; the table's own permissions once whole.
  if (const Status s = fs.copyPermissions(original.isOpen() ? original.id() : kNoFile, temp.id()); !s)
    return fail(s);
  if (const Status s = fs.sync(temp.id()); !s) return fail(s);
  if (const Status s = temp.close(); !s) return fail(s);
  static_cast<void>(original.close());  // only read: its close cannot lose anything
  if (const Status s = fs.rename(tempPath, path); !s) return fail(s);
  return fs.syncDirectory(side.dir);
}

}  // namespace store::io

namespace store {

std::chrono::milliseconds lockWait() {
  return std::chrono::milliseconds(io::lockWaitMs.load());
}

std::chrono::milliseconds setLockWait(std::chrono::milliseconds wait) {
  return std::chrono::milliseconds(io::lockWaitMs.exchange(wait.count()));
}

}  // namespace store
