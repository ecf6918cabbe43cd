// The table operations. What they guarantee:
// - The header is decoded with every length checked (header.cpp); a header
//   cut short is no header, and a handle without fields or with a record
//   width of 0 scans no rows. Buffers are sized from the handle's fields.
// - Every write holds an exclusive flock on ".name.lock" beside the table, a
//   file that is never renamed over; readers hold it shared, so they see a
//   table before or after a write, never half of one. A lock another program
//   keeps is waited for a bounded time, then the operation fails.
// - create, createFilled and remove write the new table to a temporary file
//   of a name the store makes up, created exclusively in the same folder,
//   sync it, rename it over the table and sync the folder: a crash leaves the
//   old file or the new one. Temporary files left by a crash are removed by the next write,
//   under the lock.
// - update writes the record in place after a synced journal entry, syncs
//   the table and clears the entry before it returns (journal.h): a crash
//   leaves the table before or after the update, and the table alone holds
//   every completed one. Two syncs in all, of data written where it stood.
// - Readers hold the shared lock only while they read the file: the rows a
//   scan visits are read first, in bounded batches, and visited after the
//   lock is let go. Values are visited in place under the lock, with no copy
//   of the records: their visitors work in memory and never wait.
// - append writes in place: the raised counter is synced before the record
//   is written and synced, so a crash can skip an id but never hand one out
//   twice, and the record goes right after the last whole record.
// - appendMany leaves the bytes that appending its rows one at a time would
//   (ids, counter, records), with one open, one read of the held ids, the
//   counter synced first and the records in one write and one sync, or, for
//   records past one 4 KiB block, in a copy renamed over the table: a crash
//   leaves the records as before, or before plus a prefix of the new ones,
//   and a kill only whole records.
// - append takes the counter from the file under the lock and never gives an
//   id that a record holds: the counter's id when it is free (65535 leaves
//   the counter at 0); when it is taken (a damaged or wrapped counter) the
//   next free id above it, and with nothing free above, the lowest free id,
//   leaving the counter at 65535.
// - A number outside 0 to 65535 makes append and update fail, writing nothing.
// - remove is one pass: the records that stay are copied, in order.
// - Every failure says why in the Status or Result it returns, and a handle
//   whose header could not be read fails every read and write with that
//   reason: no failure to read passes for a table without records.

#include "store/table.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "store/byte_order.h"
#include "store/field_codec.h"
#include "store/file_layer.h"
#include "store/header.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/reading.h"
#include "store/table_io.h"

namespace store {

namespace {

using io::File;
using io::RecordReader;
using io::TableLock;

using io::offsetsOf;
using io::recordWidthOf;

std::string valueAt(const FieldDef& f, const unsigned char* bytes) {
  return f.isNumber() ? numberText(decodeU16(bytes)) : decodeText(bytes, f.width);
}

// The length of a text field's value: up to its first zero byte.
std::size_t textLength(const unsigned char* bytes, std::size_t width) {
  const void* zero = std::memchr(bytes, 0, width);
  return zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes) : width;
}

// Whether a text field's stored value is `value`, which holds no zero byte:
// its bytes, then the field's end or a zero byte. The same answer as
// comparing the value's text, without looking for its end first.
bool holdsText(const unsigned char* bytes, std::size_t width, std::string_view value) {
  const std::size_t n = value.size();
  if (n < width && bytes[n] != 0) return false;
  return n == 0 ||
         (bytes[0] == static_cast<unsigned char>(value[0]) && std::memcmp(bytes, value.data(), n) == 0);
}

// The number whose decimal text, as a scan reads it back, is exactly `text`
// ("7", never "07", " 7" or "+7"); false for any other text.
bool canonicalNumber(const std::string& text, std::uint16_t& out) {
  if (text.empty() || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return false;
  unsigned long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  if (n > static_cast<unsigned long>(layout::kMaxNumber)) return false;
  out = static_cast<std::uint16_t>(n);
  return true;
}

// Whether a record's value for one field equals one of a set of texts,
// decided on the record's bytes: the same answer as comparing the value's
// text, without making that text.
class ValueMatch {
 public:
  ValueMatch(const std::vector<FieldDef>& fields, const std::string& field,
             const std::vector<std::string>& values)
      : at_(io::fieldAt(fields, field)) {
    if (!at_.field) {
      for (const std::string& v : values) all_ = all_ || v == "Empty";  // Row::get of a missing field
    } else if (at_.field->isNumber()) {
      numbers_.assign(static_cast<std::size_t>(layout::kMaxNumber) + 1, false);
      for (const std::string& v : values) {
        std::uint16_t n = 0;
        if (canonicalNumber(v, n)) numbers_[n] = true;
      }
    } else {
      // A stored value ends at its first zero byte and holds at most width bytes.
      const auto width = static_cast<std::size_t>(at_.field->width);
      for (const std::string& v : values)
        if (v.size() <= width && v.find('\0') == std::string::npos) texts_.emplace(v);
    }
  }

  bool operator()(const unsigned char* record) const {
    if (!at_.field) return all_;
    const unsigned char* at = record + at_.offset;
    if (at_.field->isNumber()) return numbers_[decodeU16(at)];
    if (texts_.empty()) return false;
    const auto width = static_cast<std::size_t>(at_.field->width);
    if (texts_.size() == 1) return holdsText(at, width, *texts_.begin());
    return texts_.count(std::string_view(reinterpret_cast<const char*>(at), textLength(at, width))) != 0;
  }

 private:
  io::FieldAt at_;
  bool all_ = false;
  std::vector<bool> numbers_;
  std::unordered_set<std::string_view> texts_;  // views of the caller's values
};

// Whether a text occurs in a record's value for one field (the standard
// substring search on the value's text), decided on the record's bytes.
class ValueContains {
 public:
  ValueContains(const std::vector<FieldDef>& fields, const std::string& field, const std::string& text)
      : at_(io::fieldAt(fields, field)),
        needle_(text.c_str()) {}  // strstr: the text up to its first zero byte

  bool operator()(const unsigned char* record) const {
    if (needle_.empty()) return true;
    if (!at_.field) return std::string_view("Empty").find(needle_) != std::string_view::npos;
    const unsigned char* at = record + at_.offset;
    if (at_.field->isNumber()) {
      char digits[8];
      const int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(decodeU16(at)));
      return std::string_view(digits, static_cast<std::size_t>(n)).find(needle_) != std::string_view::npos;
    }
    const std::size_t n = textLength(at, static_cast<std::size_t>(at_.field->width));
    return std::string_view(reinterpret_cast<const char*>(at), n).find(needle_) != std::string_view::npos;
  }

 private:
  io::FieldAt at_;
  std::string needle_;
};

// A record as the row a scan gives back: one cell per field, in field order.
class RowDecoder {
 public:
  explicit RowDecoder(const std::vector<FieldDef>& fields) : fields_(fields), offsets_(offsetsOf(fields)) {}

  Row row(const unsigned char* record) const {
    std::vector<Cell> cells;
    cells.reserve(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
      cells.push_back(Cell{fields_[i].name, valueAt(fields_[i], record + offsets_[i])});
    return Row(std::move(cells));
  }

 private:
  const std::vector<FieldDef>& fields_;
  std::vector<std::size_t> offsets_;
};

// A visitor that keeps every row it is given, moved, not copied.
auto appendTo(RowList& rows) {
  return [&rows](Row row) {
    rows.push_back(std::move(row));
    return true;
  };
}

// The first record from the reader's position on that passes `matches`;
// nullptr when none does or a read failed (reader.failed()).
template <typename Match>
const unsigned char* firstMatch(RecordReader& reader, const Match& matches) {
  while (const unsigned char* record = reader.next())
    if (matches(record)) return record;
  return nullptr;
}

// A record from a row's values, as append and update write it;
// the id fields are left for the caller. A failure when a number field's
// text is outside 0 to 65535.
Status encodeRecord(const std::vector<FieldDef>& fields, const Row& row, std::vector<unsigned char>& record) {
  const std::vector<std::size_t> offsets = offsetsOf(fields);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    unsigned char* at = record.data() + offsets[i];
    if (f.holdsId()) continue;
    if (f.isNumber()) {
      std::uint16_t n = 0;
      if (!parseNumber(row.get(f.name), n))
        return Status::failure("the value of " + f.name + " is not a number from 0 to 65535");
      encodeU16(n, at);
    } else {
      encodeText(row.get(f.name), f.width, at);
    }
  }
  return Status();
}

void putId(const std::vector<FieldDef>& fields, std::uint16_t id, unsigned char* record) {
  const std::vector<std::size_t> offsets = offsetsOf(fields);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].holdsId()) encodeU16(id, record + offsets[i]);
}

// Update keeps the record's id: its bytes come from the old record.
void keepIds(const std::vector<FieldDef>& fields, const unsigned char* old,
             std::vector<unsigned char>& record) {
  const std::vector<std::size_t> offsets = offsetsOf(fields);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].holdsId()) std::memcpy(record.data() + offsets[i], old + offsets[i], layout::kNumberWidth);
}

using io::readHeader;

// Readers share the lock when there is one; a table no writer has touched
// has none, and a rename or a torn tail is never half-visible anyway. The
// lock file's own trouble (a link or a folder in its place) says nothing of
// the table's file: only its reason is kept, and another program's hold.
Status readLock(const std::string& path, TableLock& lock) {
  const Status locked = lock.acquire(io::sidePaths(path).lock, LockKind::kShared);
  return locked || locked.code() == Code::kInUse ? locked : Status::failure(locked.reason());
}

// What every write starts with: the exclusive lock, then the removal of
// temporary files that a crashed write left.
Status beginWrite(const io::SidePaths& side, TableLock& lock) {
  if (const Status locked = lock.acquire(side.lock, LockKind::kExclusive); !locked) return locked;
  io::clearLeftovers(side);
  return Status();
}

// Bytes [at, at + size) lie in one 4 KiB block of the file: no page of any
// size the system uses begins inside them.
bool withinOneBlock(std::int64_t at, std::size_t size) {
  constexpr std::int64_t kBlock = 4096;
  return size == 0 || at / kBlock == (at + static_cast<std::int64_t>(size) - 1) / kBlock;
}

std::int64_t wholeRecordsEnd(std::int64_t size, std::int64_t dataOffset, std::int64_t width) {
  if (size <= dataOffset) return dataOffset;
  return dataOffset + (size - dataOffset) / width * width;
}

// What every write does first, with the table open: the entry a crash
// inside an update left is played into the table and cleared; a journal that
// holds none, or is not the table's, is left as it is. `journal` stays loaded
// for the write.
Status settleJournal(FileId table, io::Journal& journal) {
  if (const Status loaded = journal.load(table); !loaded) return loaded;
  return journal.settle(table);
}

// The journal of a table about to be replaced, settled by the layout the
// file has now and removed, so that none of the store's is left beside the
// new table, whose entries may be of another size.
Status emptyJournal(FileId table, const std::string& journalPath) {
  if (table == kNoFile) return Status();
  const Result<Header> header = readHeader(table);
  if (!header) {
    if (header.status().code() == Code::kNotATable) return Status();  // no records to mend
    return header.status();
  }
  io::Journal journal(journalPath, static_cast<std::int64_t>(header->length()),
                      static_cast<std::size_t>(recordWidthOf(header->fields)),
                      io::idOffsetsOf(header->fields));
  if (const Status settled = settleJournal(table, journal); !settled) return settled;
  return journal.removeUnlessRefused();
}

// Visits the records of the table that pass `test`, as the completed
// updates left them, in file order. They are read in batches under the
// shared lock (io::readBatch), and `visit` sees them only after the lock is
// let go: a visitor that waits (on a full pipe, on a user) never keeps a
// writer out. A failure when the file could not be read.
template <typename Test, typename Visit>
Status scanBatches(const std::string& path, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
                   const Test& test, const Visit& visit) {
  const int width = recordWidthOf(fields);
  if (fields.empty() || width <= 0) return Status();  // no records to visit
  const std::function<bool(const unsigned char*)> keep = std::cref(test);
  std::vector<unsigned char> batch;
  for (std::int64_t next = dataOffset; next >= 0;) {
    if (const Status read = io::readBatch(path, fields, dataOffset, keep, SIZE_MAX, next, batch); !read)
      return read;
    for (std::size_t at = 0; at < batch.size(); at += static_cast<std::size_t>(width))
      if (!visit(batch.data() + at)) return Status();
  }
  return Status();
}

// The records are laid out by the handle's fields: write only into a file
// whose header still says the same.
Result<Header> headerMatching(FileId file, const std::vector<FieldDef>& fields, std::int64_t dataOffset) {
  Result<Header> header = readHeader(file);
  if (!header) return header;
  if (sameLayout(header->fields, fields) && static_cast<std::int64_t>(header->length()) == dataOffset)
    return header;
  return Status::failure("the table's fields changed since it was opened");
}

// A table opened for a write of records, set up in one order for append,
// update and remove: the exclusive lock, the leftovers cleared, the file
// opened for update, then the handle checked for records (none: `noRecords`,
// each operation says what that means), then the file's header checked
// against the handle's fields, its journal settled and its size taken.
struct WriteTarget {
  io::SidePaths side;
  TableLock lock;
  File file;
  Header header;
  std::optional<io::Journal> journal;  // loaded and settled: none, or one left alone
  std::int64_t size = 0;
};

enum class Setup { kReady, kNoRecords };

// Why a write of records to a table without them fails.
constexpr const char* kNoRecords = "the table holds no records: it has no fields of any width";

Result<Setup> openForWrite(const std::string& path, const std::vector<FieldDef>& fields,
                           std::int64_t dataOffset, WriteTarget& target) {
  target.side = io::sidePaths(path);
  if (const Status begun = beginWrite(target.side, target.lock); !begun) return begun;
  if (const Status opened = target.file.open(path, OpenMode::kReadWrite); !opened) return opened;
  if (fields.empty() || recordWidthOf(fields) <= 0) return Setup::kNoRecords;
  target.journal.emplace(target.side.journal, dataOffset, static_cast<std::size_t>(recordWidthOf(fields)),
                         io::idOffsetsOf(fields));
  Result<Header> header = headerMatching(target.file.id(), fields, dataOffset);
  if (!header) return header.status();
  target.header = std::move(*header);
  if (const Status settled = settleJournal(target.file.id(), *target.journal); !settled) return settled;
  const Result<std::int64_t> size = fileLayer().size(target.file.id());
  if (!size) return size.status();
  target.size = *size;
  return Setup::kReady;
}

// The table opened for a write that needs its records: the failure of
// openForWrite, or kNoRecords.
Status openRecordsForWrite(const std::string& path, const std::vector<FieldDef>& fields,
                           std::int64_t dataOffset, WriteTarget& target) {
  const Result<Setup> setup = openForWrite(path, fields, dataOffset, target);
  if (!setup) return setup.status();
  return *setup == Setup::kReady ? Status() : Status::failure(kNoRecords);
}

bool hasIdField(const std::vector<FieldDef>& fields) {
  for (const FieldDef& f : fields)
    if (f.holdsId()) return true;
  return false;
}

// The ids that the records hold, one flag per id.
Result<std::vector<bool>> heldIds(FileId file, const std::vector<FieldDef>& fields, std::int64_t dataOffset) {
  std::size_t keyOffset = 0;
  for (const FieldDef& f : fields) {
    if (f.holdsId()) break;
    keyOffset += static_cast<std::size_t>(f.width);
  }
  std::vector<bool> held(static_cast<std::size_t>(layout::kMaxNumber) + 1, false);
  RecordReader reader(file, dataOffset, static_cast<std::size_t>(recordWidthOf(fields)));
  while (const unsigned char* record = reader.next()) held[decodeU16(record + keyOffset)] = true;
  if (!reader.status()) return reader.status();
  return held;
}

// The id an append gives and the counter it leaves: the counter's id when no
// record holds it, with the counter one above it (65535 leaves 0, as the
// counter's two bytes wrap); else the next free id above it; else the lowest
// free id, with the counter left at the limit. A failure when every id is
// held. `lowFrom` is where the search for the lowest free id starts: every
// id below it is known to be held (0 knows nothing).
Status chooseId(const std::vector<bool>& held, std::uint16_t counter, std::uint16_t& id, std::uint16_t& next,
                std::size_t& lowFrom) {
  const std::size_t limit = layout::kMaxNumber;
  if (!held[counter]) {
    id = counter;
    next = static_cast<std::uint16_t>(counter == limit ? 0 : counter + 1);
    return Status();
  }
  for (std::size_t i = std::size_t{counter} + 1; counter < limit && i <= limit; ++i)
    if (!held[i]) {
      id = static_cast<std::uint16_t>(i);
      next = static_cast<std::uint16_t>(i < limit ? i + 1 : limit);
      return Status();
    }
  for (std::size_t i = lowFrom; i <= limit; ++i)
    if (!held[i]) {
      id = static_cast<std::uint16_t>(i);
      next = static_cast<std::uint16_t>(limit);
      lowFrom = i;
      return Status();
    }
  lowFrom = limit + 1;
  return Status::failure("every id from 0 to 65535 is held by a record");
}

// The rows as the records of a table carried over whole: each key from
// its row's id, the other fields as append writes them. A failure, before
// anything is written, for a key that is not an id's text, an id two rows
// give, or a value that cannot be written.
Status encodeWithIds(const std::vector<FieldDef>& fields, const std::vector<Row>& rows,
                     std::vector<unsigned char>& records) {
  const auto width = static_cast<std::size_t>(recordWidthOf(fields));
  const std::vector<std::size_t> offsets = offsetsOf(fields);
  std::vector<bool> held(static_cast<std::size_t>(layout::kMaxNumber) + 1, false);
  records.assign(width * rows.size(), 0);
  std::vector<unsigned char> record(width);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (const Status encoded = encodeRecord(fields, rows[r], record); !encoded) return encoded;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!fields[i].holdsId()) continue;
      std::uint16_t id = 0;
      if (!canonicalNumber(rows[r].get(fields[i].name), id))
        return Status::failure("the key of record " + std::to_string(r + 1) +
                               " is not an id from 0 to 65535");
      if (held[id]) return Status::failure("id " + std::to_string(id) + " is given twice");
      held[id] = true;
      encodeU16(id, record.data() + offsets[i]);
    }
    std::copy(record.begin(), record.end(), records.begin() + static_cast<std::ptrdiff_t>(r * width));
  }
  return Status();
}

// The open file is a table of the header's fields and key with no byte
// after its header: nothing a new table over it could lose.
Status onlyAHeader(FileId file, const Header& wanted) {
  const Result<Header> there = readHeader(file);
  if (!there) return there.status();
  if (!sameLayout(there->fields, wanted.fields) || there->keyIndex != wanted.keyIndex)
    return Status::failure("the table there has other fields", Code::kAlreadyThere);
  const Result<std::int64_t> size = fileLayer().size(file);
  if (!size) return size.status();
  if (*size != static_cast<std::int64_t>(there->length()))
    return Status::failure("the table there holds records", Code::kAlreadyThere);
  return Status();
}

}  // namespace

Table::Table(std::string path) : path_(std::move(path)) {
  TableLock lock;
  if (const Status locked = readLock(path_, lock); !locked) {
    header_ = locked;
    return;
  }
  File file;
  if (const Status opened = file.open(path_, OpenMode::kRead); !opened) {
    header_ = opened;
    return;
  }
  Result<Header> header = readHeader(file.id());
  if (!header) {
    header_ = header.status();
    return;
  }
  refusedJournal_ = io::findJournal(path_, file.id(), *header).refused;
  dataOffset_ = static_cast<int64_t>(header->length());
  fields_ = std::move(header->fields);
  idCounter_ = header->idCounter;
}

Status Table::exists() const {
  TableLock lock;
  if (const Status locked = readLock(path_, lock); !locked) return locked;
  File file;
  if (const Status opened = file.open(path_, OpenMode::kRead); !opened) return opened;
  unsigned char magic[layout::kMagicSize];
  const Result<std::size_t> got = fileLayer().readAt(file.id(), 0, magic, sizeof magic);
  if (!got) return got.status();  // a read error is no verdict on the file
  if (beginsWithMagic(magic, *got)) return Status();
  return Status::failure(reason::kNotATable, Code::kNotATable);
}

int Table::recordWidth() const {
  return recordWidthOf(fields_);
}

// Counted from a read-only access, so a table this user may only read shows
// its true count.
Result<long> Table::recordCount() const {
  if (!header_) return header_;
  const int width = recordWidth();
  if (fields_.empty() || width <= 0) return 0L;
  TableLock lock;
  if (const Status locked = readLock(path_, lock); !locked) return locked;
  File file;
  if (const Status opened = file.open(path_, OpenMode::kRead); !opened) return opened;
  const Result<std::int64_t> size = fileLayer().size(file.id());
  if (!size) return size.status();
  if (*size <= dataOffset_) return 0L;
  return static_cast<long>((*size - dataOffset_) / width);
}

template <typename Test, typename Visit>
Status Table::scanRows(const Test& test, const Visit& visit) const {
  if (!header_) return header_;
  const RowDecoder decoder(fields_);
  return scanBatches(path_, fields_, dataOffset_, test,
                     [&](const unsigned char* record) { return visit(decoder.row(record)); });
}

Status Table::select(const std::string& field, const std::string& value, const RowVisitor& visit) const {
  return scanRows(ValueMatch(fields_, field, {value}), visit);
}

Status Table::selectContaining(const std::string& field, const std::string& text,
                               const RowVisitor& visit) const {
  return scanRows(ValueContains(fields_, field, text), visit);
}

Status Table::select(RowList& rows, const std::string& field, const std::string& value) const {
  return scanRows(ValueMatch(fields_, field, {value}), appendTo(rows));
}

Status Table::selectContaining(RowList& rows, const std::string& field, const std::string& text) const {
  return scanRows(ValueContains(fields_, field, text), appendTo(rows));
}

std::string Table::Values::text(std::size_t index) const {
  return valueAt(fields_[index], record_ + offsets_[index]);
}

int Table::Values::number(std::size_t index) const {
  return fields_[index].isNumber() ? decodeU16(record_ + offsets_[index]) : 0;
}

template <typename Test>
Status Table::scanValues(const Test& test, const ValuesVisitor& visit) const {
  if (!header_) return header_;
  const std::vector<std::size_t> offsets = offsetsOf(fields_);
  Values values(fields_, offsets);
  if (fields_.empty() || recordWidth() <= 0) return Status();  // no records to visit
  std::int64_t next = dataOffset_;
  return io::visitLocked(path_, fields_, dataOffset_, next, [&](const unsigned char* record) {
    if (!test(record)) return true;
    values.record_ = record;
    return visit(values);
  });
}

Status Table::selectValues(const std::string& field, const std::string& value,
                           const ValuesVisitor& visit) const {
  return scanValues(ValueMatch(fields_, field, {value}), visit);
}

Status Table::selectContainingValues(const std::string& field, const std::string& text,
                                     const ValuesVisitor& visit) const {
  return scanValues(ValueContains(fields_, field, text), visit);
}

Result<bool> Table::contains(const std::string& field, const std::string& value) const {
  if (!header_) return header_;
  if (fields_.empty() || recordWidth() <= 0) return false;
  const std::vector<std::string> values{value};  // the match keeps views of them
  const ValueMatch matches(fields_, field, values);
  std::vector<unsigned char> first;
  std::int64_t next = dataOffset_;
  if (const Status read = io::readBatch(path_, fields_, dataOffset_, std::cref(matches), 1, next, first);
      !read)
    return read;
  return !first.empty();
}

Status Table::create(const std::vector<FieldDef>& fields) {
  return make(fields, Replacing::kAnything, 0, {});
}

Status Table::createNew(const std::vector<FieldDef>& fields) {
  return make(fields, Replacing::kNothing, 0, {});
}

Status Table::createFilled(const std::vector<FieldDef>& fields, const std::vector<Row>& rows,
                           std::uint16_t counter) {
  std::vector<unsigned char> records;
  if (const Status encoded = encodeWithIds(fields, rows, records); !encoded) return encoded;
  return make(fields, Replacing::kAnEmptyTable, counter, records);
}

Status Table::make(const std::vector<FieldDef>& fields, Replacing replacing, std::uint16_t counter,
                   const std::vector<unsigned char>& records) {
  // The format cannot hold: no fields, more than 255, long names or wide fields cannot be written.
  if (!Header::encodable(fields)) return Status::failure("the format cannot hold these fields");
  const io::SidePaths side = io::sidePaths(path_);
  TableLock lock;
  if (const Status begun = beginWrite(side, lock); !begun) return begun;
  // Like "w+b": a file that is there must be writable; a folder is not a table.
  File existing;
  const Status opened = existing.open(path_, OpenMode::kReadWrite);
  if (!opened && opened.code() != Code::kNotFound) return opened;
  Header header = Header::forNewTable(fields);
  if (existing.isOpen()) {
    if (replacing == Replacing::kNothing) return Status::failure(reason::kAlreadyThere, Code::kAlreadyThere);
    if (replacing == Replacing::kAnEmptyTable) {
      if (const Status empty = onlyAHeader(existing.id(), header); !empty) return empty;
    }
  }
  if (const Status emptied = emptyJournal(existing.id(), side.journal); !emptied) return emptied;
  header.idCounter = counter;
  const std::string bytes = header.encode();
  const Status replaced = io::replaceFile(path_, side, existing, [&](io::Sink& sink) {
    if (const Status s = sink.put(bytes.data(), bytes.size()); !s) return s;
    return sink.put(records.data(), records.size());
  });
  if (!replaced) return replaced;
  fields_ = fields;
  dataOffset_ = static_cast<int64_t>(bytes.size());
  idCounter_ = counter;
  header_ = Status();
  return replaced;
}

Status Table::append(const Row& row) {
  return appendMany({row});
}

Status Table::appendMany(const std::vector<Row>& rows) {
  if (!header_) return header_;
  if (rows.empty()) return Status();
  WriteTarget t;
  if (const Status opened = openRecordsForWrite(path_, fields_, dataOffset_, t); !opened) return opened;
  const auto width = static_cast<std::size_t>(recordWidth());
  std::vector<unsigned char> records(width * rows.size());
  std::vector<unsigned char> record(width);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (const Status encoded = encodeRecord(fields_, rows[i], record); !encoded)
      return encoded;  // nothing written yet
    std::copy(record.begin(), record.end(), records.begin() + static_cast<std::ptrdiff_t>(i * width));
  }
  FileLayer& fs = fileLayer();
  const std::int64_t at = wholeRecordsEnd(t.size, dataOffset_, static_cast<std::int64_t>(width));

  // Each row takes the id and leaves the counter that a single append would
  // after the rows before it: the counter as the file holds it now, not this
  // handle's copy of it, and every id held by a record or by an earlier row.
  const std::uint16_t counter = t.header.idCounter;
  std::uint16_t next = counter;
  if (hasIdField(fields_)) {
    Result<std::vector<bool>> held = heldIds(t.file.id(), fields_, dataOffset_);
    if (!held) return held.status();
    std::size_t lowFrom = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::uint16_t id = 0;
      if (const Status chosen = chooseId(*held, next, id, next, lowFrom); !chosen)
        return chosen;  // nothing written yet
      (*held)[id] = true;
      putId(fields_, id, records.data() + i * width);
    }
  } else {
    // No id field: the counter still steps once a row, up to the limit.
    const std::size_t stepped = std::min<std::size_t>(layout::kMaxNumber, std::size_t{counter} + rows.size());
    next = static_cast<std::uint16_t>(stepped);
  }

  // Records that do not lie within one 4 KiB block of the file go in a copy
  // renamed over the table: a kill can cut a long write short at any page
  // boundary inside it, in the middle of a record, where a rename is whole
  // or not at all. A single record is written in place, as always.
  if (rows.size() > 1 && !withinOneBlock(at, records.size())) {
    unsigned char bytes[layout::kIdCounterSize];
    encodeU16(next, bytes);
    const auto counterEnd = static_cast<std::int64_t>(layout::kIdCounterOffset + layout::kIdCounterSize);
    const Status replaced = io::replaceFile(path_, t.side, t.file, [&](io::Sink& sink) {
      if (const Status s = io::copyRange(t.file.id(), 0, counterEnd - layout::kIdCounterSize, sink); !s)
        return s;
      if (const Status s = sink.put(bytes, sizeof bytes); !s) return s;
      if (const Status s = io::copyRange(t.file.id(), counterEnd, at, sink); !s) return s;
      return sink.put(records.data(), records.size());
    });
    if (replaced) idCounter_ = next;
    return replaced;
  }

  // The counter the last row leaves is synced before any record is written,
  // so a crash can skip ids but never hand one out twice.
  if (next != counter) {
    unsigned char bytes[layout::kIdCounterSize];
    encodeU16(next, bytes);
    Status counted = fs.writeAt(t.file.id(), layout::kIdCounterOffset, bytes, sizeof bytes);
    if (counted) counted = fs.syncData(t.file.id());
    if (!counted) return counted;  // at worst ids skipped
  }
  idCounter_ = next;

  // Undoing records that were not made durable leaves the records as they
  // were; only the skipped ids show. The failure reported is the write's,
  // whatever the undoing meets.
  auto undo = [&](FileId target) {
    static_cast<void>(fs.truncate(target, at));
    static_cast<void>(fs.syncData(target));
  };
  // The records in one write right after the last whole record, then one sync.
  Status written = fs.writeAt(t.file.id(), at, records.data(), records.size());
  if (written) written = fs.syncData(t.file.id());
  if (!written) {
    undo(t.file.id());
    return written;
  }
  if (const Status closed = t.file.close(); !closed) {
    File again;
    if (again.open(path_, OpenMode::kReadWrite)) undo(again.id());
    return closed;
  }
  return Status();
}

Status Table::restoreIdCounter(std::uint16_t counter) {
  if (!header_) return header_;
  WriteTarget t;
  if (const Status opened = openRecordsForWrite(path_, fields_, dataOffset_, t); !opened) return opened;
  unsigned char bytes[layout::kIdCounterSize];
  encodeU16(counter, bytes);
  FileLayer& fs = fileLayer();
  if (const Status s = fs.writeAt(t.file.id(), layout::kIdCounterOffset, bytes, sizeof bytes); !s) return s;
  if (const Status s = fs.sync(t.file.id()); !s) return s;
  idCounter_ = counter;
  return t.file.close();
}

// In place, with two syncs: the journal entry, synced, then the record over
// the old one, synced, and the entry cleared before the update returns.
Status Table::update(const Row& row, const std::string& field, const std::string& value) {
  if (!header_) return header_;
  WriteTarget t;
  // No records: nothing matches.
  if (const Status opened = openRecordsForWrite(path_, fields_, dataOffset_, t); !opened) return opened;
  io::Journal& journal = *t.journal;
  if (journal.state() == io::Journal::State::kRefused) return Status::failure(journal.problem());
  const int width = recordWidth();
  std::vector<unsigned char> record(static_cast<std::size_t>(width));
  if (const Status encoded = encodeRecord(fields_, row, record); !encoded) return encoded;
  FileLayer& fs = fileLayer();

  // The first match only; later records are not looked at.
  RecordReader reader(t.file.id(), dataOffset_, static_cast<std::size_t>(width));
  const unsigned char* match = firstMatch(reader, ValueMatch(fields_, field, {value}));
  if (match == nullptr) {
    if (!reader.status()) return reader.status();
    return Status::failure(reason::kNoMatch, Code::kNoMatch);
  }
  const std::int64_t at = reader.position();
  keepIds(fields_, match, record);
  const std::vector<unsigned char> old(match, match + width);
  if (record == old) return Status();  // the record already holds these bytes

  if (const Status begun = journal.begin(t.file.id(), at, old.data(), record.data(), t.side.dir); !begun)
    return begun;
  Status written = fs.writeAt(t.file.id(), at, record.data(), record.size());
  if (written) written = fs.syncData(t.file.id());
  if (written) {
    // The table holds the change for good; an entry that could not be
    // cleared finds it written and changes nothing.
    static_cast<void>(journal.finish());
    return written;
  }
  // The synced entry has made the change: it is undone only by putting the
  // old record back for good and then clearing the entry. Should either
  // fail, the journal stays, every reader and the next writer complete the
  // update from it, and so the update is reported as made.
  Status undone = fs.writeAt(t.file.id(), at, old.data(), old.size());
  if (undone) undone = fs.syncData(t.file.id());
  if (undone) undone = journal.finish();
  return undone ? written : Status();
}

Status Table::remove(const std::string& field, const std::string& value) {
  return removeAny(field, {value});
}

Status Table::removeAny(const std::string& field, const std::vector<std::string>& values) {
  if (!header_) return header_;
  WriteTarget t;
  const Result<Setup> setup = openForWrite(path_, fields_, dataOffset_, t);
  if (!setup) return setup.status();
  if (*setup == Setup::kNoRecords) return Status();  // no rows: nothing to remove
  const int width = recordWidth();

  const ValueMatch matches(fields_, field, values);
  RecordReader finder(t.file.id(), dataOffset_, static_cast<std::size_t>(width));
  if (firstMatch(finder, matches) == nullptr) return finder.status();  // nothing matched: left alone
  const std::int64_t first = finder.position();
  const std::int64_t end = wholeRecordsEnd(t.size, dataOffset_, width);

  // What removing the values one at a time, each by moving the later
  // records down, leaves: the header, the records that match none of them in
  // their order, then whatever partial record followed them.
  return io::replaceFile(path_, t.side, t.file, [&](io::Sink& sink) {
    if (const Status s = io::copyRange(t.file.id(), 0, first, sink); !s) return s;
    RecordReader rest(t.file.id(), first + width, static_cast<std::size_t>(width));
    while (const unsigned char* r = rest.next())
      if (!matches(r)) {
        if (const Status s = sink.put(r, static_cast<std::size_t>(width)); !s) return s;
      }
    if (!rest.status()) return rest.status();
    return io::copyRange(t.file.id(), end, t.size, sink);
  });
}

}  // namespace store
