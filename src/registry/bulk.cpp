#include "registry/bulk.h"

#include <iterator>

#include "store/error.h"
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
bool refuseDamaged(const std::string& path) {
  store::setLastError(path + " is damaged: it is not the registry's table, and is left as it is");
  return false;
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
bool idsOf(const store::Table& table, std::vector<int>& ids) {
  return table.selectContainingValues(field::kId, "", [&ids](const store::Table::Values& values) {
    ids.push_back(values.number(0));
    return true;
  });
}

bool markTable(const std::string& dir, const TableSchema& table, TableMark& out) {
  const store::Table handle(table.pathIn(dir));
  if (!table.laysOut(handle)) return refuseDamaged(handle.path());
  std::vector<int> ids;
  if (!idsOf(handle, ids)) return false;
  out.held.assign(65536, false);
  for (int id : ids) out.held[static_cast<std::size_t>(id)] = true;
  out.counter = static_cast<std::uint16_t>(handle.idCounter());
  return true;
}

bool restoreTable(const std::string& dir, const TableSchema& table, const TableMark& mark) {
  store::Table handle(table.pathIn(dir));
  if (!table.laysOut(handle)) return refuseDamaged(handle.path());
  std::vector<int> ids;
  if (!idsOf(handle, ids)) return false;
  std::vector<std::string> added;
  for (int id : ids)
    if (!mark.held[static_cast<std::size_t>(id)]) added.push_back(std::to_string(id));
  if (!added.empty() && !handle.removeAny(field::kId, added)) return false;
  // The counter as the file holds it now: an append that failed after
  // raising it left this handle's copy behind.
  const store::Table now(table.pathIn(dir));
  return now.idCounter() == mark.counter || handle.restoreIdCounter(mark.counter);
}

// The table in `dir` has the registry's layout, or no file of its name was
// there and it is made now.
bool ensureTableIn(const std::string& dir, const TableSchema& table) {
  const std::string path = table.pathIn(dir);
  store::Table handle(path);
  if (table.laysOut(handle)) return true;
  if (table.isDamaged(handle)) return refuseDamaged(path);
  if (!handle.createNew(table.fields) && store::lastError() != store::reason::kAlreadyThere) return false;
  return table.laysOut(store::Table(path)) || refuseDamaged(path);
}

template <class Record>
bool append(const std::string& dir, const std::vector<Record>& records, std::vector<int>* ids) {
  if (records.empty()) return true;
  const TableSchema& schema = schemaOf(records.front());
  store::Table table(schema.pathIn(dir));
  if (!schema.laysOut(table)) return refuseDamaged(table.path());
  std::vector<store::Row> rows;
  rows.reserve(records.size());
  for (const Record& record : records) rows.push_back(toRow(record));
  if (!table.appendMany(rows)) return false;
  if (!ids) return true;
  // Under the caller's locks the new records are the table's last ones.
  std::vector<int> all;
  if (!idsOf(table, all) || all.size() < records.size()) return false;
  ids->assign(all.end() - static_cast<std::ptrdiff_t>(records.size()), all.end());
  return true;
}

}  // namespace

FolderHold::FolderHold(const std::string& dir) : scope_(pathsIn(dir)) {}

bool ensureFolder(const std::string& dir) {
  for (const TableSchema* table : kTables)
    if (!ensureTableIn(dir, *table)) return false;
  return true;
}

bool createTableIn(const std::string& dir, const TableSchema& table) {
  store::Table handle(table.pathIn(dir));
  return handle.createNew(table.fields);
}

bool appendAll(const std::string& dir, const std::vector<District>& records, std::vector<int>* ids) {
  return append(dir, records, ids);
}

bool appendAll(const std::string& dir, const std::vector<Model>& records, std::vector<int>* ids) {
  return append(dir, records, ids);
}

bool appendAll(const std::string& dir, const std::vector<Station>& records, std::vector<int>* ids) {
  return append(dir, records, ids);
}

bool appendAll(const std::string& dir, const std::vector<Car>& records, std::vector<int>* ids) {
  return append(dir, records, ids);
}

bool markFolder(const std::string& dir, FolderMark& out) {
  for (std::size_t i = 0; i < std::size(kTables); ++i)
    if (!markTable(dir, *kTables[i], out.tables[i])) return false;
  return true;
}

bool restoreFolder(const std::string& dir, const FolderMark& mark) {
  bool ok = true;
  for (const std::size_t i : kRestoreOrder) ok = restoreTable(dir, *kTables[i], mark.tables[i]) && ok;
  return ok;
}

}  // namespace registry
