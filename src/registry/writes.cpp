#include "registry/writes.h"

#include <initializer_list>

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

// The handle holds the registry's table. Otherwise false, and the reason
// says why: the file is damaged, or its header could not be read (a handle
// without fields would find no records, and remove none).
bool readable(const TableSchema& schema, const store::Table& table) {
  if (schema.isDamaged(table)) return refuseDamaged(schema);
  return named(schema, schema.laysOut(table));
}

// Removes from the table every record whose field holds one of the values;
// a damaged table is left as it is.
bool removeFrom(const TableSchema& schema, const char* fieldName, const std::vector<std::string>& values) {
  store::Table table(schema.path());
  return readable(schema, table) && named(schema, table.removeAny(fieldName, values));
}

// The locks of these tables, held for the checks and the writes that depend
// on them. When one is not had, the reason names the tables.
class Hold {
 public:
  explicit Hold(std::initializer_list<const TableSchema*> tables) : scope_(paths(tables)) {
    if (scope_) return;
    std::string names;
    for (const TableSchema* table : tables) names += (names.empty() ? "" : ", ") + table->path();
    store::setLastError(names + ": " + store::lastError());
  }
  explicit operator bool() const { return static_cast<bool>(scope_); }

 private:
  static std::vector<std::string> paths(std::initializer_list<const TableSchema*> tables) {
    std::vector<std::string> out;
    for (const TableSchema* table : tables) out.push_back(table->path());
    return out;
  }
  store::WriteScope scope_;
};

bool numberTaken(const store::Table& cars, const std::string& number) {
  return cars.contains(field::kNumber, number);
}

// Whether the car's station is there and in the car's district: Done, or
// StationGone, or Failed when the stations table cannot be read.
Outcome placeOf(const Car& car) {
  if (car.stationId < 0 || car.districtId < 0) return Outcome::StationGone;
  const store::Table stations(stationsTable().path());
  if (stations.missing()) return Outcome::StationGone;
  if (!readable(stationsTable(), stations)) return Outcome::Failed;
  int districtId = -1;
  constexpr std::size_t kSid = 2;  // the stations table's fields: id, station, sid
  const bool read = stations.selectValues(field::kId, std::to_string(car.stationId),
                                          [&districtId](const store::Table::Values& values) {
                                            districtId = values.number(kSid);
                                            return false;  // ids are unique: the first is the station
                                          });
  if (!named(stationsTable(), read)) return Outcome::Failed;
  return districtId == car.districtId ? Outcome::Done : Outcome::StationGone;
}

// The ids of every district named as `district`, its own among them.
bool districtIdsNamed(const District& district, std::vector<std::string>& ids) {
  ids = {std::to_string(district.id)};
  const store::Table districts(districtsTable().path());
  if (!readable(districtsTable(), districts)) return false;
  const bool read =
      districts.selectValues(field::kDistrict, district.name, [&ids](const store::Table::Values& values) {
        const std::string id = std::to_string(values.number(0));
        if (id != ids.front()) ids.push_back(id);
        return true;
      });
  return named(districtsTable(), read);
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
  const Hold hold{&carsTable(), &stationsTable(), &districtsTable()};
  if (!hold) return false;
  std::vector<std::string> ids;
  if (!districtIdsNamed(district, ids)) return false;
  // A missing cars table is not made; one that cannot be read stops the delete.
  if (!store::Table(carsTable().path()).missing() && !removeFrom(carsTable(), field::kCarDistrict, ids))
    return false;
  return removeFrom(stationsTable(), field::kStationDistrict, ids) &&
         removeFrom(districtsTable(), field::kDistrict, {district.name});
}

Outcome deleteModel(const std::string& name) {
  const Outcome there = found(modelsTable(), store::Table(modelsTable().path()));
  if (there != Outcome::Done) return there;
  return removeFrom(modelsTable(), field::kModel, {name}) ? Outcome::Done : Outcome::Failed;
}

bool deleteStation(int stationId) {
  const Hold hold{&carsTable(), &stationsTable()};
  if (!hold) return false;
  const std::string id = std::to_string(stationId);
  return removeFrom(carsTable(), field::kCarStation, {id}) && removeFrom(stationsTable(), field::kId, {id});
}

// From the checks to the write under one hold of the lock: of two programs
// adding one number at once, one adds it and the other is told.
Outcome addCar(const Car& car) {
  const Hold hold{&carsTable()};
  if (!hold) return Outcome::Failed;
  store::Table cars(carsTable().path());
  if (!ensure(cars, carsTable())) return Outcome::Failed;
  if (numberTaken(cars, car.number)) return Outcome::NumberTaken;
  const Outcome place = placeOf(car);
  if (place != Outcome::Done) return place;
  return named(carsTable(), cars.append(toRow(car))) ? Outcome::Done : Outcome::Failed;
}

Outcome changeCar(const std::string& oldNumber, const Car& car) {
  const Hold hold{&carsTable()};
  if (!hold) return Outcome::Failed;
  store::Table cars(carsTable().path());
  const Outcome there = found(carsTable(), cars);
  if (there != Outcome::Done) return there;
  if (car.number != oldNumber && numberTaken(cars, car.number)) return Outcome::NumberTaken;
  const Outcome place = placeOf(car);
  if (place != Outcome::Done) return place;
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
