// Every table operation on a file of arbitrary bytes, on the real file
// system, checked against what must hold afterwards:
//  - a scan returns exactly the whole records that match, in file order;
//  - append adds one record after the last whole one, holding the row's
//    values and an id no record held; the header changes only in its counter;
//  - update rewrites the first match only, keeping its id; nothing else
//    changes;
//  - remove (of one value or of any of several) leaves the records that do
//    not match, in order, and the header;
//  - create writes exactly a new header;
//  - an operation that fails leaves the file as it was (append: but for the
//    counter, which may have been raised);
//  - nothing is left beside the table but its lock file and the journal of
//    its in-place updates.
// Some operations run under a file-size limit (RLIMIT_FSIZE): a real write
// failure (EFBIG) at whatever point the limit falls. A write that fails
// then must leave the file as it was, and the next operation works.
//
// Input: an operation byte (bit 7: no file; bit 6: a file-size limit, whose
// byte follows), two selector bytes, a length byte and that many bytes of
// values, then the table file's bytes.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "require.h"
#include "store/byte_order.h"
#include "store/header.h"
#include "store/layout.h"
#include "store/row.h"
#include "store/table.h"

namespace {

namespace fs = std::filesystem;
namespace layout = store::layout;
using fuzz::require;

// This input's operation runs under a file-size limit: it may fail.
bool faulted = false;
// Operations the limit made fail, over the whole run.
long faultsInjected = 0;

// Writes at or past `limit` bytes into any file fail with EFBIG while this
// lives (SIGXFSZ is ignored, so the write returns the error).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min(limit, saved_.rlim_max);
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_;
};

// A private folder, in memory when the system offers one: the operations
// sync every write.
// Made once per process and removed at its exit; never destroyed before that.
const fs::path& folder() {
  static const fs::path* dir = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string templ = (base / "carbook-fuzz-XXXXXX").string();
    require(mkdtemp(templ.data()) != nullptr, "cannot make the work folder");
    const fs::path* made = new fs::path(templ);
    std::signal(SIGXFSZ, SIG_IGN);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder(), ec);
      std::fprintf(stderr, "faults injected: %ld\n", faultsInjected);
    });
    return made;
  }();
  return *dir;
}

std::string tablePath() {
  return (folder() / "t.bas").string();
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void clearFolder() {
  for (const auto& entry : fs::directory_iterator(folder())) fs::remove_all(entry.path());
}

// Besides the table, only its lock file and its journal may remain.
void requireNothingBeside() {
  for (const auto& entry : fs::directory_iterator(folder())) {
    const std::string name = entry.path().filename().string();
    require(name == "t.bas" || name == ".t.bas.lock" || name == ".t.bas.journal",
            "a file was left beside the table");
  }
}

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::string bytes(std::size_t n) {
    n = std::min(n, size);
    std::string out(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return out;
  }
};

// The file as the format describes it, read independently of the store.
struct Model {
  bool hasHeader = false;
  store::Header header;
  std::size_t headerLength = 0;
  std::size_t width = 0;
  std::vector<std::string> records;  // whole records' bytes, in file order

  explicit Model(const std::string& bytes) {
    if (!store::Header::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), header))
      return;
    hasHeader = true;
    headerLength = header.length();
    for (const store::FieldDef& f : header.fields) width += static_cast<std::size_t>(f.width);
    if (width == 0) return;
    for (std::size_t at = headerLength; at + width <= bytes.size(); at += width)
      records.push_back(bytes.substr(at, width));
  }
  bool usable() const { return hasHeader && !header.fields.empty() && width > 0; }
  std::size_t offset(std::size_t field) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < field; ++i) at += static_cast<std::size_t>(header.fields[i].width);
    return at;
  }
  // A field's value as text: numbers in decimal, texts up to the first zero.
  std::string value(const std::string& record, std::size_t field) const {
    const store::FieldDef& f = header.fields[field];
    const char* at = record.data() + offset(field);
    if (f.width == layout::kNumberWidth)
      return std::to_string(store::decodeU16(reinterpret_cast<const unsigned char*>(at)));
    const std::string raw(at, static_cast<std::size_t>(f.width));
    return raw.substr(0, raw.find('\0'));
  }
  // By name, as Row::get finds it: the first field of that name, or "Empty".
  std::string valueOf(const std::string& record, const std::string& name) const {
    for (std::size_t i = 0; i < header.fields.size(); ++i)
      if (header.fields[i].name == name) return value(record, i);
    return "Empty";
  }
  bool holdsId(std::size_t field) const {
    return header.fields[field].key && header.fields[field].width == layout::kNumberWidth;
  }
};

// Values of a row for the table's fields, and whether every number is one
// the store can write.
struct MadeRow {
  store::Row row;
  bool storable = true;
};

// A number field's text as the format converts it (leading white space, a
// sign, the digits up to the first other character; none give 0), or
// nothing when it lies outside 0..65535.
std::optional<unsigned long> numberOf(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) && text[i] != '\0') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + static_cast<unsigned long>(text[i] - '0');
    if (n > static_cast<unsigned long>(layout::kMaxNumber)) return std::nullopt;
  }
  if (negative && n != 0) return std::nullopt;
  return n;
}

MadeRow makeRow(const Model& model, Input& in) {
  MadeRow made;
  for (const store::FieldDef& f : model.header.fields) {
    const std::uint8_t how = in.byte();
    if (how == 0xFF) continue;  // no cell: the store writes "Empty" or 0
    std::string value;
    if (f.width == layout::kNumberWidth) {
      const unsigned n = (static_cast<unsigned>(in.byte()) << 8) | in.byte();
      // Now and then a number outside 0..65535, which must be refused.
      value = std::to_string(how == 0xFE ? 65536ul + n : n);
    } else {
      value = in.bytes(in.byte() % 64);
    }
    made.row.add(f.name, f.width).setValue(value);
  }
  // Every field takes the first cell of its name; the id is never taken from the row.
  for (std::size_t i = 0; i < model.header.fields.size(); ++i) {
    const store::FieldDef& f = model.header.fields[i];
    if (f.width == layout::kNumberWidth && !model.holdsId(i) && !numberOf(made.row.get(f.name)))
      made.storable = false;
  }
  return made;
}

// What the store must have written for `row` in a field other than the id.
std::string expectedValue(const store::FieldDef& f, const store::Row& row) {
  const std::string given = row.get(f.name);
  if (f.width == layout::kNumberWidth) return std::to_string(numberOf(given).value_or(0));
  const std::string upToZero = given.substr(0, given.find('\0'));
  return upToZero.substr(0, static_cast<std::size_t>(f.width));
}

void requireRecordHolds(const Model& model, const std::string& record, const store::Row& row) {
  for (std::size_t i = 0; i < model.header.fields.size(); ++i) {
    if (model.holdsId(i)) continue;
    // Two fields of one name both take the first cell of that name.
    require(model.value(record, i) == expectedValue(model.header.fields[i], row),
            "a written record does not hold the row's values");
  }
}

std::string withoutCounter(const std::string& bytes) {
  std::string out = bytes;
  if (out.size() >= layout::kIdCounterOffset + layout::kIdCounterSize)
    out.replace(layout::kIdCounterOffset, layout::kIdCounterSize, layout::kIdCounterSize, '\0');
  return out;
}

void checkScan(const Model& model, const store::RowList& rows, const std::string& field, bool containing,
               const std::string& value) {
  std::vector<const std::string*> expected;
  if (model.usable()) {
    const std::string needle = value.substr(0, value.find('\0'));
    for (const std::string& r : model.records) {
      const std::string v = model.valueOf(r, field);
      if (containing ? v.find(needle) != std::string::npos : v == value) expected.push_back(&r);
    }
  }
  require(rows.size() == expected.size(), "a scan returned another number of rows than match");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& cells = rows[i].cells();
    require(cells.size() == model.header.fields.size(), "a row lacks cells");
    for (std::size_t f = 0; f < cells.size(); ++f) {
      require(cells[f].name == model.header.fields[f].name, "a cell has the wrong name");
      require(cells[f].value == model.value(*expected[i], f), "a cell has the wrong value");
    }
  }
}

void checkAppend(const Model& before, const std::string& old, const std::string& now, const MadeRow& made,
                 bool ok) {
  if (!ok) {
    require(faulted || !(before.usable() && made.storable), "append failed on a sound table");
    // The whole records and the header but its counter are as they were. A
    // partial record at the end is no record: the append would have written
    // over it, and may have cut it off.
    const std::size_t end =
        before.usable() ? before.headerLength + before.records.size() * before.width : old.size();
    require(now.size() >= end && now.size() <= old.size(), "a failed append changed the file's records");
    require(withoutCounter(now.substr(0, end)) == withoutCounter(old.substr(0, end)),
            "a failed append changed more than the counter");
    return;
  }
  require(before.usable() && made.storable, "append accepted what it cannot write");
  const std::size_t end = before.headerLength + before.records.size() * before.width;
  require(now.size() == end + before.width, "append did not add one record after the last whole one");
  require(withoutCounter(now.substr(0, end)) == withoutCounter(old.substr(0, end)),
          "append changed more of the header and records than the counter");
  const std::string record = now.substr(end);
  requireRecordHolds(before, record, made.row);

  const std::uint16_t counter = before.header.idCounter;
  const std::uint16_t after = store::decodeU16(reinterpret_cast<const unsigned char*>(now.data()) + 4);
  for (std::size_t i = 0; i < before.header.fields.size(); ++i) {
    if (!before.holdsId(i)) continue;
    const std::string id = before.value(record, i);
    for (const std::string& r : before.records)
      require(before.value(r, i) != id, "append handed out an id a record holds");
    const unsigned n = static_cast<unsigned>(std::stoul(id));
    if (counter < layout::kMaxNumber) {
      require(n >= counter, "append handed out an id below a sound counter");
      require(after == std::min<unsigned>(n + 1, layout::kMaxNumber), "the counter is not past the new id");
    } else if (n == layout::kMaxNumber) {
      require(after == 0, "the counter did not wrap past the limit's id");  // its two bytes wrap
    } else {
      require(after == layout::kMaxNumber, "the counter left its limit");  // the limit's id is held
    }
    break;  // the first key holds the id
  }
}

// The record update must change: the first whose field has the value.
std::optional<std::size_t> firstMatch(const Model& model, const std::string& field,
                                      const std::string& value) {
  if (!model.usable()) return std::nullopt;
  for (std::size_t i = 0; i < model.records.size(); ++i)
    if (model.valueOf(model.records[i], field) == value) return i;
  return std::nullopt;
}

void checkUpdate(const Model& before, const std::string& old, const std::string& now, const MadeRow& made,
                 const std::string& field, const std::string& value, bool ok) {
  const std::optional<std::size_t> match = firstMatch(before, field, value);
  if (!ok) {
    require(faulted || !match || !made.storable, "update failed on a sound table with a match");
    require(now == old, "a failed update changed the file");
    return;
  }
  require(match && made.storable, "update succeeded without a match");
  require(now.size() == old.size(), "update changed the file's size");
  const std::size_t at = before.headerLength + *match * before.width;
  require(now.substr(0, at) == old.substr(0, at), "update changed what lies before the match");
  require(now.substr(at + before.width) == old.substr(at + before.width),
          "update changed what follows the match");
  const std::string record = now.substr(at, before.width);
  requireRecordHolds(before, record, made.row);
  for (std::size_t i = 0; i < before.header.fields.size(); ++i)
    if (before.holdsId(i))
      require(before.value(record, i) == before.value(before.records[*match], i), "update changed an id");
}

void checkRemove(const Model& before, const std::string& old, const std::string& now,
                 const std::string& field, const std::vector<std::string>& values, bool ok) {
  if (!ok) {
    require(faulted || !before.usable(), "remove failed on a sound table");
    require(now == old, "a failed remove changed the file");
    return;
  }
  if (!before.usable()) {
    require(now == old, "remove changed a table without records");
    return;
  }
  require(now.compare(0, before.headerLength, old, 0, before.headerLength) == 0, "remove changed the header");
  const Model after(now);
  std::vector<std::string> kept;
  for (const std::string& r : before.records)
    if (std::find(values.begin(), values.end(), before.valueOf(r, field)) == values.end()) kept.push_back(r);
  require(after.records == kept, "remove did not keep exactly the other records, in order");
}

void checkCreate(const std::vector<store::FieldDef>& fields, const std::optional<std::string>& old,
                 const std::optional<std::string>& now, bool ok) {
  if (!store::Header::encodable(fields)) {
    require(!ok, "create accepted fields the format cannot hold");
    require(now == old, "a refused create changed the file");
    return;
  }
  if (!ok) {
    require(faulted, "create failed");
    require(now == old, "a failed create changed the file");
    return;
  }
  require(now.has_value(), "create left no file");
  const Model made(*now);
  require(made.hasHeader && made.headerLength == now->size(), "create wrote more or less than a header");
  require(made.header.idCounter == 0, "a new table's counter is not 0");
  require(store::sameLayout(made.header.fields, fields), "create wrote other fields");
}

std::vector<store::FieldDef> makeFields(Input& in) {
  std::vector<store::FieldDef> fields;
  const std::size_t count = in.byte() % 6;  // 0 is a list the format cannot hold
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t kind = in.byte();
    const std::int32_t width = kind % 3 == 0 ? 2 : kind % 3 == 1 ? 50 : kind;
    fields.emplace_back(in.bytes(in.byte() % 8), width, kind & 0x80);
  }
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const std::uint8_t op = in.byte();
  faulted = op & 0x40;
  const rlim_t limit = faulted ? in.byte() * 8u : 0;
  const std::uint8_t fieldChoice = in.byte();
  const std::uint8_t valueChoice = in.byte();
  const std::string values = in.bytes(in.byte());
  const std::string file(reinterpret_cast<const char*>(in.data), in.size);

  clearFolder();
  const std::string path = tablePath();
  const bool present = !(op & 0x80);  // high bit: no file at all
  if (present) std::ofstream(path, std::ios::binary) << file;
  const std::optional<std::string> old = readFile(path);
  const Model before(old.value_or(""));

  // A field of the table, or a name it lacks; a value a record holds, or any.
  std::string field = "nofield";
  if (before.hasHeader && fieldChoice < before.header.fields.size())
    field = before.header.fields[fieldChoice].name;
  std::string value = values;
  if (valueChoice < 0x80 && !before.records.empty())
    value = before.valueOf(before.records[valueChoice % before.records.size()], field);
  Input rowInput{reinterpret_cast<const std::uint8_t*>(values.data()), values.size()};

  store::Table table(path);
  require(table.exists().ok() == (old && old->size() >= 2 && old->compare(0, 2, "AB") == 0),
          "exists() is not the magic test");
  if (!before.hasHeader) require(table.fields().empty(), "a handle has fields without a header");
  if (before.hasHeader && table.exists().ok()) {
    require(store::sameLayout(table.fields(), before.header.fields), "the handle read other fields");
    require(table.idCounter() == before.header.idCounter, "the handle read another counter");
  }

  std::optional<FileSizeLimit> fault;
  if (faulted) fault.emplace(limit);
  bool wrote = false, ok = true;
  // The file as every reader sees it after a write: the limit lifted, and
  // the writes its journal holds played into it, as the next operation does.
  const auto written = [&] {
    fault.reset();
    std::error_code ec;
    if (fs::exists(folder() / ".t.bas.journal", ec))
      static_cast<void>(store::Table(path).remove("nofield", "x"));
    return readFile(path);
  };
  switch ((op & 0x3F) % 8) {
    case 0:
    case 1: {
      store::RowList rows;
      const bool containing = (op & 0x3F) % 8 == 1;
      const store::Status read =
          containing ? table.selectContaining(rows, field, value) : table.select(rows, field, value);
      require(read.ok() || !before.hasHeader, "a scan of a table with a header failed");
      checkScan(before, rows, field, containing, value);
      require(readFile(path) == old, "a scan changed the file");
      break;
    }
    case 2: {
      const store::Result<long> count = table.recordCount();
      require(count.ok() ? *count == static_cast<long>(before.usable() ? before.records.size() : 0)
                         : !before.hasHeader,
              "recordCount is wrong");
      require(readFile(path) == old, "counting changed the file");
      break;
    }
    case 3: {
      const std::vector<store::FieldDef> fields = makeFields(rowInput);
      wrote = true;
      ok = table.create(fields).ok();
      checkCreate(fields, old, written(), ok);
      break;
    }
    case 4: {
      const MadeRow made = makeRow(before, rowInput);
      wrote = true;
      ok = table.append(made.row).ok();
      const std::optional<std::string> now = written();
      require(now.has_value() == old.has_value(), "append made or lost the file");
      if (now) checkAppend(before, *old, *now, made, ok);
      break;
    }
    case 5: {
      const MadeRow made = makeRow(before, rowInput);
      wrote = true;
      ok = table.update(made.row, field, value).ok();
      const std::optional<std::string> now = written();
      require(now.has_value() == old.has_value(), "update made or lost the file");
      if (now) checkUpdate(before, *old, *now, made, field, value, ok);
      break;
    }
    case 6: {
      wrote = true;
      ok = table.remove(field, value).ok();
      const std::optional<std::string> now = written();
      require(now.has_value() == old.has_value(), "remove made or lost the file");
      if (now) checkRemove(before, *old, *now, field, {value}, ok);
      break;
    }
    case 7: {
      // The value chosen and the one of the next record, or the values' bytes.
      std::vector<std::string> any{value, values};
      if (!before.records.empty())
        any[1] = before.valueOf(before.records[(valueChoice + 1u) % before.records.size()], field);
      wrote = true;
      ok = table.removeAny(field, any).ok();
      const std::optional<std::string> now = written();
      require(now.has_value() == old.has_value(), "removeAny made or lost the file");
      if (now) checkRemove(before, *old, *now, field, any, ok);
      break;
    }
  }
  fault.reset();
  if (faulted && wrote && !ok) ++faultsInjected;
  requireNothingBeside();

  // After a failure the table works as before: a write that changes
  // nothing succeeds, changes nothing and leaves nothing beside.
  if (faulted && wrote && !ok && before.usable()) {
    const std::optional<std::string> failed = readFile(path);
    require(store::Table(path).remove("nofield", "x").ok(), "the write after a failed one failed");
    require(readFile(path) == failed, "the write after a failed one changed the table");
    requireNothingBeside();
  }
  return 0;
}
