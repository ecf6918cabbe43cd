// The folder's registry made new, and worked on as one: a bulk change holds
// the four tables' locks for its life, so nobody writes between its reads
// and its writes and no reader sees half of them. Its writes are durable as
// they are made; a change given up takes them back (the records it added
// removed, the counters put back), as the import always has.

#include <algorithm>
#include <optional>
#include <utility>

#include "registry/bulk.h"
#include "registry/folder.h"
#include "registry/folder_registry.h"
#include "store/table.h"

namespace registry {

namespace {

// The four tables in the order a Contents tells whether each is there.
const TableSchema* const kTables[] = {&districtsTable(), &stationsTable(), &modelsTable(), &carsTable()};

Result<Contents> readContents(const std::string& dir) {
  Folder folder;
  FolderFault fault;
  if (!readFolder(dir, folder, fault)) {
    if (fault.kind == FolderFault::Kind::kNotThisTable)
      return Status::failure(fault.path + ": not a table of the registry", Code::kNotATable);
    return Status::failure(fault.path + ": " + fault.reason);
  }
  Contents contents;
  contents.districts = std::move(folder.districts);
  contents.stations = std::move(folder.stations);
  contents.models = std::move(folder.models);
  contents.cars = std::move(folder.cars);
  // Under the hold the headers are those the records were read with.
  bool* const has[] = {&contents.hasDistricts, &contents.hasStations, &contents.hasModels, &contents.hasCars};
  std::uint16_t* const counters[] = {&contents.counters.districts, &contents.counters.stations,
                                     &contents.counters.models, &contents.counters.cars};
  for (std::size_t i = 0; i < std::size(kTables); ++i) {
    const store::Table handle(kTables[i]->pathIn(dir));
    *has[i] = !handle.missing();
    *counters[i] = static_cast<std::uint16_t>(handle.idCounter());
  }
  return contents;
}

// A record's row with its id, for a table written whole.
template <class Record>
store::Row rowWithId(const Record& record) {
  store::Row row = toRow(record);
  row.add(field::kId, 2).setValue(std::to_string(record.id));
  return row;
}

// The texts of each row fit their fields: a longer one would be cut short
// in the file, and nothing is cut without a word.
Status fits(const std::string& path, const TableSchema& schema, const std::vector<store::Row>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (const store::FieldDef& def : schema.fields)
      if (!def.isNumber() && rows[r].get(def.name).size() > static_cast<std::size_t>(def.width))
        return Status::failure(path + ": the " + def.name + " of record " + std::to_string(r + 1) +
                               " is longer than the field's " + std::to_string(def.width) + " bytes");
  return Status();
}

template <class Record>
std::vector<store::Row> rowsOf(const std::vector<Record>& records) {
  std::vector<store::Row> rows;
  rows.reserve(records.size());
  for (const Record& record : records) rows.push_back(rowWithId(record));
  return rows;
}

// One table of a load, to be written whole.
struct Load {
  const TableSchema* schema;
  std::vector<store::Row> rows;
  std::uint16_t counter;
};

bool holdsARecord(const FolderMark& mark) {
  return std::any_of(std::begin(mark.tables), std::end(mark.tables), [](const TableMark& table) {
    return std::find(table.held.begin(), table.held.end(), true) != table.held.end();
  });
}

class FolderBulk final : public BulkChange {
 public:
  explicit FolderBulk(const std::string& dir) : dir_(dir), hold_(dir) {}
  ~FolderBulk() override {
    if (mark_) static_cast<void>(restoreFolder(dir_, *mark_));
  }

  bool held() const { return static_cast<bool>(hold_); }
  const Status& holdStatus() const { return hold_.status(); }

  Result<Contents> read() override { return readContents(dir_); }
  Status append(const std::vector<District>& records, std::vector<int>* ids) override {
    return appendRecords(records, ids);
  }
  Status append(const std::vector<Model>& records, std::vector<int>* ids) override {
    return appendRecords(records, ids);
  }
  Status append(const std::vector<Station>& records, std::vector<int>* ids) override {
    return appendRecords(records, ids);
  }
  Status append(const std::vector<Car>& records, std::vector<int>* ids) override {
    return appendRecords(records, ids);
  }
  Status load(const Contents& contents) override;
  Status commit() override;

 private:
  template <class Record>
  Status appendRecords(const std::vector<Record>& records, std::vector<int>* ids) {
    if (const Status ready = beginWrites(); !ready) return ready;
    return written(appendAll(dir_, records, ids));
  }
  Status beginWrites();
  Status written(const Status& write);

  std::string dir_;
  FolderHold hold_;
  // What the tables held before the first write; none once committed, or
  // once a failed write was taken back.
  std::optional<FolderMark> mark_;
  // Done while the change takes writes; once it is over (committed, or a
  // write failed), why it takes no more.
  Status ended_;
};

// Before the first write, the four tables are made where missing and their
// ids and counters noted, so a change given up can be taken back.
Status FolderBulk::beginWrites() {
  if (!ended_) return ended_;
  if (mark_) return Status();
  if (const Status ensured = ensureFolder(dir_); !ensured) return ensured;
  Result<FolderMark> mark = markFolder(dir_);
  if (!mark) return mark.status();
  mark_ = std::move(*mark);
  return Status();
}

// A failed write ends the change: what it wrote is taken back at once. When
// that fails too, the registry may hold part of the change, and the failure
// says its outcome is unknown.
Status FolderBulk::written(const Status& write) {
  if (write) return write;
  ended_ = Status::failure(dir_ + ": an earlier write of this change failed");
  const Status undone = restoreFolder(dir_, *mark_);
  mark_.reset();
  return undone ? write : Status::failure(write.reason(), Code::kUnknownOutcome);
}

// Parents before children, as the import writes: a crash never leaves a car
// without its station, nor a station without its district.
Status FolderBulk::load(const Contents& contents) {
  if (const Status ready = beginWrites(); !ready) return ready;
  if (holdsARecord(*mark_))
    return Status::failure(dir_ + ": holds records already; a registry is loaded only where there are none",
                           Code::kAlreadyThere);
  const Counters& counters = contents.counters;
  const Load loads[] = {{&modelsTable(), rowsOf(contents.models), counters.models},
                        {&districtsTable(), rowsOf(contents.districts), counters.districts},
                        {&stationsTable(), rowsOf(contents.stations), counters.stations},
                        {&carsTable(), rowsOf(contents.cars), counters.cars}};
  for (const Load& load : loads)
    if (const Status fit = fits(load.schema->pathIn(dir_), *load.schema, load.rows); !fit) return fit;
  for (const Load& load : loads) {
    const std::string path = load.schema->pathIn(dir_);
    const Status filled = store::Table(path).createFilled(load.schema->fields, load.rows, load.counter);
    if (!filled) return written(filled.about(path));
  }
  return Status();
}

Status FolderBulk::commit() {
  if (!ended_) return ended_;
  ended_ = Status::failure(dir_ + ": the change was committed already");
  mark_.reset();
  return Status();
}

}  // namespace

// New tables only: a table there, whatever it holds, is left as it is.
Status FolderRegistry::create() {
  const TableSchema* const order[] = {&districtsTable(), &modelsTable(), &stationsTable(), &carsTable()};
  for (const TableSchema* schema : order) {
    const std::string path = schema->pathIn(dir_);
    const Status there = store::Table(path).headerStatus();
    if (there.code() == Code::kNotFound) continue;
    if (there.ok() || there.code() == Code::kNotATable || there.code() == Code::kNotRegular)
      return Status::failure(path + ": already exists", Code::kAlreadyThere);
    return there.about(path);
  }
  for (const TableSchema* schema : order) {
    const std::string path = schema->pathIn(dir_);
    const Status made = createTableIn(dir_, *schema);
    if (made.code() == Code::kAlreadyThere)
      return Status::failure(path + ": already exists", Code::kAlreadyThere);
    if (!made) return Status::failure(path + ": cannot be created: " + made.reason(), made.code());
  }
  return Status();
}

Result<std::unique_ptr<BulkChange>> FolderRegistry::beginBulk() {
  auto bulk = std::make_unique<FolderBulk>(dir_);
  if (!bulk->held()) return bulk->holdStatus().about(dir_);
  return std::unique_ptr<BulkChange>(std::move(bulk));
}

}  // namespace registry
