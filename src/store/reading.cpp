#include "store/reading.h"

#include "store/error.h"
#include "store/journal.h"
#include "store/layout.h"
#include "store/table_io.h"

namespace store::io {

bool readHeader(FileId file, Header& header) {
  std::vector<unsigned char> bytes(layout::kMaxHeaderSize);
  const long long got = fileLayer().readAt(file, 0, bytes.data(), bytes.size());
  if (got < 0) return false;
  const auto size = static_cast<std::size_t>(got);
  if (Header::decode(bytes.data(), size, header)) return true;
  setLastError(beginsWithMagic(bytes.data(), size) ? reason::kDamagedHeader : reason::kNotATable);
  return false;
}

int recordWidthOf(const std::vector<FieldDef>& fields) {
  int width = 0;
  for (const FieldDef& f : fields) width += f.width;
  return width;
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

std::vector<std::size_t> idOffsetsOf(const std::vector<FieldDef>& fields) {
  const std::vector<std::size_t> offsets = offsetsOf(fields);
  std::vector<std::size_t> ids;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].holdsId()) ids.push_back(offsets[i]);
  return ids;
}

FieldAt fieldAt(const std::vector<FieldDef>& fields, const std::string& name) {
  FieldAt at;
  for (const FieldDef& f : fields) {
    if (f.name == name) {
      at.field = &f;
      return at;
    }
    at.offset += static_cast<std::size_t>(f.width);
  }
  at.offset = 0;
  return at;
}

bool readBatch(const std::string& path, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
               const std::function<bool(const unsigned char*)>& keep, std::size_t most, std::int64_t& next,
               std::vector<unsigned char>& batch) {
  const auto width = static_cast<std::size_t>(recordWidthOf(fields));
  batch.clear();
  const SidePaths side = sidePaths(path);
  TableLock lock;
  if (!lock.acquire(side.lock, LockKind::shared)) return false;
  File file(path, OpenMode::read);
  if (!file.isOpen()) return false;
  Journal journal(side.journal, dataOffset, width, idOffsetsOf(fields));
  if (!journal.load(file.id())) return false;
  RecordReader reader(file.id(), next, width);
  std::vector<unsigned char> mended;
  while (const unsigned char* record = reader.next()) {
    if (journal.changes(reader.position())) {
      mended = journal.replayed(reader.position(), std::vector<unsigned char>(record, record + width));
      record = mended.data();
    }
    if (keep(record)) batch.insert(batch.end(), record, record + width);
    if (batch.size() >= kBatchBytes || batch.size() / width >= most) {
      next = reader.position() + static_cast<std::int64_t>(width);
      return true;
    }
  }
  if (reader.failed()) return false;
  next = -1;
  return true;
}

std::string refusedJournal(const std::string& path, FileId table, const Header& header) {
  Journal journal(sidePaths(path).journal, static_cast<std::int64_t>(header.length()),
                  static_cast<std::size_t>(recordWidthOf(header.fields)), idOffsetsOf(header.fields));
  if (!journal.load(table)) return sidePaths(path).journal + ": cannot be read: " + lastError();
  return journal.state() == Journal::State::refused ? journal.problem() : std::string();
}

}  // namespace store::io
