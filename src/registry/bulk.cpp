#include "registry/bulk.h"

#include <iterator>

#include "store/table.h"

namespace registry {

namespace {

// The four tables, in the order of a FolderMark.
const TableSchema* const kTables[] = {&districtsTable(), &stationsTable(), &modelsTable(), &carsTable()};
// Children before parents: cars, stations, districts, models.
constexpr std::size_t kRestoreOrder[] = {3, 1, 0, 2};

std::vector<std::string> pathsIn(const std::string& dir) {
  std::vector<std::string> paths;
  for (const TableSchema* table : kTables) paths.push_back(table->pathIn(dir));
  return paths;
}

// A table's file that is there but is not the registry's table.
Status refuseDamaged(const std::string& path) {
  return Status::failure(path + " is damaged: it is not the registry's table, and is left as it is");
}

const TableSchema& schemaOf(const District&) {
  return districtsTable();
}
const TableSchema& schemaOf(const Model&) {
  return modelsTable();
}
const TableSchema& schemaOf(const Station&) {
  return stationsTable();
}
const TableSchema& schemaOf(const Car&) {
  return carsTable();
}

// The ids of the table's records in file order; the key is the first field
// of every registry table.
Result<std::vector<int>> idsOf(const store::Table& table) {
  std::vector<int> ids;
  const Status read =
      table.selectContainingValues(field::kId, "", [&ids](const store::Table::Values& values) {
        ids.push_back(values.number(0));
        return true;
      });
  if (!read) return read;
  return ids;
}

Result<TableMark> markTable(const std::string& dir, const TableSchema& table) {
  const store::Table handle(table.pathIn(dir));
  if (!table.laysOut(handle)) return refuseDamaged(handle.path());
  const Result<std::vector<int>> ids = idsOf(handle);
  if (!ids) return ids.status();
  TableMark mark;
  mark.held.assign(65536, false);
  for (int id : *ids) mark.held[static_cast<std::size_t>(id)] = true;
  mark.counter = static_cast<std::uint16_t>(handle.idCounter());
  return mark;
}

Status restoreTable(const std::string& dir, const TableSchema& table, const TableMark& mark) {
  store::Table handle(table.pathIn(dir));
  if (!table.laysOut(handle)) return refuseDamaged(handle.path());
  const Result<std::vector<int>> ids = idsOf(handle);
  if (!ids) return ids.status();
  std::vector<std::string> added;
  for (int id : *ids)
    if (!mark.held[static_cast<std::size_t>(id)]) added.push_back(std::to_string(id));
  if (!added.empty()) {
    const Status removed = handle.removeAny(field::kId, added);
    if (!removed) return removed;
  }
  // The counter as the file holds it now: an append that failed after
  // raising it left this handle's copy behind.
  const store::Table now(table.pathIn(dir));
  if (now.idCounter() == mark.counter) return Status();
  return handle.restoreIdCounter(mark.counter);
}

// The table in `dir` has the registry's layout, or no file of its name was
// there and it is made now.
Status ensureTableIn(const std::string& dir, const TableSchema& table) {
  const std::string path = table.pathIn(dir);
  store::Table handle(path);
  if (table.laysOut(handle)) return Status();
  if (table.isDamaged(handle)) return refuseDamaged(path);
  const Status made = handle.createNew(table.fields);
  if (!made && made.code() != Code::kAlreadyThere) return made;
  return table.laysOut(store::Table(path)) ? Status() : refuseDamaged(path);
}

template <class Record>
Status append(const std::string& dir, const std::vector<Record>& records, std::vector<int>* ids) {
  if (records.empty()) return Status();
  const TableSchema& schema = schemaOf(records.front());
  store::Table table(schema.pathIn(dir));
  if (!schema.laysOut(table)) return refuseDamaged(table.path());
  std::vector<store::Row> rows;
  rows.reserve(records.size());
  for (const Record& record : records) rows.push_back(toRow(record));
  const Status appended = table.appendMany(rows);
  if (!appended || !ids) return appended;
  // Under the caller's locks the new records are the table's last ones.
  const Result<std::vector<int>> all = idsOf(table);
  if (!all) return all.status();
  if (all->size() < records.size())
    return Status::failure(table.path() + " holds fewer records than were appended to it");
  ids->assign(all->end() - static_cast<std::ptrdiff_t>(records.size()), all->end());
  return Status();
}

}  // namespace

FolderHold::FolderHold(const std::string& dir) : scope_(pathsIn(dir)) {}

Status ensureFolder(const std::string& dir) {
  for (const TableSchema* table : kTables)
    if (const Status ensured = ensureTableIn(dir, *table); !ensured) return ensured;
  return Status();
}

Status createTableIn(const std::string& dir, const TableSchema& table) {
  store::Table handle(table.pathIn(dir));
  return handle.createNew(table.fields);
}

Status appendAll(const std::string& dir, const std::vector<District>& records, std::vector<int>* ids) {
  return append(dir, records, ids);
}

Status appendAll(const std::string& dir, const std::vector<Model>& records, std::vector<int>* ids) {
  return append(dir, records, ids);
}

Status appendAll(const std::string& dir, const std::vector<Station>& records, std::vector<int>* ids) {
  return append(dir, records, ids);
}

Status appendAll(const std::string& dir, const std::vector<Car>& records, std::vector<int>* ids) {
  return append(dir, records, ids);
}

Result<FolderMark> markFolder(const std::string& dir) {
  FolderMark mark;
  for (std::size_t i = 0; i < std::size(kTables); ++i) {
    Result<TableMark> table = markTable(dir, *kTables[i]);
    if (!table) return table.status();
    mark.tables[i] = std::move(*table);
  }
  return mark;
}

// The first failure, when there are several, is the one reported.
Status restoreFolder(const std::string& dir, const FolderMark& mark) {
  Status restored;
  for (const std::size_t i : kRestoreOrder) {
    const Status table = restoreTable(dir, *kTables[i], mark.tables[i]);
    if (restored && !table) restored = table;
  }
  return restored;
}

}  // namespace registry
