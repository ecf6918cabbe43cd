#include "registry/writes.h"

#include "store/table.h"

namespace registry {

namespace {

bool ensure(store::Table& table, const TableSchema& schema) {
  return table.exists() || table.create(schema.fields);
}

bool add(const TableSchema& schema, const store::Row& row) {
  store::Table table(schema.path());
  return ensure(table, schema) && table.append(row);
}

Outcome update(const TableSchema& schema, const store::Row& row, const char* fieldName,
               const std::string& value) {
  store::Table table(schema.path());
  if (!table.exists()) return Outcome::MissingTable;
  return table.update(row, fieldName, value) ? Outcome::Done : Outcome::Failed;
}

bool numberTaken(const store::Table& cars, const std::string& number) {
  return cars.contains(field::kNumber, number);
}

}  // namespace

bool ensureTable(const TableSchema& table) {
  store::Table handle(table.path());
  return ensure(handle, table);
}

bool addDistrict(const std::string& name) {
  return add(districtsTable(), toRow(District{-1, name}));
}

bool addModel(const std::string& name) {
  return add(modelsTable(), toRow(Model{-1, name}));
}

bool addStation(const Station& station) {
  return add(stationsTable(), toRow(station));
}

Outcome renameDistrict(const std::string& oldName, const std::string& newName) {
  return update(districtsTable(), toRow(District{-1, newName}), field::kDistrict, oldName);
}

Outcome renameModel(const std::string& oldName, const std::string& newName) {
  return update(modelsTable(), toRow(Model{-1, newName}), field::kModel, oldName);
}

Outcome changeStation(const Station& station) {
  return update(stationsTable(), toRow(station), field::kId, std::to_string(station.id));
}

bool deleteDistrict(const District& district) {
  const std::string id = std::to_string(district.id);
  if (!store::Table(stationsTable().path()).remove(field::kStationDistrict, id)) return false;
  if (!store::Table(districtsTable().path()).remove(field::kDistrict, district.name)) return false;
  store::Table cars(carsTable().path());
  return !cars.exists() || cars.remove(field::kCarDistrict, id);
}

Outcome deleteModel(const std::string& name) {
  store::Table models(modelsTable().path());
  if (!models.exists()) return Outcome::MissingTable;
  return models.remove(field::kModel, name) ? Outcome::Done : Outcome::Failed;
}

bool deleteStation(int stationId) {
  const std::string id = std::to_string(stationId);
  return store::Table(stationsTable().path()).remove(field::kId, id) &&
         store::Table(carsTable().path()).remove(field::kCarStation, id);
}

Outcome addCar(const Car& car) {
  store::Table cars(carsTable().path());
  if (!ensure(cars, carsTable())) return Outcome::Failed;
  if (numberTaken(cars, car.number)) return Outcome::NumberTaken;
  return cars.append(toRow(car)) ? Outcome::Done : Outcome::Failed;
}

Outcome changeCar(const std::string& oldNumber, const Car& car) {
  store::Table cars(carsTable().path());
  if (!cars.exists()) return Outcome::MissingTable;
  if (car.number != oldNumber && numberTaken(cars, car.number)) return Outcome::NumberTaken;
  return cars.update(toRow(car), field::kNumber, oldNumber) ? Outcome::Done : Outcome::Failed;
}

Outcome removeCars(const std::vector<std::string>& numbers) {
  store::Table cars(carsTable().path());
  if (!cars.exists()) return Outcome::MissingTable;
  // One pass over the table: a thousand cars cost one rewrite, not a
  // thousand, and a failed pass removes none of them.
  return cars.removeAny(field::kNumber, numbers) ? Outcome::Done : Outcome::Failed;
}

}  // namespace registry
