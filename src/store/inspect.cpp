/*
 * Describes a table file: what kind of file it is, its header, how many records its size makes
 * room for and, if the callback accepts the header, up to a given number of records as text. One
 * shared lock spans the whole look, so counts and records come from the same state. A failure
 * returns a fresh result holding only a kind and a reason.
 */
#include "store/inspect.h"

#include "store/byte_order.h"
#include "store/error.h"
#include "store/field_codec.h"
#include "store/reading.h"
#include "store/table_io.h"

namespace store {

namespace {

// The record must hold the sum of the widths: with widths 2 and 10, the second field is read from
// byte 2.
std::vector<std::string> valuesOf(const std::vector<FieldDef>& fields, const unsigned char* record) {
  std::vector<std::string> values;
  for (const FieldDef& f : fields) {
    values.push_back(f.isNumber() ? numberText(decodeU16(record)) : decodeText(record, f.width));
    record += f.width;
  }
  return values;
}

// Takes its reason from lastError() at the moment of the call, so it belongs directly after the
// failing step.
Inspection unreadable(Inspection::Found found = Inspection::Found::unreadable) {
  Inspection out;
  out.found = found;
  out.reason = lastError();
  return out;
}

}  // namespace

Inspection inspect(const std::string& path, const std::function<bool(const Header&)>& wanted,
                   std::size_t most) {
  io::TableLock lock;
  if (!lock.acquire(io::sidePaths(path).lock, LockKind::shared)) return unreadable();
  OpenError error = OpenError::none;
  io::File file(path, OpenMode::read, &error);
  if (!file.isOpen()) {
    if (error == OpenError::notFound) return unreadable(Inspection::Found::missing);
    return unreadable(lastError() == reason::kNotRegular ? Inspection::Found::notRegular
                                                         : Inspection::Found::unreadable);
  }
  Inspection out;
  std::int64_t size = 0;
  if (!fileLayer().size(file.id(), size)) return unreadable();
  if (!io::readHeader(file.id(), out.header)) {
    if (lastError() == reason::kNotATable) return unreadable(Inspection::Found::notATable);
    if (lastError() == reason::kDamagedHeader) return unreadable(Inspection::Found::damagedHeader);
    return unreadable();
  }
  out.found = Inspection::Found::table;
  out.refusedJournal = io::refusedJournal(path, file.id(), out.header);
  const std::vector<FieldDef>& fields = out.header.fields;
  const std::int64_t width = io::recordWidthOf(fields);
  const auto dataOffset = static_cast<std::int64_t>(out.header.length());
  // A file of 45 bytes with data at 20 and width 10 gives 2 records and 5 partial bytes.
  const std::int64_t body = size > dataOffset ? size - dataOffset : 0;
  // A zero width cannot divide the body.
  if (width <= 0) return out;
  out.recordCount = body / width;
  out.partialBytes = body % width;
  if (!wanted(out.header)) return out;

  // Inside this hold of the lock: the batches see the table as it is now.
  std::vector<unsigned char> batch;
  const auto all = [](const unsigned char*) { return true; };
  // readBatch sets next to -1 once the table is read through, which ends the loop before the limit
  // is reached.
  for (std::int64_t next = dataOffset; next >= 0 && out.records.size() < most;) {
    if (!io::readBatch(path, fields, dataOffset, all, most - out.records.size(), next, batch))
      return unreadable();
    for (std::size_t at = 0; at < batch.size(); at += static_cast<std::size_t>(width))
      out.records.push_back(valuesOf(fields, batch.data() + at));
  }
  return out;
}

}  // namespace store
