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

// Cars come by the ten thousand: their texts are moved out of the rows.
std::vector<Car> cars(store::RowList rows) {
  std::vector<Car> out;
  out.reserve(rows.size());
  for (store::Row& row : rows) out.push_back(toCar(std::move(row)));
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

bool anyStationOf(int districtId) {
  return store::Table(stationsTable().path()).contains(field::kStationDistrict, std::to_string(districtId));
}

bool anyCarAt(int stationId) {
  return store::Table(carsTable().path()).contains(field::kCarStation, std::to_string(stationId));
}

std::vector<Car> allCars() {
  store::RowList rows;
  store::Table(carsTable().path()).selectContaining(rows, field::kCarStation, "");
  return cars(std::move(rows));
}

std::vector<Car> carsAt(int stationId) {
  return cars(where(carsTable(), field::kCarStation, stationId));
}

std::vector<Car> carsOfDistrict(int districtId) {
  return cars(where(carsTable(), field::kCarDistrict, districtId));
}

std::vector<Car> carsContaining(const char* fieldName, const std::string& text) {
  store::RowList rows;
  store::Table(carsTable().path()).selectContaining(rows, fieldName, text);
  return cars(std::move(rows));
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
