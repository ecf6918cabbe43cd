#include "store/table_io.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <utility>

#include "store/error.h"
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
  std::vector<std::string> names;
  fileLayer().listFolder(side.dir, names);  // unlisted leftovers wait for a later write
  for (const std::string& name : names) {
    if (name.compare(0, side.tempPrefix.size(), side.tempPrefix) != 0) continue;
    const std::string rest = name.substr(side.tempPrefix.size());
    const bool leftover = rest == "tmp" || (rest.size() > side.tempSuffix.size() &&
                                            rest.compare(rest.size() - side.tempSuffix.size(),
                                                         side.tempSuffix.size(), side.tempSuffix) == 0);
    if (leftover) fileLayer().remove(side.prefix + name);
  }
}

File::File(const std::string& path, OpenMode mode, OpenError* error)
    : id_(fileLayer().open(path, mode, error)) {}

File::~File() {
  close();
}

File::File(File&& other) noexcept : id_(std::exchange(other.id_, kNoFile)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    id_ = std::exchange(other.id_, kNoFile);
  }
  return *this;
}

bool File::close() {
  if (id_ == kNoFile) return true;
  return fileLayer().close(std::exchange(id_, kNoFile));
}

bool TableLock::acquire(const std::string& lockPath, LockKind kind) {
  if (heldLocks().count(lockPath)) {
    reentered_ = true;
    return true;
  }
  OpenError error = OpenError::none;
  file_ = File(lockPath, kind == LockKind::shared ? OpenMode::lockExisting : OpenMode::lock, &error);
  if (!file_.isOpen()) return kind == LockKind::shared && error == OpenError::notFound;
  // Polled often: a lock let go is taken at once by a blocked waiter, so a
  // poller that looks rarely would lose every gap to a busy writer.
  const auto start = std::chrono::steady_clock::now();
  const auto lastGaveUp = gaveUp().find(lockPath);
  const bool waitedInVain = lastGaveUp != gaveUp().end() && start - lastGaveUp->second < kRecentlyBusy;
  const auto deadline = waitedInVain ? start : start + lockWait();
  for (;;) {
    const LockResult r = fileLayer().tryLock(file_.id(), kind);
    if (r == LockResult::locked) {
      gaveUp().erase(lockPath);
      return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (r == LockResult::failed) break;
    if (now >= deadline) {
      gaveUp()[lockPath] = now;
      break;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kLockPoll, deadline - now));
  }
  const std::string why = lastError();  // the close must not replace it
  file_.close();
  setLastError(why);
  return false;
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
    const long long got = fileLayer().readAt(file_, fileOffset_, chunk_.data(), chunk_.size());
    if (got < 0) {
      failed_ = true;
      atEnd_ = true;
      return nullptr;
    }
    const std::size_t n = static_cast<std::size_t>(got);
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

bool Sink::put(const void* bytes, std::size_t size) {
  if (failed_) return false;
  const auto* p = static_cast<const unsigned char*>(bytes);
  if (buffer_.size() + size > kChunkBytes && !flush()) return false;
  if (size >= kChunkBytes) {
    if (!fileLayer().writeAt(file_, offset_, p, size)) return !(failed_ = true);
    offset_ += static_cast<std::int64_t>(size);
    return true;
  }
  buffer_.insert(buffer_.end(), p, p + size);
  return true;
}

bool Sink::flush() {
  if (failed_) return false;
  if (buffer_.empty()) return true;
  if (!fileLayer().writeAt(file_, offset_, buffer_.data(), buffer_.size())) return !(failed_ = true);
  offset_ += static_cast<std::int64_t>(buffer_.size());
  buffer_.clear();
  return true;
}

bool copyRange(FileId file, std::int64_t from, std::int64_t to, Sink& sink) {
  std::vector<unsigned char> chunk(kChunkBytes);
  while (from < to) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(to - from, kChunkBytes));
    const long long got = fileLayer().readAt(file, from, chunk.data(), want);
    // Short here means the file changed under the lock or failed to read.
    if (got != static_cast<long long>(want)) {
      if (got >= 0) setLastError("the file ended early while it was copied");
      return false;
    }
    if (!sink.put(chunk.data(), want)) return false;
    from += static_cast<std::int64_t>(want);
  }
  return true;
}

bool replaceFile(const std::string& path, const SidePaths& side, File& original,
                 const std::function<bool(Sink&)>& produce) {
  FileLayer& fs = fileLayer();
  File temp;
  std::string tempPath;
  for (int attempt = 0; attempt < kTempAttempts && !temp.isOpen(); ++attempt) {
    tempPath = side.prefix + side.tempPrefix + uniqueTag() + side.tempSuffix;
    OpenError error = OpenError::none;
    temp = File(tempPath, OpenMode::createNew, &error);
    if (!temp.isOpen() && error != OpenError::exists) return false;
  }
  if (!temp.isOpen()) return false;
  auto fail = [&] {
    const std::string why = lastError();  // clearing up must not replace it
    temp.close();
    fs.remove(tempPath);
    setLastError(why);
    return false;
  };
  Sink sink(temp.id());
  if (!produce(sink) || !sink.flush()) return fail();
  // Owner-only while being written; the table's own permissions once whole.
  if (!fs.copyPermissions(original.isOpen() ? original.id() : kNoFile, temp.id())) return fail();
  if (!fs.sync(temp.id())) return fail();
  if (!temp.close()) return fail();
  original.close();  // only read: its close cannot lose anything
  if (!fs.rename(tempPath, path)) return fail();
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
