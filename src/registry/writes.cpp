#include "registry/writes.h"

#include <initializer_list>

#include "store/table.h"
#include "store/write_scope.h"

namespace registry {

namespace {

// Why a write to a damaged table is refused, for the window to tell.
Status refuseDamaged(const TableSchema& schema) {
  return Status::failure(schema.path() + " is damaged: it is not the registry's table, and is left as it is");
}

// A write's outcome once the store has made it, or its failure.
Result<Outcome> done(const Status& written) {
  if (!written) return written;
  return Outcome::kDone;
}

// The table is there with the registry's layout, or no file of its name was
// there and the table is made now. A file that is there but not such a table
// is damaged: it is never emptied to make a new table over it. A failed
// write's reason names its table, for the window's box: "PATH: reason".
Status ensure(store::Table& table, const TableSchema& schema) {
  if (schema.laysOut(table)) return Status();
  if (schema.isDamaged(table)) return refuseDamaged(schema);
  const Status made = table.createNew(schema.fields);
  // Another program may have made it since the handle was read: it is used
  // when it is the registry's table, and left as it is when not.
  if (!made && made.code() != Code::kAlreadyThere) return made.about(schema.path());
  table = store::Table(schema.path());
  return schema.laysOut(table) ? Status() : refuseDamaged(schema);
}

Status add(const TableSchema& schema, const store::Row& row) {
  store::Table table(schema.path());
  const Status ensured = ensure(table, schema);
  if (!ensured) return ensured;
  return table.append(row).about(schema.path());
}

// Where a change or a delete finds its table: a damaged table is refused as
// a failure, a missing one is the window's to report, and one that cannot be
// read now is a failure with the reason.
Result<Outcome> found(const TableSchema& schema, const store::Table& table) {
  if (schema.isDamaged(table)) return refuseDamaged(schema);
  const Status there = table.exists();
  if (there) return Outcome::kDone;
  switch (there.code()) {
    case Code::kNotFound:
      return Outcome::kMissingTable;
    case Code::kNotRegular:
    case Code::kNotATable:
      return refuseDamaged(schema);
    default:
      return there.about(schema.path());
  }
}

Result<Outcome> update(const TableSchema& schema, const store::Row& row, const char* fieldName,
                       const std::string& value) {
  store::Table table(schema.path());
  const Result<Outcome> there = found(schema, table);
  if (!there || *there != Outcome::kDone) return there;
  return done(table.update(row, fieldName, value).about(schema.path()));
}

// The handle holds the registry's table. Otherwise the reason says why not:
// the file is damaged, or its header could not be read (a handle without
// fields would find no records, and remove none).
Status readable(const TableSchema& schema, const store::Table& table) {
  if (schema.isDamaged(table)) return refuseDamaged(schema);
  if (schema.laysOut(table)) return Status();
  const Status& header = table.headerStatus();
  return header ? refuseDamaged(schema) : header.about(schema.path());
}

// Removes from the table every record whose field holds one of the values;
// a damaged table is left as it is.
Status removeFrom(const TableSchema& schema, const char* fieldName, const std::vector<std::string>& values) {
  store::Table table(schema.path());
  const Status there = readable(schema, table);
  if (!there) return there;
  return table.removeAny(fieldName, values).about(schema.path());
}

// The locks of these tables, held for the checks and the writes that depend
// on them. When one is not had, the reason names the tables.
class Hold {
 public:
  explicit Hold(std::initializer_list<const TableSchema*> tables) : scope_(paths(tables)) {
    if (scope_) return;
    std::string names;
    for (const TableSchema* table : tables) names += (names.empty() ? "" : ", ") + table->path();
    status_ = scope_.status().about(names);
  }
  explicit operator bool() const { return static_cast<bool>(scope_); }
  const Status& status() const { return status_; }

 private:
  static std::vector<std::string> paths(std::initializer_list<const TableSchema*> tables) {
    std::vector<std::string> out;
    for (const TableSchema* table : tables) out.push_back(table->path());
    return out;
  }
  store::WriteScope scope_;
  Status status_;
};

Result<bool> numberTaken(const store::Table& cars, const std::string& number) {
  const Result<bool> taken = cars.contains(field::kNumber, number);
  if (!taken.ok()) return taken.status().about(carsTable().path());
  return taken;
}

// Whether the car's station is there and in the car's district: Done or
// StationGone, or the failure to read the stations table.
Result<Outcome> placeOf(const Car& car) {
  if (car.stationId < 0 || car.districtId < 0) return Outcome::kStationGone;
  const store::Table stations(stationsTable().path());
  if (stations.missing()) return Outcome::kStationGone;
  const Status there = readable(stationsTable(), stations);
  if (!there) return there;
  int districtId = -1;
  constexpr std::size_t kSid = 2;  // the stations table's fields: id, station, sid
  const Status read = stations.selectValues(field::kId, std::to_string(car.stationId),
                                            [&districtId](const store::Table::Values& values) {
                                              districtId = values.number(kSid);
                                              return false;  // ids are unique: the first is the station
                                            });
  if (!read) return read.about(stationsTable().path());
  return districtId == car.districtId ? Outcome::kDone : Outcome::kStationGone;
}

// The ids of every district named as `district`, its own first.
Result<std::vector<std::string>> districtIdsNamed(const District& district) {
  std::vector<std::string> ids{std::to_string(district.id)};
  const store::Table districts(districtsTable().path());
  const Status there = readable(districtsTable(), districts);
  if (!there) return there;
  const Status read =
      districts.selectValues(field::kDistrict, district.name, [&ids](const store::Table::Values& values) {
        const std::string id = std::to_string(values.number(0));
        if (id != ids.front()) ids.push_back(id);
        return true;
      });
  if (!read) return read.about(districtsTable().path());
  return ids;
}

}  // namespace

Status ensureTable(const TableSchema& table) {
  store::Table handle(table.path());
  return ensure(handle, table);
}

Status addDistrict(const std::string& name) {
  return add(districtsTable(), toRow(District{-1, name}));
}

Status addModel(const std::string& name) {
  return add(modelsTable(), toRow(Model{-1, name}));
}

Status addStation(const Station& station) {
  return add(stationsTable(), toRow(station));
}

Result<Outcome> renameDistrict(const std::string& oldName, const std::string& newName) {
  return update(districtsTable(), toRow(District{-1, newName}), field::kDistrict, oldName);
}

Result<Outcome> renameModel(const std::string& oldName, const std::string& newName) {
  return update(modelsTable(), toRow(Model{-1, newName}), field::kModel, oldName);
}

Result<Outcome> changeStation(const Station& station) {
  return update(stationsTable(), toRow(station), field::kId, std::to_string(station.id));
}

Status deleteDistrict(const District& district) {
  const Hold hold{&carsTable(), &stationsTable(), &districtsTable()};
  if (!hold) return hold.status();
  const Result<std::vector<std::string>> ids = districtIdsNamed(district);
  if (!ids) return ids.status();
  // A missing cars table is not made; one that cannot be read stops the delete.
  if (!store::Table(carsTable().path()).missing()) {
    const Status cars = removeFrom(carsTable(), field::kCarDistrict, *ids);
    if (!cars) return cars;
  }
  const Status stations = removeFrom(stationsTable(), field::kStationDistrict, *ids);
  if (!stations) return stations;
  return removeFrom(districtsTable(), field::kDistrict, {district.name});
}

Result<Outcome> deleteModel(const std::string& name) {
  const Result<Outcome> there = found(modelsTable(), store::Table(modelsTable().path()));
  if (!there || *there != Outcome::kDone) return there;
  return done(removeFrom(modelsTable(), field::kModel, {name}));
}

Status deleteStation(int stationId) {
  const Hold hold{&carsTable(), &stationsTable()};
  if (!hold) return hold.status();
  const std::string id = std::to_string(stationId);
  const Status cars = removeFrom(carsTable(), field::kCarStation, {id});
  if (!cars) return cars;
  return removeFrom(stationsTable(), field::kId, {id});
}

// From the checks to the write under one hold of the lock: of two programs
// adding one number at once, one adds it and the other is told.
Result<Outcome> addCar(const Car& car) {
  const Hold hold{&carsTable()};
  if (!hold) return hold.status();
  store::Table cars(carsTable().path());
  const Status ensured = ensure(cars, carsTable());
  if (!ensured) return ensured;
  const Result<bool> taken = numberTaken(cars, car.number);
  if (!taken.ok()) return taken.status();
  if (*taken) return Outcome::kNumberTaken;
  const Result<Outcome> place = placeOf(car);
  if (!place || *place != Outcome::kDone) return place;
  return done(cars.append(toRow(car)).about(carsTable().path()));
}

Result<Outcome> changeCar(const std::string& oldNumber, const Car& car) {
  const Hold hold{&carsTable()};
  if (!hold) return hold.status();
  store::Table cars(carsTable().path());
  const Result<Outcome> there = found(carsTable(), cars);
  if (!there || *there != Outcome::kDone) return there;
  if (car.number != oldNumber) {
    const Result<bool> taken = numberTaken(cars, car.number);
    if (!taken.ok()) return taken.status();
    if (*taken) return Outcome::kNumberTaken;
  }
  const Result<Outcome> place = placeOf(car);
  if (!place || *place != Outcome::kDone) return place;
  return done(cars.update(toRow(car), field::kNumber, oldNumber).about(carsTable().path()));
}

Result<Outcome> removeCars(const std::vector<std::string>& numbers) {
  store::Table cars(carsTable().path());
  const Result<Outcome> there = found(carsTable(), cars);
  if (!there || *there != Outcome::kDone) return there;
  // One pass over the table: a thousand cars cost one rewrite, not a
  // thousand, and a failed pass removes none of them.
  return done(cars.removeAny(field::kNumber, numbers).about(carsTable().path()));
}

}  // namespace registry
