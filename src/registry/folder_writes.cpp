#include "registry/folder_registry.h"

#include <initializer_list>

#include "store/table.h"
#include "store/write_scope.h"

namespace registry {

namespace {

// Why a write to a damaged table is refused, for the window to tell.
Status refuseDamaged(const std::string& dir, const TableSchema& schema) {
  return Status::failure(schema.pathIn(dir) + " is damaged: it is not the registry's table, and is left as it is");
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
Status ensure(const std::string& dir, store::Table& table, const TableSchema& schema) {
  if (schema.laysOut(table)) return Status();
  if (schema.isDamaged(table)) return refuseDamaged(dir, schema);
  const Status made = table.createNew(schema.fields);
  // Another program may have made it since the handle was read: it is used
  // when it is the registry's table, and left as it is when not.
  if (!made && made.code() != Code::kAlreadyThere) return made.about(schema.pathIn(dir));
  table = store::Table(schema.pathIn(dir));
  return schema.laysOut(table) ? Status() : refuseDamaged(dir, schema);
}

Status add(const std::string& dir, const TableSchema& schema, const store::Row& row) {
  store::Table table(schema.pathIn(dir));
  const Status ensured = ensure(dir, table, schema);
  if (!ensured) return ensured;
  return table.append(row).about(schema.pathIn(dir));
}

// Where a change or a delete finds its table: a damaged table is refused as
// a failure, a missing one is the window's to report, and one that cannot be
// read now is a failure with the reason.
Result<Outcome> found(const std::string& dir, const TableSchema& schema, const store::Table& table) {
  if (schema.isDamaged(table)) return refuseDamaged(dir, schema);
  const Status there = table.exists();
  if (there) return Outcome::kDone;
  switch (there.code()) {
    case Code::kNotFound:
      return Outcome::kMissingTable;
    case Code::kNotRegular:
    case Code::kNotATable:
      return refuseDamaged(dir, schema);
    default:
      return there.about(schema.pathIn(dir));
  }
}

Result<Outcome> update(const std::string& dir, const TableSchema& schema, const store::Row& row, const char* fieldName,
                       const std::string& value) {
  store::Table table(schema.pathIn(dir));
  const Result<Outcome> there = found(dir, schema, table);
  if (!there || *there != Outcome::kDone) return there;
  return done(table.update(row, fieldName, value).about(schema.pathIn(dir)));
}

// The handle holds the registry's table. Otherwise the reason says why not:
// the file is damaged, or its header could not be read (a handle without
// fields would find no records, and remove none).
Status readable(const std::string& dir, const TableSchema& schema, const store::Table& table) {
  if (schema.isDamaged(table)) return refuseDamaged(dir, schema);
  if (schema.laysOut(table)) return Status();
  const Status& header = table.headerStatus();
  return header ? refuseDamaged(dir, schema) : header.about(schema.pathIn(dir));
}

// Removes from the table every record whose field holds one of the values;
// a damaged table is left as it is.
Status removeFrom(const std::string& dir, const TableSchema& schema, const char* fieldName, const std::vector<std::string>& values) {
  store::Table table(schema.pathIn(dir));
  const Status there = readable(dir, schema, table);
  if (!there) return there;
  return table.removeAny(fieldName, values).about(schema.pathIn(dir));
}

// The locks of these tables, held for the checks and the writes that depend
// on them. When one is not had, the reason names the tables.
class Hold {
 public:
  Hold(const std::string& dir, std::initializer_list<const TableSchema*> tables) : scope_(paths(dir, tables)) {
    if (scope_) return;
    std::string names;
    for (const TableSchema* table : tables) names += (names.empty() ? "" : ", ") + table->pathIn(dir);
    status_ = scope_.status().about(names);
  }
  explicit operator bool() const { return static_cast<bool>(scope_); }
  const Status& status() const { return status_; }

 private:
  static std::vector<std::string> paths(const std::string& dir, std::initializer_list<const TableSchema*> tables) {
    std::vector<std::string> out;
    for (const TableSchema* table : tables) out.push_back(table->pathIn(dir));
    return out;
  }
  store::WriteScope scope_;
  Status status_;
};

// A number as the cars table stores it: up to its first zero byte, cut to
// the field's width. Two numbers that differ only past that are one number
// once stored, so the check for a taken number compares what is stored.
std::string storedNumber(const std::string& number) {
  const std::string text = number.substr(0, number.find('\0'));
  return text.substr(0, static_cast<std::size_t>(carsTable().width(field::kNumber)));
}

Result<bool> numberTaken(const std::string& dir, const store::Table& cars, const std::string& number) {
  const Result<bool> taken = cars.contains(field::kNumber, storedNumber(number));
  if (!taken.ok()) return taken.status().about(carsTable().pathIn(dir));
  return taken;
}

// Whether the car's station is there and in the car's district: Done or
// StationGone, or the failure to read the stations table.
Result<Outcome> placeOf(const std::string& dir, const Car& car) {
  if (car.stationId < 0 || car.districtId < 0) return Outcome::kStationGone;
  const store::Table stations(stationsTable().pathIn(dir));
  if (stations.missing()) return Outcome::kStationGone;
  const Status there = readable(dir, stationsTable(), stations);
  if (!there) return there;
  int districtId = -1;
  constexpr std::size_t kSid = 2;  // the stations table's fields: id, station, sid
  const Status read = stations.selectValues(field::kId, std::to_string(car.stationId),
                                            [&districtId](const store::Table::Values& values) {
                                              districtId = values.number(kSid);
                                              return false;  // ids are unique: the first is the station
                                            });
  if (!read) return read.about(stationsTable().pathIn(dir));
  return districtId == car.districtId ? Outcome::kDone : Outcome::kStationGone;
}

// Whether a district of this id is there; false when the districts table is
// missing.
Result<bool> districtThere(const std::string& dir, int districtId) {
  // An id no number field holds is no district's: the write refuses it as
  // the value it is, as before.
  if (districtId < 0 || districtId > 65535) return true;
  const store::Table districts(districtsTable().pathIn(dir));
  if (districts.missing()) return false;
  const Status there = readable(dir, districtsTable(), districts);
  if (!there) return there;
  const Result<bool> found = districts.contains(field::kId, std::to_string(districtId));
  if (!found.ok()) return found.status().about(districtsTable().pathIn(dir));
  return found;
}

// The ids of every district named as `district`, its own first.
Result<std::vector<std::string>> districtIdsNamed(const std::string& dir, const District& district) {
  std::vector<std::string> ids{std::to_string(district.id)};
  const store::Table districts(districtsTable().pathIn(dir));
  const Status there = readable(dir, districtsTable(), districts);
  if (!there) return there;
  const Status read =
      districts.selectValues(field::kDistrict, district.name, [&ids](const store::Table::Values& values) {
        const std::string id = std::to_string(values.number(0));
        if (id != ids.front()) ids.push_back(id);
        return true;
      });
  if (!read) return read.about(districtsTable().pathIn(dir));
  return ids;
}

}  // namespace

Status FolderRegistry::ensureTable(const TableSchema& table) {
  const FolderWatch::OwnWrite own(watch_, {&table});
  if (!own) return own.status();
  store::Table handle(table.pathIn(dir_));
  return ensure(dir_, handle, table);
}

Status FolderRegistry::addDistrict(const std::string& name) {
  const FolderWatch::OwnWrite own(watch_, {&districtsTable()});
  if (!own) return own.status();
  return add(dir_, districtsTable(), toRow(District{-1, name}));
}

Status FolderRegistry::addModel(const std::string& name) {
  const FolderWatch::OwnWrite own(watch_, {&modelsTable()});
  if (!own) return own.status();
  return add(dir_, modelsTable(), toRow(Model{-1, name}));
}

// From the check to the write under the stations' and districts' locks,
// which a district's delete holds from its stations' removal to its own:
// a station stored in a district being deleted goes with it, and none is
// stored in a district that is gone.
Result<Outcome> FolderRegistry::addStation(const Station& station) {
  const FolderWatch::OwnWrite own(watch_, {&stationsTable(), &districtsTable()});
  if (!own) return own.status();
  const Hold hold(dir_, {&stationsTable(), &districtsTable()});
  if (!hold) return hold.status();
  const Result<bool> there = districtThere(dir_, station.districtId);
  if (!there.ok()) return there.status();
  if (!*there) return Outcome::kDistrictGone;
  return done(add(dir_, stationsTable(), toRow(station)));
}

Result<Outcome> FolderRegistry::renameDistrict(const std::string& oldName, const std::string& newName) {
  const FolderWatch::OwnWrite own(watch_, {&districtsTable()});
  if (!own) return own.status();
  return update(dir_, districtsTable(), toRow(District{-1, newName}), field::kDistrict, oldName);
}

Result<Outcome> FolderRegistry::renameModel(const std::string& oldName, const std::string& newName) {
  const FolderWatch::OwnWrite own(watch_, {&modelsTable()});
  if (!own) return own.status();
  return update(dir_, modelsTable(), toRow(Model{-1, newName}), field::kModel, oldName);
}

Result<Outcome> FolderRegistry::changeStation(const Station& station) {
  const FolderWatch::OwnWrite own(watch_, {&stationsTable(), &districtsTable()});
  if (!own) return own.status();
  const Hold hold(dir_, {&stationsTable(), &districtsTable()});
  if (!hold) return hold.status();
  // A missing stations table is told before the district is looked at.
  const Result<Outcome> table = found(dir_, stationsTable(), store::Table(stationsTable().pathIn(dir_)));
  if (!table || *table != Outcome::kDone) return table;
  const Result<bool> there = districtThere(dir_, station.districtId);
  if (!there.ok()) return there.status();
  if (!*there) return Outcome::kDistrictGone;
  return update(dir_, stationsTable(), toRow(station), field::kId, std::to_string(station.id));
}

Status FolderRegistry::deleteDistrict(const District& district) {
  const FolderWatch::OwnWrite own(watch_, {&carsTable(), &stationsTable(), &districtsTable()});
  if (!own) return own.status();
  const Hold hold(dir_, {&carsTable(), &stationsTable(), &districtsTable()});
  if (!hold) return hold.status();
  const Result<std::vector<std::string>> ids = districtIdsNamed(dir_, district);
  if (!ids) return ids.status();
  // A missing cars table is not made; one that cannot be read stops the delete.
  if (!store::Table(carsTable().pathIn(dir_)).missing()) {
    const Status cars = removeFrom(dir_, carsTable(), field::kCarDistrict, *ids);
    if (!cars) return cars;
  }
  const Status stations = removeFrom(dir_, stationsTable(), field::kStationDistrict, *ids);
  if (!stations) return stations;
  return removeFrom(dir_, districtsTable(), field::kDistrict, {district.name});
}

Result<Outcome> FolderRegistry::deleteModel(const std::string& name) {
  const FolderWatch::OwnWrite own(watch_, {&modelsTable()});
  if (!own) return own.status();
  const Result<Outcome> there = found(dir_, modelsTable(), store::Table(modelsTable().pathIn(dir_)));
  if (!there || *there != Outcome::kDone) return there;
  return done(removeFrom(dir_, modelsTable(), field::kModel, {name}));
}

Status FolderRegistry::deleteStation(int stationId) {
  const FolderWatch::OwnWrite own(watch_, {&carsTable(), &stationsTable()});
  if (!own) return own.status();
  const Hold hold(dir_, {&carsTable(), &stationsTable()});
  if (!hold) return hold.status();
  const std::string id = std::to_string(stationId);
  const Status cars = removeFrom(dir_, carsTable(), field::kCarStation, {id});
  if (!cars) return cars;
  return removeFrom(dir_, stationsTable(), field::kId, {id});
}

// From the checks to the write under one hold of the lock: of two programs
// adding one number at once, one adds it and the other is told.
Result<Outcome> FolderRegistry::addCar(const Car& car) {
  const FolderWatch::OwnWrite own(watch_, {&carsTable()});
  if (!own) return own.status();
  const Hold hold(dir_, {&carsTable()});
  if (!hold) return hold.status();
  store::Table cars(carsTable().pathIn(dir_));
  const Status ensured = ensure(dir_, cars, carsTable());
  if (!ensured) return ensured;
  const Result<bool> taken = numberTaken(dir_, cars, car.number);
  if (!taken.ok()) return taken.status();
  if (*taken) return Outcome::kNumberTaken;
  const Result<Outcome> place = placeOf(dir_, car);
  if (!place || *place != Outcome::kDone) return place;
  return done(cars.append(toRow(car)).about(carsTable().pathIn(dir_)));
}

Result<Outcome> FolderRegistry::changeCar(const std::string& oldNumber, const Car& car) {
  const FolderWatch::OwnWrite own(watch_, {&carsTable()});
  if (!own) return own.status();
  const Hold hold(dir_, {&carsTable()});
  if (!hold) return hold.status();
  store::Table cars(carsTable().pathIn(dir_));
  const Result<Outcome> there = found(dir_, carsTable(), cars);
  if (!there || *there != Outcome::kDone) return there;
  if (storedNumber(car.number) != oldNumber) {
    const Result<bool> taken = numberTaken(dir_, cars, car.number);
    if (!taken.ok()) return taken.status();
    if (*taken) return Outcome::kNumberTaken;
  }
  const Result<Outcome> place = placeOf(dir_, car);
  if (!place || *place != Outcome::kDone) return place;
  return done(cars.update(toRow(car), field::kNumber, oldNumber).about(carsTable().pathIn(dir_)));
}

Result<Outcome> FolderRegistry::removeCars(const std::vector<std::string>& numbers) {
  const FolderWatch::OwnWrite own(watch_, {&carsTable()});
  if (!own) return own.status();
  store::Table cars(carsTable().pathIn(dir_));
  const Result<Outcome> there = found(dir_, carsTable(), cars);
  if (!there || *there != Outcome::kDone) return there;
  // One pass over the table: a thousand cars cost one rewrite, not a
  // thousand, and a failed pass removes none of them.
  return done(cars.removeAny(field::kNumber, numbers).about(carsTable().pathIn(dir_)));
}

}  // namespace registry
