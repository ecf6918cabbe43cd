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

// At most this many rows are read into a window: the format's ids are 16
// bits, so a table holding more is damaged, and a file's size alone (a hole
// of zeros, say) must not decide how much memory a list takes.
constexpr std::size_t kMaxRows = 65536;

// The rows of `table` that match, at most kMaxRows; none when the file is
// not the registry's table.
store::RowList scan(const TableSchema& table, const char* fieldName, const std::string& value,
                    bool containing) {
  store::RowList rows;
  const store::Table handle(table.path());
  if (!table.laysOut(handle)) return rows;
  auto keep = [&rows](const store::Row& row) {
    rows.push_back(row);
    return rows.size() < kMaxRows;
  };
  if (containing) {
    handle.selectContaining(fieldName, value, keep);
  } else {
    handle.select(fieldName, value, keep);
  }
  return rows;
}

// Cars come by the ten thousand: each is made from its record's bytes, with
// no row in between and no number turned into text. The layout is the registry's, so
// each field is at its place in the schema.
std::vector<Car> carsScan(const char* fieldName, const std::string& value, bool containing) {
  std::vector<Car> cars;
  const store::Table handle(carsTable().path());
  if (!carsTable().laysOut(handle)) return cars;
  auto keep = [&cars](const store::Table::Values& values) {
    cars.push_back(Car{values.number(0), values.text(1), values.text(2), values.text(3), values.number(4),
                       values.number(5)});
    return cars.size() < kMaxRows;
  };
  if (containing) {
    handle.selectContainingValues(fieldName, value, keep);
  } else {
    handle.selectValues(fieldName, value, keep);
  }
  return cars;
}

store::RowList every(const TableSchema& table) {
  return scan(table, field::kId, "", true);
}

store::RowList where(const TableSchema& table, const char* fieldName, int id) {
  return scan(table, fieldName, std::to_string(id), false);
}

template <class Record>
std::unordered_map<int, std::string> namesById(const std::vector<Record>& list) {
  std::unordered_map<int, std::string> names;
  names.reserve(list.size());
  for (const Record& record : list) names.emplace(record.id, record.name);
  return names;
}

}  // namespace

bool exists(const TableSchema& table) {
  return store::Table(table.path()).exists();
}

long carCount() {
  const store::Table table(carsTable().path());
  return carsTable().laysOut(table) ? table.recordCount() : 0;
}

std::vector<std::string> damagedTables() {
  std::vector<std::string> paths;
  for (const TableSchema* schema : {&districtsTable(), &stationsTable(), &modelsTable(), &carsTable()})
    if (schema->isDamaged(store::Table(schema->path()))) paths.push_back(schema->path());
  return paths;
}

std::vector<District> allDistricts() {
  return records(every(districtsTable()), toDistrict);
}

std::vector<Model> allModels() {
  return records(every(modelsTable()), toModel);
}

std::vector<Station> stationsOf(int districtId) {
  return records(where(stationsTable(), field::kStationDistrict, districtId), toStation);
}

bool anyStationOf(int districtId) {
  const store::Table stations(stationsTable().path());
  return stationsTable().laysOut(stations) &&
         stations.contains(field::kStationDistrict, std::to_string(districtId));
}

bool anyCarAt(int stationId) {
  const store::Table table(carsTable().path());
  return carsTable().laysOut(table) && table.contains(field::kCarStation, std::to_string(stationId));
}

std::vector<Car> allCars() {
  return carsScan(field::kCarStation, "", true);
}

std::vector<Car> carsAt(int stationId) {
  return carsScan(field::kCarStation, std::to_string(stationId), false);
}

std::vector<Car> carsOfDistrict(int districtId) {
  return carsScan(field::kCarDistrict, std::to_string(districtId), false);
}

std::vector<Car> carsContaining(const char* fieldName, const std::string& text) {
  return carsScan(fieldName, text, true);
}

std::optional<District> firstDistrictNamed(const std::string& name) {
  const store::RowList rows = scan(districtsTable(), field::kDistrict, name, false);
  if (rows.empty()) return std::nullopt;
  return toDistrict(rows.front());
}

std::unordered_map<int, std::string> stationNames() {
  return namesById(records(every(stationsTable()), toStation));
}

std::unordered_map<int, std::string> districtNames() {
  return namesById(allDistricts());
}

}  // namespace registry
