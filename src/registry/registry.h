#pragma once
// The registry as the windows and the companion's registry verbs see it:
// one interface, whichever backend keeps the records (the folder of four
// table files, or a database server). Every read returns the records in the
// order they were added (file order), or the failure with its reason; a
// read that fails is never an empty list. Every write says what it did, or
// why it could not.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "registry/records.h"
#include "registry/schema.h"
#include "registry/status.h"

namespace registry {

// What a write that could be made did. A write that could not be made is a
// failure instead, with its reason for the window's box; the registry then
// holds what it held.
enum class Outcome {
  kDone,
  kMissingTable,  // a change or a delete found no table to edit; none is made
  kNumberTaken,   // another car has the number already; nothing was written
  kStationGone,   // the car's station is not there, or not in the car's district; nothing was written
  kDistrictGone,  // the station's district is not there; nothing was written
};

// The id each table hands out next: the counter of its header in the
// folder, carried as it is between backends.
struct Counters {
  std::uint16_t districts = 0;
  std::uint16_t stations = 0;
  std::uint16_t models = 0;
  std::uint16_t cars = 0;
};

// A whole registry: every record of the four tables with its id, in the
// order the records were added, and the counters.
struct Contents {
  std::vector<District> districts;
  std::vector<Station> stations;
  std::vector<Model> models;
  std::vector<Car> cars;
  Counters counters;
  // Which tables are there at all; a folder may lack some.
  bool hasDistricts = false, hasStations = false, hasModels = false, hasCars = false;
};

// What the main window lists of the cars: how many the registry holds, and
// the cars of one station, of every station, or none.
enum class CarsListed { kNone, kStation, kAll };
struct CarListing {
  long carCount = 0;
  std::vector<Car> cars;
};

// An add, and how many cars the registry holds just after it: -1 when the
// add was made and the count could not be read.
struct CountedAdd {
  Outcome outcome = Outcome::kDone;
  long carCount = -1;
};

// One writer's hold of the whole registry, for work on it as one (import,
// the sample registry, copy): nobody else writes while it is held, what it
// reads is what it wrote, and what it writes is kept only once committed.
// Destroyed without a commit, it leaves the registry as it was.
class BulkChange {
 public:
  virtual ~BulkChange() = default;
  // The whole registry as it stands now, in this change.
  virtual Result<Contents> read() = 0;
  // Appends the records in their order, each taking the id the table hands
  // out next, as single adds would; `ids`, when given, receives them.
  virtual Status append(const std::vector<District>& records, std::vector<int>* ids = nullptr) = 0;
  virtual Status append(const std::vector<Model>& records, std::vector<int>* ids = nullptr) = 0;
  virtual Status append(const std::vector<Station>& records, std::vector<int>* ids = nullptr) = 0;
  virtual Status append(const std::vector<Car>& records, std::vector<int>* ids = nullptr) = 0;
  // Every record with its own id and in its order, and the counters, into
  // a registry that holds no record: refused when it holds one.
  virtual Status load(const Contents& contents) = 0;
  virtual Status commit() = 0;
};

// A car the search window found, with the names of its station and
// district: those of the first record (file order) with the car's id, empty
// when no record has it.
struct FoundCar {
  Car car;
  std::string station;
  std::string district;
};

// Where a search looks: the cars of one district, of one station, or all.
enum class SearchPlace { kDistrict, kStation, kAnywhere };
// The car's text the search compares.
enum class SearchField { kNumber, kOwner, kModel };

class Registry {
 public:
  virtual ~Registry() = default;

  // Where the registry is, for messages: the folder, or the server's
  // address without any password.
  virtual std::string location() const = 0;

  // --- Reads ---
  // The table is there and holds the registry's table.
  virtual Result<bool> exists(const TableSchema& table) = 0;
  // Records in the cars table now; 0 when it is missing or damaged.
  virtual Result<long> carCount() = 0;
  // Where a table is held that is not the registry's (a damaged file):
  // districts, stations, models, cars in that order. A server has none.
  virtual std::vector<std::string> damagedTables() = 0;

  virtual Result<std::vector<District>> allDistricts() = 0;
  virtual Result<std::vector<Model>> allModels() = 0;
  virtual Result<std::vector<Station>> allStations() = 0;
  virtual Result<std::vector<Station>> stationsOf(int districtId) = 0;
  // Whether the district has a station, or the station a car.
  virtual Result<bool> anyStationOf(int districtId) = 0;
  virtual Result<bool> anyCarAt(int stationId) = 0;
  virtual Result<std::vector<Car>> allCars() = 0;
  virtual Result<std::vector<Car>> carsAt(int stationId) = 0;
  virtual Result<std::vector<Car>> carsOfDistrict(int districtId) = 0;
  // The cars whose field `fieldName` (of the cars table) contains `text`,
  // byte for byte.
  virtual Result<std::vector<Car>> carsContaining(const char* fieldName, const std::string& text) = 0;
  // The first district with exactly this name; none when no district has it.
  virtual Result<std::optional<District>> firstDistrictNamed(const std::string& name) = 0;
  // The cars of the place (`placeId` is the district's or the station's id;
  // unused for kAnywhere) whose field is exactly `wanted`, byte for byte,
  // in file order, with their names. The base reads the place's cars (for
  // kAnywhere those containing `wanted`), the stations and the districts,
  // and keeps the equal ones; a backend that can do it in one request does.
  virtual Result<std::vector<FoundCar>> findCars(SearchPlace place, int placeId, SearchField field,
                                                 const std::string& wanted);
  // carCount() with the cars of the station (`stationId`), of every
  // station, or none, as they stand together: a server gives both in one
  // exchange. A failure of either is the listing's.
  virtual Result<CarListing> carListing(CarsListed which, int stationId = -1);

  // --- Writes: each with its rules (see the folder backend for the
  // meaning each keeps) ---
  // The table exists, or was created now where none was.
  virtual Status ensureTable(const TableSchema& table) = 0;
  virtual Status addDistrict(const std::string& name) = 0;
  virtual Status addModel(const std::string& name) = 0;
  // A station is stored only in a district that is there, checked under the
  // districts' lock, which a district's delete holds too.
  virtual Result<Outcome> addStation(const Station& station) = 0;
  // The record found by its old name keeps its id; none of that name is a
  // failure (noMatch).
  virtual Result<Outcome> renameDistrict(const std::string& oldName, const std::string& newName) = 0;
  virtual Result<Outcome> renameModel(const std::string& oldName, const std::string& newName) = 0;
  // The station found by its id takes the name and district of `station`.
  virtual Result<Outcome> changeStation(const Station& station) = 0;
  // Every district of the district's name goes, and first their cars, then
  // their stations.
  virtual Status deleteDistrict(const District& district) = 0;
  // Every model of that name; cars keep their model text.
  virtual Result<Outcome> deleteModel(const std::string& name) = 0;
  // The station's cars, then the station.
  virtual Status deleteStation(int stationId) = 0;
  // Numbers are unique over the whole cars table; a car is stored only at a
  // station that is there and belongs to its district.
  virtual Result<Outcome> addCar(const Car& car) = 0;
  // addCar(), and carCount() just after it: a server gives both in one
  // exchange.
  virtual Result<CountedAdd> addCarCounted(const Car& car);
  // The car numbered `oldNumber` takes every value of `car`.
  virtual Result<Outcome> changeCar(const std::string& oldNumber, const Car& car) = 0;
  // The cars of these numbers, all of them or none.
  virtual Result<Outcome> removeCars(const std::vector<std::string>& numbers) = 0;

  // --- Changes made elsewhere ---
  // Whether anything but this object changed the registry since the last
  // call: another program or workstation, a backup put back. This object's
  // own writes do not count, so a window does not read its own change
  // twice. Cheap enough to ask four times a second. The first call starts
  // the watch and answers false: ask once before the reads that later
  // answers are to be measured against. A failure is the registry's state
  // for the window to show (the server cannot be reached: kUnreachable).
  // The base answers false always, for a backend that does not watch.
  virtual Result<bool> changedElsewhere() { return false; }

  // --- The registry as one ---
  // A new empty registry where none is: the four tables, or the schema.
  virtual Status create() = 0;
  virtual Result<std::unique_ptr<BulkChange>> beginBulk() = 0;
};

// Record id -> name of the first record with that id.
using NamesById = std::unordered_map<int, std::string>;
Result<NamesById> stationNames(Registry& registry);
Result<NamesById> districtNames(Registry& registry);

// The id of the first record in `records` whose name is exactly `name`, or
// -1: sorted controls map an entry to its record by text, and of two records
// with one name the earlier wins.
template <class Record>
int firstIdNamed(const std::vector<Record>& records, const std::string& name) {
  for (const Record& record : records)
    if (record.name == name) return record.id;
  return -1;
}

// The registry the windows work on: the one the program was started with,
// by default the folder `datas` of the working directory.
Registry& current();
// Makes `registry` the one the windows work on from now.
void use(std::unique_ptr<Registry> registry);

}  // namespace registry
