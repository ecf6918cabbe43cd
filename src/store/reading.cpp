/*
 * Reads a table's header and records, and works out where fields lie inside a record. Record reads
 * go through one locked walk that opens the table, loads its journal and hands each record to a
 * callback, with the journal's changes applied in memory only. Callers resume a walk through a
 * file offset that becomes -1 at the end of the table.
 */
#include "store/reading.h"

#include "store/journal.h"
#include "store/layout.h"
#include "store/table_io.h"

namespace store::io {

Result<Header> readHeader(FileId file) {
  // Room for the longest header, 6 + 255 * 258 = 65796 bytes; a shorter file gives fewer, and
  // decoding is held to the count really read.
  std::vector<unsigned char> bytes(layout::kMaxHeaderSize);
  const Result<std::size_t> got = fileLayer().readAt(file, 0, bytes.data(), bytes.size());
  if (!got) return got.status();
  Header header;
  if (Header::decode(bytes.data(), *got, header)) return header;
  return Status::failure(beginsWithMagic(bytes.data(), *got) ? reason::kDamagedHeader : reason::kNotATable,
                         Code::kNotATable);
}

// The largest sum the format allows, 255 * 65535, still fits an int.
int recordWidthOf(const std::vector<FieldDef>& fields) {
  int width = 0;
  for (const FieldDef& f : fields) width += f.width;
  return width;
}

// Widths 2, 10 and 2 give offsets 0, 2 and 12.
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

// The first field of that name wins. The result points into `fields`, which must outlive it.
FieldAt fieldAt(const std::vector<FieldDef>& fields, const std::string& name) {
  FieldAt at;
  for (const FieldDef& f : fields) {
    if (f.name == name) {
      at.field = &f;
      return at;
    }
    at.offset += static_cast<std::size_t>(f.width);
  }
  // The walk has summed every width by now; a name not found reports offset 0 instead.
  at.offset = 0;
  return at;
}

Status visitLocked(const std::string& path, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
                   std::int64_t& next, const std::function<bool(const unsigned char*)>& visit) {
  const auto width = static_cast<std::size_t>(recordWidthOf(fields));
  const SidePaths side = sidePaths(path);
  TableLock lock;
  if (const Status locked = lock.acquire(side.lock, LockKind::kShared); !locked) return locked;
  File file;
  if (const Status opened = file.open(path, OpenMode::kRead); !opened) return opened;
  Journal journal(side.journal, dataOffset, width, idOffsetsOf(fields));
  // A refused journal is no failure here: it holds no entries, so the records are read as the
  // table has them.
  if (const Status loaded = journal.load(file.id()); !loaded) return loaded;
  RecordReader reader(file.id(), next, width);
  std::vector<unsigned char> mended;
  while (const unsigned char* record = reader.next()) {
    if (journal.changes(reader.position())) {
      // The copy lives outside the loop body because `record` points into it while visit runs.
      mended = journal.replayed(reader.position(), std::vector<unsigned char>(record, record + width));
      record = mended.data();
    }
    if (!visit(record)) {
      // Resumes after the record just visited, so a stop on the last one leaves next at its end,
      // not -1.
      next = reader.position() + static_cast<std::int64_t>(width);
      return Status();
    }
  }
  if (!reader.status()) return reader.status();
  next = -1;
  return Status();
}

Status readBatch(const std::string& path, const std::vector<FieldDef>& fields, std::int64_t dataOffset,
                 const std::function<bool(const unsigned char*)>& keep, std::size_t most, std::int64_t& next,
                 std::vector<unsigned char>& batch) {
  const auto width = static_cast<std::size_t>(recordWidthOf(fields));
  batch.clear();
  return visitLocked(path, fields, dataOffset, next, [&](const unsigned char* record) {
    if (keep(record)) batch.insert(batch.end(), record, record + width);
    // Checked after the record is added: with most 3 the third kept record stops the walk. Skipped
    // records do not count towards either limit.
    return batch.size() < kBatchBytes && batch.size() / width < most;
  });
}

// Only loads the journal and reports on it; settling is left to a writer. One that cannot be read
// is reported as refused too, with the path and the reason.
JournalFinding findJournal(const std::string& path, FileId table, const Header& header) {
  const std::string journalPath = sidePaths(path).journal;
  Journal journal(journalPath, static_cast<std::int64_t>(header.length()),
                  static_cast<std::size_t>(recordWidthOf(header.fields)), idOffsetsOf(header.fields));
  JournalFinding found;
  if (const Status loaded = journal.load(table); !loaded)
    found.refused = journalPath + ": cannot be read: " + loaded.reason();
  else if (journal.state() == Journal::State::kRefused)
    found.refused = journal.problem();
  else
    found.earlier = journal.state() == Journal::State::kEarlier;
  return found;
}

}  // namespace store::io
