#include "registry/writes.h"

#include "store/error.h"
#include "store/table.h"
#include "store/write_scope.h"

namespace registry {

namespace {

// Why a write to a damaged table is refused, for the window to tell.
bool refuseDamaged(const TableSchema& schema) {
  store::setLastError(schema.path() + " is damaged: it is not the registry's table, and is left as it is");
  return false;
}

// A failed write's reason names its table, for the window's box: "PATH:
// reason".
bool named(const TableSchema& schema, bool ok) {
  if (!ok) store::setLastError(schema.path() + ": " + store::lastError());
  return ok;
}

// The table is there with the registry's layout, or no file of its name was
// there and the table is made now. A file that is there but not such a table
// is damaged: it is never emptied to make a new table over it.
bool ensure(store::Table& table, const TableSchema& schema) {
  if (schema.laysOut(table)) return true;
  if (schema.isDamaged(table)) return refuseDamaged(schema);
  if (!table.createNew(schema.fields)) {
    if (store::lastError() != store::reason::kAlreadyThere) return named(schema, false);
    // Another program made it since the handle was read: it is used when it
    // is the registry's table, and left as it is when not.
  }
  table = store::Table(schema.path());
  return schema.laysOut(table) || refuseDamaged(schema);
}

bool add(const TableSchema& schema, const store::Row& row) {
  store::Table table(schema.path());
  return ensure(table, schema) && named(schema, table.append(row));
}

// Where a change or a delete finds its table: a damaged table is refused as
// a failure, a missing one is the window's to report.
Outcome found(const TableSchema& schema, const store::Table& table) {
  if (schema.isDamaged(table)) return refuseDamaged(schema), Outcome::Failed;
  if (!table.exists()) return Outcome::MissingTable;
  return Outcome::Done;
}

Outcome update(const TableSchema& schema, const store::Row& row, const char* fieldName,
               const std::string& value) {
  store::Table table(schema.path());
  const Outcome there = found(schema, table);
  if (there != Outcome::Done) return there;
  return named(schema, table.update(row, fieldName, value)) ? Outcome::Done : Outcome::Failed;
}

// Removes from the table what matches; a damaged table is left as it is.
bool removeFrom(const TableSchema& schema, const char* fieldName, const std::string& value) {
  store::Table table(schema.path());
  if (schema.isDamaged(table)) return refuseDamaged(schema);
  return named(schema, table.remove(fieldName, value));
}

// Holds the cars table's lock for a check and the write that depends on it.
store::WriteScope holdCars() {
  return store::WriteScope(std::vector<std::string>{carsTable().path()});
}

bool numberTaken(const store::Table& cars, const std::string& number) {
  return cars.contains(field::kNumber, number);
}

}  // namespace

const std::string& lastFailure() {
  return store::lastError();
}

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
  if (!removeFrom(stationsTable(), field::kStationDistrict, id)) return false;
  if (!removeFrom(districtsTable(), field::kDistrict, district.name)) return false;
  return !store::Table(carsTable().path()).exists() || removeFrom(carsTable(), field::kCarDistrict, id);
}

Outcome deleteModel(const std::string& name) {
  const Outcome there = found(modelsTable(), store::Table(modelsTable().path()));
  if (there != Outcome::Done) return there;
  return removeFrom(modelsTable(), field::kModel, name) ? Outcome::Done : Outcome::Failed;
}

bool deleteStation(int stationId) {
  const std::string id = std::to_string(stationId);
  return removeFrom(stationsTable(), field::kId, id) && removeFrom(carsTable(), field::kCarStation, id);
}

// From the number's check to the write under one hold of the lock: of two
// programs adding one number at once, one adds it and the other is told.
Outcome addCar(const Car& car) {
  const store::WriteScope scope = holdCars();
  if (!scope) return named(carsTable(), false), Outcome::Failed;
  store::Table cars(carsTable().path());
  if (!ensure(cars, carsTable())) return Outcome::Failed;
  if (numberTaken(cars, car.number)) return Outcome::NumberTaken;
  return named(carsTable(), cars.append(toRow(car))) ? Outcome::Done : Outcome::Failed;
}

Outcome changeCar(const std::string& oldNumber, const Car& car) {
  const store::WriteScope scope = holdCars();
  if (!scope) return named(carsTable(), false), Outcome::Failed;
  store::Table cars(carsTable().path());
  const Outcome there = found(carsTable(), cars);
  if (there != Outcome::Done) return there;
  if (car.number != oldNumber && numberTaken(cars, car.number)) return Outcome::NumberTaken;
  return named(carsTable(), cars.update(toRow(car), field::kNumber, oldNumber)) ? Outcome::Done
                                                                                : Outcome::Failed;
}

Outcome removeCars(const std::vector<std::string>& numbers) {
  store::Table cars(carsTable().path());
  const Outcome there = found(carsTable(), cars);
  if (there != Outcome::Done) return there;
  // One pass over the table: a thousand cars cost one rewrite, not a
  // thousand, and a failed pass removes none of them.
  return named(carsTable(), cars.removeAny(field::kNumber, numbers)) ? Outcome::Done : Outcome::Failed;
}

}  // namespace registry
