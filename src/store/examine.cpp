/*
 * Examines one table file and reports what it finds as a value, failures included. The checks run
 * from the outside in: lock, file, header, journal, sizes, then records if the caller wants them.
 * The first step that fails decides the result, and the shared lock is held until the function
 * returns.
 */
#include "store/examine.h"

#include "store/byte_order.h"
#include "store/field_codec.h"
#include "store/journal.h"
#include "store/reading.h"
#include "store/table_io.h"

namespace store {

namespace {

// Fields lie one after another without gaps, so the pointer moves on by each field's width.
std::vector<std::string> valuesOf(const std::vector<FieldDef>& fields, const unsigned char* record) {
  std::vector<std::string> values;
  for (const FieldDef& f : fields) {
    values.push_back(f.isNumber() ? numberText(decodeU16(record)) : decodeText(record, f.width));
    record += f.width;
  }
  return values;
}

Examination unreadable(const Status& why, Examination::Found found = Examination::Found::kUnreadable) {
  Examination out;
  out.found = found;
  out.reason = why.reason();
  return out;
}

}  // namespace

Examination examine(const std::string& path, const std::function<bool(const Header&)>& wanted,
                    std::size_t most) {
  // Declared before the file, so the file is closed before the lock is let go.
  io::TableLock lock;
  if (const Status locked = lock.acquire(io::sidePaths(path).lock, LockKind::kShared); !locked)
    return unreadable(locked);
  io::File file;
  if (const Status opened = file.open(path, OpenMode::kRead); !opened) {
    if (opened.code() == Code::kNotFound) return unreadable(opened, Examination::Found::kMissing);
    return unreadable(opened, opened.code() == Code::kNotRegular ? Examination::Found::kNotRegular
                                                                 : Examination::Found::kUnreadable);
  }
  const Result<std::int64_t> size = fileLayer().size(file.id());
  if (!size) return unreadable(size.status());
  Result<Header> header = io::readHeader(file.id());
  if (!header) {
    const Status& why = header.status();
    if (why.code() != Code::kNotATable) return unreadable(why);
    return unreadable(why, why.reason() == reason::kDamagedHeader ? Examination::Found::kDamagedHeader
                                                                  : Examination::Found::kNotATable);
  }
  Examination out;
  out.header = std::move(*header);
  out.found = Examination::Found::kTable;
  // Looked up before the early returns below, so a journal is reported even when no records are
  // read.
  const io::JournalFinding journal = io::findJournal(path, file.id(), out.header);
  out.refusedJournal = journal.refused;
  if (journal.earlier) out.earlierJournal = io::sidePaths(path).journal;
  const std::vector<FieldDef>& fields = out.header.fields;
  const std::int64_t width = io::recordWidthOf(fields);
  const auto dataOffset = static_cast<std::int64_t>(out.header.length());
  // With data from byte 100, a file of 157 bytes and records of 25, the body is 57: two whole
  // records and 7 bytes over. A file shorter than its header counts as empty.
  const std::int64_t body = *size > dataOffset ? *size - dataOffset : 0;
  if (width <= 0) return out;
  out.recordCount = body / width;
  out.partialBytes = body % width;
  if (!wanted(out.header)) return out;

  // Inside this hold of the lock: the batches see the table as it is now.
  std::vector<unsigned char> batch;
  const auto all = [](const unsigned char*) { return true; };
  // readBatch moves `next` on and makes it negative at the end.
  for (std::int64_t next = dataOffset; next >= 0 && out.records.size() < most;) {
    if (const Status read =
            io::readBatch(path, fields, dataOffset, all, most - out.records.size(), next, batch);
        !read)
      return unreadable(read);
    for (std::size_t at = 0; at < batch.size(); at += static_cast<std::size_t>(width))
      out.records.push_back(valuesOf(fields, batch.data() + at));
  }
  return out;
}

}  // namespace store
