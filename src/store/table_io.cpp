#include "store/table_io.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
  side.temp = prefix + "." + name + ".tmp";
  side.journal = prefix + "." + name + ".journal";
  side.dir = slash == std::string::npos ? "."
             : slash == 0               ? tablePath.substr(0, 1)
                                        : tablePath.substr(0, slash);
  return side;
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
  // Readers never make the lock file: a table nobody has written yet needs
  // no lock, so merely looking at a folder leaves it as it was.
  file_ = File(lockPath, kind == LockKind::shared ? OpenMode::read : OpenMode::lock);
  if (!file_.isOpen()) return false;
  if (fileLayer().lock(file_.id(), kind)) return true;
  file_.close();
  return false;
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
    if (got != static_cast<long long>(want)) return false;
    if (!sink.put(chunk.data(), want)) return false;
    from += static_cast<std::int64_t>(want);
  }
  return true;
}

bool replaceFile(const std::string& path, const SidePaths& side, File& original,
                 const std::function<bool(Sink&)>& produce) {
  FileLayer& fs = fileLayer();
  File temp(side.temp, OpenMode::create);
  if (!temp.isOpen()) return false;
  auto fail = [&] {
    temp.close();
    fs.remove(side.temp);
    return false;
  };
  if (original.isOpen() && !fs.copyPermissions(original.id(), temp.id())) return fail();
  Sink sink(temp.id());
  if (!produce(sink) || !sink.flush()) return fail();
  if (!fs.sync(temp.id())) return fail();
  if (!temp.close()) return fail();
  original.close();  // only read: its close cannot lose anything
  if (!fs.rename(side.temp, path)) return fail();
  return fs.syncDirectory(side.dir);
}

}  // namespace store::io
