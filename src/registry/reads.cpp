#include "registry/reads.h"

#include <utility>

#include "store/table.h"

namespace registry {

namespace {

template <class Record>
std::vector<Record> records(const store::RowList& rows, Record (*convert)(const store::Row&)) {
  std::vector<Record> out;
  out.reserve(rows.size());
  for (const store::Row& row : rows) out.push_back(convert(row));
  return out;
}

template <class Record>
Result<std::vector<Record>> records(const Result<store::RowList>& rows,
                                    Record (*convert)(const store::Row&)) {
  if (!rows) return rows.status();
  return records(*rows, convert);
}

// At most this many rows are read into a window: the format's ids are 16
// bits, so a table holding more is damaged, and a file's size alone (a hole
// of zeros, say) must not decide how much memory a list takes.
constexpr std::size_t kMaxRows = 65536;

// Why a handle that is not the registry's table has no records to give:
// done when no file is there or the file is not such a table (the windows
// show neither), else why its header could not be read.
Status noRecords(const TableSchema& table, const store::Table& handle) {
  const Status& header = handle.headerStatus();
  if (header.ok() || header.code() == Code::notFound || table.isDamaged(handle)) return Status();
  return header.about(handle.path());
}

// The rows of `table` that match, at most kMaxRows; none when the file is
// missing or not the registry's table.
Result<store::RowList> scan(const TableSchema& table, const char* fieldName, const std::string& value,
                            bool containing) {
  store::RowList rows;
  const store::Table handle(table.path());
  if (!table.laysOut(handle)) {
    const Status none = noRecords(table, handle);
    if (!none) return none;
    return rows;
  }
  auto keep = [&rows](const store::Row& row) {
    rows.push_back(row);
    return rows.size() < kMaxRows;
  };
  const Status read =
      containing ? handle.selectContaining(fieldName, value, keep) : handle.select(fieldName, value, keep);
  if (!read) return read.about(handle.path());
  return rows;
}

// Cars come by the ten thousand: each is made from its record's bytes, with
// no row in between and no number turned into text. The layout is the registry's, so
// each field is at its place in the schema.
Result<std::vector<Car>> carsScan(const char* fieldName, const std::string& value, bool containing) {
  std::vector<Car> cars;
  const store::Table handle(carsTable().path());
  if (!carsTable().laysOut(handle)) {
    const Status none = noRecords(carsTable(), handle);
    if (!none) return none;
    return cars;
  }
  auto keep = [&cars](const store::Table::Values& values) {
    cars.push_back(Car{values.number(0), values.text(1), values.text(2), values.text(3), values.number(4),
                       values.number(5)});
    return cars.size() < kMaxRows;
  };
  const Status read = containing ? handle.selectContainingValues(fieldName, value, keep)
                                 : handle.selectValues(fieldName, value, keep);
  if (!read) return read.about(handle.path());
  return cars;
}

Result<store::RowList> every(const TableSchema& table) {
  return scan(table, field::kId, "", true);
}

Result<store::RowList> where(const TableSchema& table, const char* fieldName, int id) {
  return scan(table, fieldName, std::to_string(id), false);
}

// Whether a record's field holds the id; false when the table is missing
// or not the registry's.
Result<bool> anyWhere(const TableSchema& table, const char* fieldName, int id) {
  const store::Table handle(table.path());
  if (!table.laysOut(handle)) {
    const Status none = noRecords(table, handle);
    if (!none) return none;
    return false;
  }
  const Result<bool> found = handle.contains(fieldName, std::to_string(id));
  if (!found.ok()) return found.status().about(handle.path());
  return found;
}

template <class Record>
Result<NamesById> namesById(const Result<std::vector<Record>>& list) {
  if (!list) return list.status();
  NamesById names;
  names.reserve(list->size());
  for (const Record& record : *list) names.emplace(record.id, record.name);
  return names;
}

}  // namespace

Result<bool> exists(const TableSchema& table) {
  const Status there = store::Table(table.path()).exists();
  if (there) return true;
  switch (there.code()) {
    case Code::notFound:
    case Code::notRegular:
    case Code::notATable:
      return false;
    default:
      return there.about(table.path());
  }
}

Result<long> carCount() {
  const store::Table table(carsTable().path());
  if (!carsTable().laysOut(table)) {
    const Status none = noRecords(carsTable(), table);
    if (!none) return none;
    return 0L;
  }
  const Result<long> count = table.recordCount();
  if (!count) return count.status().about(table.path());
  return count;
}

std::vector<std::string> damagedTables() {
  std::vector<std::string> paths;
  for (const TableSchema* schema : {&districtsTable(), &stationsTable(), &modelsTable(), &carsTable()})
    if (schema->isDamaged(store::Table(schema->path()))) paths.push_back(schema->path());
  return paths;
}

Result<std::vector<District>> allDistricts() {
  return records(every(districtsTable()), toDistrict);
}

Result<std::vector<Model>> allModels() {
  return records(every(modelsTable()), toModel);
}

Result<std::vector<Station>> stationsOf(int districtId) {
  return records(where(stationsTable(), field::kStationDistrict, districtId), toStation);
}

Result<bool> anyStationOf(int districtId) {
  return anyWhere(stationsTable(), field::kStationDistrict, districtId);
}

Result<bool> anyCarAt(int stationId) {
  return anyWhere(carsTable(), field::kCarStation, stationId);
}

Result<std::vector<Car>> allCars() {
  return carsScan(field::kCarStation, "", true);
}

Result<std::vector<Car>> carsAt(int stationId) {
  return carsScan(field::kCarStation, std::to_string(stationId), false);
}

Result<std::vector<Car>> carsOfDistrict(int districtId) {
  return carsScan(field::kCarDistrict, std::to_string(districtId), false);
}

Result<std::vector<Car>> carsContaining(const char* fieldName, const std::string& text) {
  return carsScan(fieldName, text, true);
}

Result<std::optional<District>> firstDistrictNamed(const std::string& name) {
  const Result<store::RowList> rows = scan(districtsTable(), field::kDistrict, name, false);
  if (!rows) return rows.status();
  if (rows->empty()) return std::optional<District>();
  return std::optional<District>(toDistrict(rows->front()));
}

Result<NamesById> stationNames() {
  return namesById(records(every(stationsTable()), toStation));
}

Result<NamesById> districtNames() {
  return namesById(allDistricts());
}

}  // namespace registry
