#pragma once
// The reads the windows make. Each opens the table afresh and returns its
// records in file order; a table that is missing or damaged has none. A
// table that is there but cannot be read now (another program holds it past
// the wait, a read error) gives the failure, never an empty list.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "registry/records.h"
#include "registry/schema.h"
#include "registry/status.h"

namespace registry {

// The table file opens and begins with the format's magic; false when no
// file is there or it holds no table.
Result<bool> exists(const TableSchema& table);
// Whole records in the cars table now; 0 when it is missing or damaged.
Result<long> carCount();
// The paths of the registry's tables whose files are there but are not the
// registry's tables (see TableSchema::isDamaged): districts, stations,
// models, cars in that order.
std::vector<std::string> damagedTables();

Result<std::vector<District>> allDistricts();
Result<std::vector<Model>> allModels();
Result<std::vector<Station>> stationsOf(int districtId);
// Whether the district has a station, or the station a car; no record is read
// past the first.
Result<bool> anyStationOf(int districtId);
Result<bool> anyCarAt(int stationId);
Result<std::vector<Car>> allCars();
Result<std::vector<Car>> carsAt(int stationId);
Result<std::vector<Car>> carsOfDistrict(int districtId);
// The cars whose field `fieldName` contains `text` (a field of the cars table).
Result<std::vector<Car>> carsContaining(const char* fieldName, const std::string& text);

// The first district in the file with exactly this name; none when no
// district has it.
Result<std::optional<District>> firstDistrictNamed(const std::string& name);

// Record id -> name of the first record in the file with that id.
using NamesById = std::unordered_map<int, std::string>;
Result<NamesById> stationNames();
Result<NamesById> districtNames();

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
