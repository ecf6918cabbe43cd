#include "registry/reads.h"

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

store::RowList every(const TableSchema& table) {
  store::RowList rows;
  store::Table(table.path()).selectContaining(rows, field::kId, "");
  return rows;
}

store::RowList where(const TableSchema& table, const char* fieldName, int id) {
  store::RowList rows;
  store::Table(table.path()).select(rows, fieldName, std::to_string(id));
  return rows;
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
  return store::Table(carsTable().path()).recordCount();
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

std::vector<Car> allCars() {
  store::RowList rows;
  store::Table(carsTable().path()).selectContaining(rows, field::kCarStation, "");
  return records(rows, toCar);
}

std::vector<Car> carsAt(int stationId) {
  return records(where(carsTable(), field::kCarStation, stationId), toCar);
}

std::vector<Car> carsOfDistrict(int districtId) {
  return records(where(carsTable(), field::kCarDistrict, districtId), toCar);
}

std::vector<Car> carsContaining(const char* fieldName, const std::string& text) {
  store::RowList rows;
  store::Table(carsTable().path()).selectContaining(rows, fieldName, text);
  return records(rows, toCar);
}

std::optional<District> firstDistrictNamed(const std::string& name) {
  store::RowList rows;
  store::Table(districtsTable().path()).select(rows, field::kDistrict, name);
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
