#include "store/journal.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "store/error.h"
#include "store/table_io.h"

namespace store::io {

namespace {

constexpr std::size_t kOffsetSize = 8;  // an entry starts with the record's offset
constexpr std::size_t kLengthSize = 4;  // then the record's length
constexpr std::size_t kCheckSize = 8;   // and ends with the check of everything before it

std::uint64_t getBig(const unsigned char* at, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v = (v << 8) | at[i];
  return v;
}

void putBig(std::uint64_t v, unsigned char* at, std::size_t size) {
  for (std::size_t i = size; i-- > 0; v >>= 8) at[i] = static_cast<unsigned char>(v & 0xFF);
}

// FNV-1a, 64 bits: an entry cut short or left half-written by a crash fails it.
std::uint64_t check(const unsigned char* bytes, std::size_t size) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

// Each byte is the old record's or the new one's: the entry's write had not
// begun, was torn, or was done.
bool between(const std::vector<unsigned char>& record, const std::vector<unsigned char>& old,
             const std::vector<unsigned char>& now) {
  for (std::size_t i = 0; i < record.size(); ++i)
    if (record[i] != old[i] && record[i] != now[i]) return false;
  return true;
}

}  // namespace

Journal::Journal(std::string path, std::int64_t dataOffset, std::size_t width)
    : path_(std::move(path)), dataOffset_(dataOffset), width_(width) {}

std::size_t Journal::entrySize() const {
  return kOffsetSize + kLengthSize + 2 * width_ + kCheckSize;
}

std::vector<unsigned char> Journal::replayed(std::int64_t offset, std::vector<unsigned char> record) const {
  for (const Entry& e : entries_)
    if (e.offset == offset && between(record, e.old, e.bytes)) record = e.bytes;
  return record;
}

std::vector<std::int64_t> Journal::offsets() const {
  std::set<std::int64_t> seen;
  std::vector<std::int64_t> out;
  for (const Entry& e : entries_)
    if (seen.insert(e.offset).second) out.push_back(e.offset);
  return out;
}

bool Journal::load(std::int64_t tableSize) {
  FileLayer& fs = fileLayer();
  entries_.clear();
  present_ = false;
  fileSize_ = validEnd_ = 0;
  OpenError error = OpenError::none;
  File file(path_, OpenMode::readSide, &error);
  if (!file.isOpen()) return error == OpenError::notFound;
  present_ = true;
  if (!fs.size(file.id(), fileSize_)) return false;
  if (width_ == 0) return true;
  const std::size_t want = static_cast<std::size_t>(
      std::min<std::int64_t>(fileSize_, static_cast<std::int64_t>(kMaxEntries * entrySize())));
  std::vector<unsigned char> bytes(want);
  const long long got = fs.readAt(file.id(), 0, bytes.data(), want);
  if (got < 0) return false;
  const std::size_t body = kOffsetSize + kLengthSize + 2 * width_;
  for (std::size_t at = 0; at + entrySize() <= static_cast<std::size_t>(got); at += entrySize()) {
    const unsigned char* e = bytes.data() + at;
    const std::uint64_t offset = getBig(e, kOffsetSize);
    const std::uint64_t length = getBig(e + kOffsetSize, kLengthSize);
    if (length != width_ || getBig(e + body, kCheckSize) != check(e, body)) break;
    // Only a whole record of this table: nothing in a journal writes outside it.
    const auto first = static_cast<std::uint64_t>(dataOffset_);
    if (offset < first || (offset - first) % width_ != 0 ||
        offset + width_ > static_cast<std::uint64_t>(tableSize))
      break;
    const unsigned char* old = e + kOffsetSize + kLengthSize;
    const unsigned char* now = old + width_;
    entries_.push_back(Entry{static_cast<std::int64_t>(offset), std::vector<unsigned char>(old, old + width_),
                             std::vector<unsigned char>(now, now + width_)});
    validEnd_ = static_cast<std::int64_t>(at + entrySize());
  }
  return true;
}

bool Journal::heldBy(FileId table, bool& held) const {
  held = true;
  std::vector<unsigned char> stored(width_);
  for (std::int64_t offset : offsets()) {
    if (fileLayer().readAt(table, offset, stored.data(), width_) != static_cast<long long>(width_))
      return false;
    if (replayed(offset, stored) != stored) {
      held = false;
      return true;
    }
  }
  return true;
}

bool Journal::checkpoint(FileId table) {
  if (!present_) return true;
  FileLayer& fs = fileLayer();
  if (fileSize_ > 0 && table != kNoFile && !fs.sync(table)) return false;
  // The name's removal needs no sync of its own: a journal that comes back
  // after a crash finds its records as it left them and changes nothing, and
  // the next rename or new journal in the folder syncs the folder anyway.
  if (!fs.remove(path_)) return false;
  present_ = false;
  entries_.clear();
  fileSize_ = validEnd_ = 0;
  return true;
}

bool Journal::replay(FileId table) {
  FileLayer& fs = fileLayer();
  std::vector<unsigned char> stored(width_);
  for (std::int64_t offset : offsets()) {
    if (fs.readAt(table, offset, stored.data(), width_) != static_cast<long long>(width_)) return false;
    const std::vector<unsigned char> record = replayed(offset, stored);
    if (record != stored && !fs.writeAt(table, offset, record.data(), record.size())) return false;
  }
  return checkpoint(table);
}

bool Journal::add(std::int64_t offset, const unsigned char* old, const unsigned char* bytes,
                  const std::string& folder) {
  FileLayer& fs = fileLayer();
  const bool fresh = !present_;
  File file(path_, fresh ? OpenMode::createNew : OpenMode::readWriteSide);
  if (!file.isOpen()) return false;
  // A new journal is made owner-only; it gets the permissions of any new
  // file of this user, as the table's other users must read it too.
  if (fresh && !fs.copyPermissions(kNoFile, file.id())) {
    const std::string why = lastError();
    file.close();
    fs.remove(path_);
    setLastError(why);
    return false;
  }
  present_ = true;
  std::vector<unsigned char> entry(entrySize());
  unsigned char* at = entry.data();
  putBig(static_cast<std::uint64_t>(offset), at, kOffsetSize);
  putBig(width_, at + kOffsetSize, kLengthSize);
  std::memcpy(at + kOffsetSize + kLengthSize, old, width_);
  std::memcpy(at + kOffsetSize + kLengthSize + width_, bytes, width_);
  const std::size_t body = kOffsetSize + kLengthSize + 2 * width_;
  putBig(check(at, body), at + body, kCheckSize);

  // A torn entry a crash left goes first, so the new one follows the good ones.
  const bool ok = (fileSize_ == validEnd_ || fs.truncate(file.id(), validEnd_)) &&
                  fs.writeAt(file.id(), validEnd_, entry.data(), entry.size()) && fs.sync(file.id()) &&
                  (!fresh || fs.syncDirectory(folder));
  if (!ok) {
    fs.truncate(file.id(), validEnd_);
    fs.sync(file.id());
    fileSize_ = validEnd_;
    return false;
  }
  entries_.push_back(Entry{offset, std::vector<unsigned char>(old, old + width_),
                           std::vector<unsigned char>(bytes, bytes + width_)});
  validEnd_ += static_cast<std::int64_t>(entry.size());
  fileSize_ = validEnd_;
  return true;
}

bool Journal::takeBack() {
  if (entries_.empty()) return true;
  FileLayer& fs = fileLayer();
  const std::int64_t end = validEnd_ - static_cast<std::int64_t>(entrySize());
  File file(path_, OpenMode::readWriteSide);
  if (!file.isOpen() || !fs.truncate(file.id(), end) || !fs.sync(file.id())) return false;
  entries_.pop_back();
  validEnd_ = fileSize_ = end;
  return true;
}

}  // namespace store::io
