#pragma once
// The writes the windows make, each with its rules: which table it may
// create, what it refuses, and the cascades. A cascade removes the records
// that name a record before the record itself (cars before stations before
// districts) under one hold of the tables' locks, and stops at the first
// step that fails: one cut short leaves a parent without its children, never
// a car or station naming a record these writes removed. A car is stored
// only at a station of its district that is there, checked under the cars
// table's lock, which a station's delete holds too. Records written one by
// one by other means (carbook-tool's append, update and remove) keep none of
// these rules.

#include <string>
#include <vector>

#include "registry/records.h"
#include "registry/schema.h"
#include "registry/status.h"

namespace registry {

// What a write that could be made of the files did. A write the store
// could not make is a failure instead, with its reason (the system's, the
// store's, or that a table is damaged) for the window's box; the files then
// hold what they held.
enum class Outcome {
  kDone,
  kMissingTable,  // a change or a delete found no table to edit; none is made
  kNumberTaken,   // another car has the number already; nothing was written
  kStationGone,   // the car's station is not there, or not in the car's district; nothing was written
};

// The table exists with the registry's layout, or was created now with its
// fields where no file of its name was.
Status ensureTable(const TableSchema& table);

// Adds create their table when it is missing; the store hands out the id.
Status addDistrict(const std::string& name);
Status addModel(const std::string& name);
Status addStation(const Station& station);

// The record found by its old name keeps its id, so nothing that refers to
// it changes. No record of that name is a failure (noMatch).
Result<Outcome> renameDistrict(const std::string& oldName, const std::string& newName);
Result<Outcome> renameModel(const std::string& oldName, const std::string& newName);
// The station found by its id takes the name and district of `station`.
Result<Outcome> changeStation(const Station& station);

// Every district of the district's name goes, and first whatever refers to
// one of them: their cars (when the cars table exists), then their stations.
Status deleteDistrict(const District& district);
// Every model of that name; cars keep the model text they were stored with.
Result<Outcome> deleteModel(const std::string& name);
// The cars parked at the station, then the station. The cars table must
// exist.
Status deleteStation(int stationId);

// Numbers are unique over the whole cars table, whatever the station. A car
// is stored only at a station that is there and belongs to the car's
// district, checked under the cars table's lock, which a station's delete
// holds from its cars' removal to its own: so a car stored at a station
// being deleted goes with it. Adding creates the cars table when it is
// missing. A cars table that cannot be read is a failure, never a free
// number.
Result<Outcome> addCar(const Car& car);
// The car numbered `oldNumber` takes every value of `car`; it may keep its
// own number, but not take another car's. The number is checked before the
// station.
Result<Outcome> changeCar(const std::string& oldNumber, const Car& car);
// Removes the cars of these numbers, all of them or none.
Result<Outcome> removeCars(const std::vector<std::string>& numbers);

}  // namespace registry
