#pragma once
// The reads the windows make. Each opens the table afresh and returns its
// records in file order; a table that is missing or damaged has none.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "registry/records.h"
#include "registry/schema.h"

namespace registry {

// The table file opens and begins with the format's magic.
bool exists(const TableSchema& table);
// Whole records in the cars table now; 0 when it cannot be read.
long carCount();
// The paths of the registry's tables whose files are there but are not the
// registry's tables (see TableSchema::isDamaged): districts, stations,
// models, cars in that order.
std::vector<std::string> damagedTables();

std::vector<District> allDistricts();
std::vector<Model> allModels();
std::vector<Station> stationsOf(int districtId);
// Whether the district has a station, or the station a car; no record is read
// past the first.
bool anyStationOf(int districtId);
bool anyCarAt(int stationId);
std::vector<Car> allCars();
std::vector<Car> carsAt(int stationId);
std::vector<Car> carsOfDistrict(int districtId);
// The cars whose field `fieldName` contains `text` (a field of the cars table).
std::vector<Car> carsContaining(const char* fieldName, const std::string& text);

// The first district in the file with exactly this name.
std::optional<District> firstDistrictNamed(const std::string& name);

// Record id -> name of the first record in the file with that id.
std::unordered_map<int, std::string> stationNames();
std::unordered_map<int, std::string> districtNames();

// The id of the first record in `records` whose name is exactly `name`, or
// -1: sorted controls map an entry to its record by text, and of two records
// with one name the earlier in the file wins.
template <class Record>
int firstIdNamed(const std::vector<Record>& records, const std::string& name) {
  for (const Record& record : records)
    if (record.name == name) return record.id;
  return -1;
}

}  // namespace registry
