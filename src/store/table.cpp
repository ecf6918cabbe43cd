// The table operations of Parts 2.2 and 2.4, with the faults of the original
// mended (issue 2, section 4):
// - The header is decoded with every length checked (header.cpp); a header
//   cut short is no header, and a handle without fields or with a record
//   width of 0 scans no rows. Buffers are sized from the handle's fields.
// - Every write holds an exclusive flock on ".name.lock" beside the table, a
//   file that is never renamed over; readers hold it shared, so they see a
//   table before or after a write, never half of one.
// - create, update and remove write the new table to ".name.tmp" in the same
//   folder, sync it, rename it over the table and sync the folder: a crash
//   leaves the old file or the new one. A temporary file left by a crash is
//   removed by the next write, under the lock.
// - append writes in place: the raised counter is synced before the record
//   is written and synced, so a crash can skip an id but never hand one out
//   twice, and the record goes right after the last whole record.
// - append takes the counter from the file under the lock; at 65535 it
//   gives the lowest id no record holds and leaves the counter there.
// - A number outside 0 to 65535 makes append and update fail, writing nothing.
// - remove is one pass: the records that stay are copied, in order.

#include "store/table.h"

#include <cstring>
#include <functional>
#include <utility>

#include "store/byte_order.h"
#include "store/field_codec.h"
#include "store/file_layer.h"
#include "store/header.h"
#include "store/layout.h"
#include "store/table_io.h"

namespace store {

namespace {

using io::File;
using io::RecordReader;
using io::TableLock;

constexpr int kMissing = -1;  // no field of that name: Row::get reads "Empty"

int recordWidthOf(const std::vector<FieldDef>& fields) {
  int width = 0;
  for (const FieldDef& f : fields) width += f.width;
  return width;
}

bool isNumber(const FieldDef& f) {
  return f.width == layout::kNumberWidth;
}

// A key of width 2 holds the id the store hands out.
bool holdsId(const FieldDef& f) {
  return f.key && isNumber(f);
}

// The field whose cell Row::get finds first in a scanned row.
int fieldIndex(const std::vector<FieldDef>& fields, const std::string& name) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<int>(i);
  return kMissing;
}

std::vector<std::size_t> offsetsOf(const std::vector<FieldDef>& fields) {
  std::vector<std::size_t> offsets;
  std::size_t at = 0;
  for (const FieldDef& f : fields) {
    offsets.push_back(at);
    at += static_cast<std::size_t>(f.width);
  }
  return offsets;
}

std::string valueAt(const FieldDef& f, const unsigned char* bytes) {
  return isNumber(f) ? numberText(decodeU16(bytes)) : decodeText(bytes, f.width);
}

// One record as a scan reads it.
class RecordView {
 public:
  explicit RecordView(const std::vector<FieldDef>& fields) : fields_(fields), offsets_(offsetsOf(fields)) {}

  std::string value(int index, const unsigned char* record) const {
    if (index == kMissing) return "Empty";
    const auto i = static_cast<std::size_t>(index);
    return valueAt(fields_[i], record + offsets_[i]);
  }

  Row row(const unsigned char* record) const {
    Row row;
    for (std::size_t i = 0; i < fields_.size(); ++i)
      row.add(fields_[i].name, fields_[i].width).setValue(valueAt(fields_[i], record + offsets_[i]));
    return row;
  }

 private:
  const std::vector<FieldDef>& fields_;
  std::vector<std::size_t> offsets_;
};

// A record from a row's values, as append and update write it;
// the id fields are left for the caller. False when a number field's text
// is outside 0 to 65535.
bool encodeRecord(const std::vector<FieldDef>& fields, const Row& row, std::vector<unsigned char>& record) {
  const std::vector<std::size_t> offsets = offsetsOf(fields);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& f = fields[i];
    unsigned char* at = record.data() + offsets[i];
    if (holdsId(f)) continue;
    if (isNumber(f)) {
      std::uint16_t n = 0;
      if (!parseNumber(row.get(f.name), n)) return false;
      encodeU16(n, at);
    } else {
      encodeText(row.get(f.name), f.width, at);
    }
  }
  return true;
}

void putId(const std::vector<FieldDef>& fields, std::uint16_t id, std::vector<unsigned char>& record) {
  const std::vector<std::size_t> offsets = offsetsOf(fields);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (holdsId(fields[i])) encodeU16(id, record.data() + offsets[i]);
}

// Update keeps the record's id: its bytes come from the old record.
void keepIds(const std::vector<FieldDef>& fields, const unsigned char* old,
             std::vector<unsigned char>& record) {
  const std::vector<std::size_t> offsets = offsetsOf(fields);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (holdsId(fields[i])) std::memcpy(record.data() + offsets[i], old + offsets[i], layout::kNumberWidth);
}

bool readHeader(FileId file, Header& header) {
  std::vector<unsigned char> bytes(layout::kMaxHeaderSize);
  const long long got = fileLayer().readAt(file, 0, bytes.data(), bytes.size());
  return got >= 0 && Header::decode(bytes.data(), static_cast<std::size_t>(got), header);
}

// Readers share the lock when there is one; a table no writer has touched
// has none, and a rename or a torn tail is never half-visible anyway.
TableLock readLock(const std::string& path) {
  TableLock lock;
  lock.acquire(io::sidePaths(path).lock, LockKind::shared);
  return lock;
}

// What every write starts with: the exclusive lock, then the removal of a
// temporary file that a crashed write left.
bool beginWrite(const io::SidePaths& side, TableLock& lock) {
  if (!lock.acquire(side.lock, LockKind::exclusive)) return false;
  fileLayer().remove(side.temp);
  return true;
}

std::int64_t wholeRecordsEnd(std::int64_t size, std::int64_t dataOffset, std::int64_t width) {
  if (size <= dataOffset) return dataOffset;
  return dataOffset + (size - dataOffset) / width * width;
}

void scanRows(const std::string& path, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
              RowList& rows, const std::string& field, const std::function<bool(const std::string&)>& test) {
  const int width = recordWidthOf(fields);
  if (fields.empty() || width <= 0) return;
  TableLock lock = readLock(path);
  File file(path, OpenMode::read);
  if (!file.isOpen()) return;
  const RecordView view(fields);
  const int index = fieldIndex(fields, field);
  RecordReader reader(file.id(), dataOffset, static_cast<std::size_t>(width));
  while (const unsigned char* record = reader.next())
    if (test(view.value(index, record))) rows.push_back(view.row(record));
}

// The records are laid out by the handle's fields: write only into a file
// whose header still says the same.
bool headerMatches(FileId file, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
                   Header& header) {
  return readHeader(file, header) && sameLayout(header.fields, fields) &&
         static_cast<std::int64_t>(header.length()) == dataOffset;
}

bool hasIdField(const std::vector<FieldDef>& fields) {
  for (const FieldDef& f : fields)
    if (holdsId(f)) return true;
  return false;
}

// With the counter at its limit: the lowest id that no record holds.
bool lowestFreeId(FileId file, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
                  std::uint16_t& id) {
  std::size_t keyOffset = 0;
  for (const FieldDef& f : fields) {
    if (holdsId(f)) break;
    keyOffset += static_cast<std::size_t>(f.width);
  }
  std::vector<bool> held(static_cast<std::size_t>(layout::kMaxNumber) + 1, false);
  RecordReader reader(file, dataOffset, static_cast<std::size_t>(recordWidthOf(fields)));
  while (const unsigned char* record = reader.next()) held[decodeU16(record + keyOffset)] = true;
  if (reader.failed()) return false;
  for (std::size_t i = 0; i < held.size(); ++i)
    if (!held[i]) {
      id = static_cast<std::uint16_t>(i);
      return true;
    }
  return false;
}

}  // namespace

Table::Table(std::string path) : path_(std::move(path)) {
  TableLock lock = readLock(path_);
  File file(path_, OpenMode::read);
  if (!file.isOpen()) return;
  Header header;
  if (!readHeader(file.id(), header)) return;
  dataOffset_ = static_cast<int64_t>(header.length());
  fields_ = std::move(header.fields);
  idCounter_ = header.idCounter;
}

bool Table::exists() const {
  TableLock lock = readLock(path_);
  File file(path_, OpenMode::read);
  if (!file.isOpen()) return false;
  unsigned char magic[layout::kMagicSize];
  if (fileLayer().readAt(file.id(), layout::kMagicOffset, magic, sizeof magic) !=
      static_cast<long long>(sizeof magic))
    return false;
  return magic[0] == layout::kMagic[0] && magic[1] == layout::kMagic[1];
}

int Table::recordWidth() const {
  return recordWidthOf(fields_);
}

// Counted from a read-only access: the original opened the file for appending
// to learn its length, and so showed 0 for a file it could not write.
long Table::recordCount() const {
  const int width = recordWidth();
  if (fields_.empty() || width <= 0) return 0;
  TableLock lock = readLock(path_);
  File file(path_, OpenMode::read);
  std::int64_t size = 0;
  if (!file.isOpen() || !fileLayer().size(file.id(), size) || size <= dataOffset_) return 0;
  return static_cast<long>((size - dataOffset_) / width);
}

void Table::select(RowList& rows, const std::string& field, const std::string& value) const {
  scanRows(path_, fields_, dataOffset_, rows, field, [&value](const std::string& v) { return v == value; });
}

void Table::selectContaining(RowList& rows, const std::string& field, const std::string& text) const {
  // strstr: the text up to its first zero byte.
  const std::string needle(text.c_str());
  scanRows(path_, fields_, dataOffset_, rows, field,
           [&needle](const std::string& v) { return v.find(needle) != std::string::npos; });
}

bool Table::create(const std::vector<FieldDef>& fields) {
  // The format cannot hold: no fields, more than 255, long names or wide fields cannot be written.
  if (!Header::encodable(fields)) return false;
  const io::SidePaths side = io::sidePaths(path_);
  TableLock lock;
  if (!beginWrite(side, lock)) return false;
  // Like "w+b": a file that is there must be writable; a folder is not a table.
  OpenError error = OpenError::none;
  File existing(path_, OpenMode::readWrite, &error);
  if (!existing.isOpen() && error != OpenError::notFound) return false;
  const std::string bytes = Header::forNewTable(fields).encode();
  if (!io::replaceFile(path_, side, existing,
                       [&bytes](io::Sink& sink) { return sink.put(bytes.data(), bytes.size()); }))
    return false;
  fields_ = fields;
  dataOffset_ = static_cast<int64_t>(bytes.size());
  return true;
}

bool Table::append(const Row& row) {
  const int width = recordWidth();
  if (fields_.empty() || width <= 0) return false;
  std::vector<unsigned char> record(static_cast<std::size_t>(width));
  if (!encodeRecord(fields_, row, record)) return false;

  const io::SidePaths side = io::sidePaths(path_);
  TableLock lock;
  if (!beginWrite(side, lock)) return false;
  FileLayer& fs = fileLayer();
  File file(path_, OpenMode::readWrite);
  if (!file.isOpen()) return false;
  Header header;
  std::int64_t size = 0;
  if (!headerMatches(file.id(), fields_, dataOffset_, header) || !fs.size(file.id(), size)) return false;
  const std::int64_t at = wholeRecordsEnd(size, dataOffset_, width);

  // The counter as the file holds it now, not this handle's copy of it.
  const std::uint16_t counter = header.idCounter;
  std::uint16_t id = counter;
  std::uint16_t next = counter;
  if (counter < layout::kMaxNumber) {
    next = static_cast<std::uint16_t>(counter + 1);
  } else if (hasIdField(fields_) && !lowestFreeId(file.id(), fields_, dataOffset_, id)) {
    return false;  // every id is held
  }
  putId(fields_, id, record);

  if (next != counter) {
    unsigned char bytes[layout::kIdCounterSize];
    encodeU16(next, bytes);
    if (!fs.writeAt(file.id(), layout::kIdCounterOffset, bytes, sizeof bytes) || !fs.sync(file.id()))
      return false;  // at worst an id skipped
  }
  idCounter_ = next;

  // Undoing a record that was not made durable leaves the records as they
  // were; only the skipped id shows.
  auto undo = [&](FileId target) {
    fs.truncate(target, at);
    fs.sync(target);
  };
  if (!fs.writeAt(file.id(), at, record.data(), record.size()) || !fs.sync(file.id())) {
    undo(file.id());
    return false;
  }
  if (!file.close()) {
    File again(path_, OpenMode::readWrite);
    if (again.isOpen()) undo(again.id());
    return false;
  }
  return true;
}

bool Table::update(const Row& row, const std::string& field, const std::string& value) {
  const int width = recordWidth();
  if (fields_.empty() || width <= 0) return false;  // no rows: nothing matches
  std::vector<unsigned char> record(static_cast<std::size_t>(width));
  if (!encodeRecord(fields_, row, record)) return false;

  const io::SidePaths side = io::sidePaths(path_);
  TableLock lock;
  if (!beginWrite(side, lock)) return false;
  File file(path_, OpenMode::readWrite);
  if (!file.isOpen()) return false;
  Header header;
  std::int64_t size = 0;
  if (!headerMatches(file.id(), fields_, dataOffset_, header) || !fileLayer().size(file.id(), size))
    return false;

  // The first match only; later records are not looked at.
  const RecordView view(fields_);
  const int index = fieldIndex(fields_, field);
  RecordReader reader(file.id(), dataOffset_, static_cast<std::size_t>(width));
  const unsigned char* match = nullptr;
  while ((match = reader.next()) != nullptr)
    if (view.value(index, match) == value) break;
  if (match == nullptr) return false;
  const std::int64_t at = reader.position();
  keepIds(fields_, match, record);

  return io::replaceFile(path_, side, file, [&](io::Sink& sink) {
    return io::copyRange(file.id(), 0, at, sink) && sink.put(record.data(), record.size()) &&
           io::copyRange(file.id(), at + width, size, sink);
  });
}

bool Table::remove(const std::string& field, const std::string& value) {
  const io::SidePaths side = io::sidePaths(path_);
  TableLock lock;
  if (!beginWrite(side, lock)) return false;
  File file(path_, OpenMode::readWrite);
  if (!file.isOpen()) return false;
  const int width = recordWidth();
  if (fields_.empty() || width <= 0) return true;  // no rows: nothing to remove
  Header header;
  std::int64_t size = 0;
  if (!headerMatches(file.id(), fields_, dataOffset_, header) || !fileLayer().size(file.id(), size))
    return false;

  const RecordView view(fields_);
  const int index = fieldIndex(fields_, field);
  RecordReader finder(file.id(), dataOffset_, static_cast<std::size_t>(width));
  const unsigned char* record = nullptr;
  while ((record = finder.next()) != nullptr)
    if (view.value(index, record) == value) break;
  if (finder.failed()) return false;
  if (record == nullptr) return true;  // nothing matched: the file is left alone
  const std::int64_t first = finder.position();
  const std::int64_t end = wholeRecordsEnd(size, dataOffset_, width);

  // What the original's moves leave: the header, the records that do not
  // match in their order, then whatever partial record followed them.
  return io::replaceFile(path_, side, file, [&](io::Sink& sink) {
    if (!io::copyRange(file.id(), 0, first, sink)) return false;
    RecordReader rest(file.id(), first + width, static_cast<std::size_t>(width));
    while (const unsigned char* r = rest.next())
      if (view.value(index, r) != value && !sink.put(r, static_cast<std::size_t>(width))) return false;
    return !rest.failed() && io::copyRange(file.id(), end, size, sink);
  });
}

}  // namespace store
