#include "store/journal.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "store/table_io.h"

namespace store::io {

namespace {

constexpr std::size_t kOffsetSize = 8;  // an entry starts with the record's offset
constexpr std::size_t kLengthSize = 4;  // then the record's length
constexpr std::size_t kSizeSize = 8;    // the table's size when the entry was made
constexpr std::size_t kDigestSize = 8;  // the digest of the record's surroundings
constexpr std::size_t kCheckSize = 8;   // and ends with the check of everything before it
constexpr std::size_t kFixed = kOffsetSize + kLengthSize + kSizeSize + kDigestSize;
// The earlier version's entries had neither size nor digest, and it kept no
// more than this many: it read no further.
constexpr std::size_t kEarlierFixed = kOffsetSize + kLengthSize;
constexpr std::size_t kEarlierMost = 32;

std::uint64_t getBig(const unsigned char* at, std::size_t size) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v = (v << 8) | at[i];
  return v;
}

void putBig(std::uint64_t v, unsigned char* at, std::size_t size) {
  for (std::size_t i = size; i-- > 0; v >>= 8) at[i] = static_cast<unsigned char>(v & 0xFF);
}

constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;

// FNV-1a, 64 bits: an entry cut short or left half-written by a crash fails it.
std::uint64_t fnv(const unsigned char* bytes, std::size_t size, std::uint64_t h = kFnvStart) {
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

// The check at the end of the `size` bytes of an entry holds.
bool sealed(const unsigned char* entry, std::size_t size) {
  return getBig(entry + size - kCheckSize, kCheckSize) == fnv(entry, size - kCheckSize);
}

// Each byte is the old record's or the new one's: the entry's write had not
// begun, was torn, or was done.
bool between(const std::vector<unsigned char>& record, const std::vector<unsigned char>& old,
             const std::vector<unsigned char>& now) {
  for (std::size_t i = 0; i < record.size(); ++i)
    if (record[i] != old[i] && record[i] != now[i]) return false;
  return true;
}

// A file that `writer` owns could have been written by whoever may write the
// table: its owner, root, a member of its group when the group may write it,
// anyone when everyone may.
bool mayWrite(const FileOwnership& writer, const FileOwnership& table) {
  return writer.user == table.user || writer.user == 0 || (table.mode & 0002) != 0 ||
         ((table.mode & 0020) != 0 && writer.group == table.group);
}

}  // namespace

Journal::Journal(std::string path, std::int64_t dataOffset, std::size_t width,
                 std::vector<std::size_t> idOffsets)
    : path_(std::move(path)), dataOffset_(dataOffset), width_(width), idOffsets_(std::move(idOffsets)) {}

std::size_t Journal::entrySize() const {
  return kFixed + 2 * width_ + kCheckSize;
}

std::size_t Journal::earlierEntrySize() const {
  return kEarlierFixed + 2 * width_ + kCheckSize;
}

bool Journal::changes(std::int64_t offset) const {
  for (const Entry& e : entries_)
    if (e.offset == offset) return true;
  return false;
}

// The current entry was found between its old and new bytes when loaded,
// and so gives its new ones.
std::vector<unsigned char> Journal::replayed(std::int64_t offset, std::vector<unsigned char> record) const {
  for (const Entry& e : entries_)
    if (e.offset == offset && between(record, e.old, e.now)) record = e.now;
  return record;
}

// A whole record of this table: nothing in a journal writes outside one.
bool Journal::namesRecord(std::uint64_t offset, std::int64_t tableSize) const {
  const auto first = static_cast<std::uint64_t>(dataOffset_);
  return offset >= first && (offset - first) % width_ == 0 &&
         offset + width_ <= static_cast<std::uint64_t>(tableSize);
}

bool Journal::keepsIds(const unsigned char* old, const unsigned char* now) const {
  for (std::size_t id : idOffsets_)
    if (std::memcmp(old + id, now + id, 2) != 0) return false;
  return true;
}

void Journal::refuse(const std::string& why) {
  state_ = State::kRefused;
  entries_.clear();  // none of them is played
  problem_ = path_ + ": " + why + "; it is left as it is";
}

// The header and the records on either side of the one at `offset`, as the
// table holds them now.
Result<std::uint64_t> Journal::digest(FileId table, std::int64_t offset, std::int64_t tableSize) const {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(dataOffset_));
  if (const Status read = readExactly(table, 0, bytes.data(), bytes.size()); !read) return read;
  std::uint64_t h = fnv(bytes.data(), bytes.size());
  const auto width = static_cast<std::int64_t>(width_);
  bytes.resize(width_);
  for (const std::int64_t at : {offset - width, offset + width}) {
    if (at < dataOffset_ || at + width > tableSize) continue;
    if (const Status read = readExactly(table, at, bytes.data(), width_); !read) return read;
    h = fnv(bytes.data(), width_, h);
  }
  return h;
}

// Refuses the journal when it may not speak for the table at all; a
// failure when either file cannot be looked at.
Status Journal::trust(FileId table, FileId journal) {
  const Result<FileOwnership> mine = fileLayer().ownership(journal);
  if (!mine) return mine.status();
  const Result<FileOwnership> its = fileLayer().ownership(table);
  if (!its) return its.status();
  if (mine->links > 1) {
    refuse("it has another name besides (a hard link)");
  } else if (!mayWrite(*mine, *its)) {
    refuse("its owner may not write the table");
  }
  return Status();
}

// Whether the open journal may take the next entry in place. It has no
// other name, the table's mode and group and an owner who may write the
// table, so every writer of the table trusts it and can clear it, and it is
// no longer than an entry. A failure when either file cannot be looked at.
Result<bool> Journal::reusable(FileId table, FileId journal) const {
  const Result<FileOwnership> mine = fileLayer().ownership(journal);
  if (!mine) return mine.status();
  const Result<FileOwnership> its = fileLayer().ownership(table);
  if (!its) return its.status();
  const Result<std::int64_t> size = fileLayer().size(journal);
  if (!size) return size.status();
  return mine->links == 1 && mine->mode == its->mode && mine->group == its->group && mayWrite(*mine, *its) &&
         *size <= static_cast<std::int64_t>(entrySize());
}

// The entry's fields, held against the table as it is now.
Status Journal::decode(FileId table, const std::vector<unsigned char>& entry, std::int64_t tableSize) {
  const unsigned char* e = entry.data();
  const std::uint64_t offset = getBig(e, kOffsetSize);
  const std::uint64_t length = getBig(e + kOffsetSize, kLengthSize);
  const std::uint64_t size = getBig(e + kOffsetSize + kLengthSize, kSizeSize);
  const std::uint64_t digestThen = getBig(e + kOffsetSize + kLengthSize + kSizeSize, kDigestSize);
  const unsigned char* old = e + kFixed;
  const unsigned char* now = old + width_;
  if (length != width_ || !namesRecord(offset, tableSize)) {
    refuse("it names no record of this table");
    return Status();
  }
  if (!keepsIds(old, now)) {
    refuse("it would change a record's id");
    return Status();
  }
  const Result<std::uint64_t> digestNow = digest(table, static_cast<std::int64_t>(offset), tableSize);
  if (!digestNow) return digestNow.status();
  std::vector<unsigned char> stored(width_);
  if (const Status read = readExactly(table, static_cast<std::int64_t>(offset), stored.data(), width_); !read)
    return read;
  Entry found{static_cast<std::int64_t>(offset), {old, old + width_}, {now, now + width_}};
  if (size != static_cast<std::uint64_t>(tableSize) || digestThen != *digestNow ||
      !between(stored, found.old, found.now)) {
    refuse("the table has changed since it was written (it was put back from a copy, or rewritten)");
    return Status();
  }
  entries_.push_back(std::move(found));
  state_ = State::kApplies;
  return Status();
}

// The earlier version's entries in `bytes`, as it read them. False when
// not even the first is one.
bool Journal::readEarlier(const std::vector<unsigned char>& bytes, std::int64_t tableSize) {
  const std::size_t size = earlierEntrySize();
  for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
    const unsigned char* e = bytes.data() + at;
    const std::uint64_t offset = getBig(e, kOffsetSize);
    if (getBig(e + kOffsetSize, kLengthSize) != width_ || !sealed(e, size) || !namesRecord(offset, tableSize))
      break;
    const unsigned char* old = e + kEarlierFixed;
    entries_.push_back(
        Entry{static_cast<std::int64_t>(offset), {old, old + width_}, {old + width_, old + 2 * width_}});
  }
  return !entries_.empty();
}

Status Journal::load(FileId table) {
  FileLayer& fs = fileLayer();
  state_ = State::kNone;
  present_ = false;
  problem_.clear();
  entries_.clear();
  File file;
  if (const Status opened = file.open(path_, OpenMode::kReadSide); !opened)
    return opened.code() == Code::kNotFound ? Status() : opened;
  present_ = true;
  const Result<std::int64_t> size = fs.size(file.id());
  if (!size) return size.status();
  const Result<std::int64_t> tableSize = fs.size(table);
  if (!tableSize) return tableSize.status();
  if (width_ == 0) {
    refuse("its table holds no records");
    return Status();
  }
  const auto most = static_cast<std::int64_t>(std::max(entrySize(), kEarlierMost * earlierEntrySize()));
  std::vector<unsigned char> bytes(static_cast<std::size_t>(std::min(*size, most)));
  if (const Status read = readExactly(file.id(), 0, bytes.data(), bytes.size()); !read) return read;
  const bool current = bytes.size() == entrySize() && sealed(bytes.data(), entrySize());
  if (!current && !readEarlier(bytes, *tableSize)) {
    if (*size > static_cast<std::int64_t>(entrySize())) refuse("it is longer than an entry of this table");
    return Status();  // otherwise cleared, or cut short by a crash: no entry
  }
  if (const Status trusted = trust(table, file.id()); !trusted) return trusted;
  if (state_ == State::kRefused) return Status();
  if (current) return decode(table, bytes, *tableSize);
  for (const Entry& e : entries_)
    if (!keepsIds(e.old.data(), e.now.data())) {
      refuse("it would change a record's id");
      return Status();
    }
  state_ = State::kEarlier;
  return Status();
}

Status Journal::settle(FileId table) {
  if (state_ != State::kApplies && state_ != State::kEarlier) return Status();
  FileLayer& fs = fileLayer();
  std::vector<unsigned char> stored(width_);
  std::set<std::int64_t> done;
  for (const Entry& e : entries_) {
    if (!done.insert(e.offset).second) continue;
    if (const Status read = readExactly(table, e.offset, stored.data(), width_); !read) return read;
    const std::vector<unsigned char> record = replayed(e.offset, stored);
    if (record != stored) {
      if (const Status written = fs.writeAt(table, e.offset, record.data(), width_); !written) return written;
    }
  }
  // The clearing needs no sync of its own: an entry that comes back after a
  // crash finds its record written and changes nothing.
  if (state_ == State::kApplies) {
    if (const Status synced = fs.syncData(table); !synced) return synced;
    return finish();
  }
  // The earlier version's journal goes for good, its folder synced: it must
  // not come back over records changed since. The table's full sync also
  // takes whatever that version had left unsynced.
  if (const Status synced = fs.sync(table); !synced) return synced;
  if (const Status removed = fs.remove(path_); !removed) return removed;
  if (const Status synced = fs.syncDirectory(sidePaths(path_).dir); !synced) return synced;
  present_ = false;
  state_ = State::kNone;
  entries_.clear();
  return Status();
}

Status Journal::removeUnlessRefused() {
  if (!present_ || state_ == State::kRefused) return Status();
  static_cast<void>(written_.close());  // the file goes, and its close with it
  if (const Status removed = fileLayer().remove(path_); !removed) return removed;
  present_ = false;
  return Status();
}

std::vector<unsigned char> Journal::encode(std::int64_t offset, std::int64_t tableSize, std::uint64_t around,
                                           const unsigned char* old, const unsigned char* bytes) const {
  std::vector<unsigned char> entry(entrySize());
  unsigned char* at = entry.data();
  putBig(static_cast<std::uint64_t>(offset), at, kOffsetSize);
  putBig(width_, at + kOffsetSize, kLengthSize);
  putBig(static_cast<std::uint64_t>(tableSize), at + kOffsetSize + kLengthSize, kSizeSize);
  putBig(around, at + kOffsetSize + kLengthSize + kSizeSize, kDigestSize);
  std::memcpy(at + kFixed, old, width_);
  std::memcpy(at + kFixed + width_, bytes, width_);
  const std::size_t body = entrySize() - kCheckSize;
  putBig(fnv(at, body), at + body, kCheckSize);
  return entry;
}

// Over the journal that is there. An entry half-written by a crash fails its
// check, so the journal then holds none; a failed write or sync is cleared,
// so no reader finds an entry the update did not make.
Status Journal::writeOver(File file, const std::vector<unsigned char>& entry) {
  FileLayer& fs = fileLayer();
  written_ = std::move(file);
  Status written = fs.writeAt(written_.id(), 0, entry.data(), entry.size());
  if (written) written = fs.syncData(written_.id());
  if (!written) static_cast<void>(finish());  // the failure is the write's, whatever the clearing does
  return written;
}

// A new journal, owner-only until whole; then the table's mode, owner and
// group, so the table's other writers can read it, clear it and will trust
// it. Its name is synced with the folder before the table is touched: a
// crash must not leave a torn record without the entry that completes it.
// On ext4 and xfs the file's own sync already commits its name, but POSIX
// promises that only of the folder's sync; it is paid once per table, since
// the journal is kept.
Status Journal::writeNew(FileId table, const std::vector<unsigned char>& entry, const std::string& folder) {
  FileLayer& fs = fileLayer();
  File file;
  if (const Status opened = file.open(path_, OpenMode::kCreateNew); !opened) return opened;
  Status written = fs.writeAt(file.id(), 0, entry.data(), entry.size());
  if (written) written = fs.copyPermissions(table, file.id());
  if (written) written = fs.sync(file.id());
  if (written) written = fs.syncDirectory(folder);
  if (written) {
    written_ = std::move(file);
    present_ = true;
    return written;
  }
  // Clearing up keeps the failure's own reason.
  static_cast<void>(file.close());
  static_cast<void>(fs.remove(path_));
  return written;
}

Status Journal::begin(FileId table, std::int64_t offset, const unsigned char* old, const unsigned char* bytes,
                      const std::string& folder) {
  const Result<std::int64_t> tableSize = fileLayer().size(table);
  if (!tableSize) return tableSize.status();
  const Result<std::uint64_t> around = digest(table, offset, *tableSize);
  if (!around) return around.status();
  const std::vector<unsigned char> entry = encode(offset, *tableSize, *around, old, bytes);
  File there;
  // A journal there that cannot be opened is replaced, as one that is not
  // the table's to write through.
  if (present_) static_cast<void>(there.open(path_, OpenMode::kReadWriteSide));
  bool fits = false;
  if (there.isOpen()) {
    const Result<bool> reuse = reusable(table, there.id());
    if (!reuse.ok()) return reuse.status();
    fits = *reuse;
  }
  Status written;
  if (fits) {
    written = writeOver(std::move(there), entry);
  } else {
    // None there, or not one to write through (another name, other
    // permissions, not this user's to write): a new one takes its place.
    static_cast<void>(there.close());  // only looked at
    if (present_) written = fileLayer().remove(path_);
    if (written) written = writeNew(table, entry, folder);
  }
  if (!written) return written;
  entries_.assign(1, Entry{offset, {old, old + width_}, {bytes, bytes + width_}});
  state_ = State::kApplies;
  return written;
}

Status Journal::finish() {
  FileLayer& fs = fileLayer();
  state_ = State::kNone;
  entries_.clear();
  const std::vector<unsigned char> zeros(entrySize());
  Status cleared;
  if (!written_.isOpen()) cleared = written_.open(path_, OpenMode::kReadWriteSide);
  if (cleared) cleared = fs.writeAt(written_.id(), 0, zeros.data(), zeros.size());
  static_cast<void>(written_.close());  // zeros that do not reach the disk clear nothing a crash needs
  if (cleared) return cleared;
  // An entry that cannot be cleared goes with its file.
  present_ = false;
  return fs.remove(path_);
}

}  // namespace store::io
