/*
 * Puts the tables a test wrote as files into a database on the test server and presents that
 * database as an ordinary registry. ScratchDatabase::registry() is the centre: when tables are
 * waiting it gathers the old database's contents, replaces the written tables with their files'
 * records, and loads the result into a new database. The wrapper given to the windows goes through
 * it on each call, so a file written between two calls is seen by the second. The functions at the
 * end turn a registry's contents into records or text for comparing.
 */
#include "support/scratch_database.h"

#ifdef CARBOOK_SERVER_TESTS

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <utility>

#include "registry/folder_registry.h"
#include "registry/location.h"
#include "support/test_server.h"
#include "text/cp1251.h"

namespace fixture {

namespace {

// The fields of a record by name, texts in UTF-8, as a table file's row.
Record record(const registry::District& d) {
  // The keys are the field names of the table files, so records read from a server compare equal
  // to those a test wrote.
  return {{"id", std::to_string(d.id)}, {"district", text::toUtf8(d.name)}};
}
Record record(const registry::Model& m) {
  return {{"id", std::to_string(m.id)}, {"model", text::toUtf8(m.name)}};
}
Record record(const registry::Station& s) {
  // "sid" holds the id of the station's district: station 2 of district 1 gives id "2" and sid
  // "1".
  return {
      {"id", std::to_string(s.id)}, {"station", text::toUtf8(s.name)}, {"sid", std::to_string(s.districtId)}};
}
Record record(const registry::Car& c) {
  // "cid" is the car's station and "did" its district; both are written as decimal text like the
  // id.
  return {{"id", std::to_string(c.id)},         {"model", text::toUtf8(c.model)},
          {"number", text::toUtf8(c.number)},   {"owner", text::toUtf8(c.owner)},
          {"cid", std::to_string(c.stationId)}, {"did", std::to_string(c.districtId)}};
}

// The element type picks the record() overload, so one template serves all four lists. The order
// of the list is kept.
template <class Records>
std::vector<Record> records(const Records& list) {
  std::vector<Record> out;
  for (const auto& r : list) out.push_back(record(r));
  return out;
}

// Throws where valueOf in results.h would note a failure and go on with an empty value: a
// half-built database would only make later checks misleading. The result is taken by value so
// that its content can be moved out.
template <class T>
T valueOrFail(registry::Result<T> result, const char* what) {
  if (!result) throw std::runtime_error(std::string(what) + ": " + result.status().reason());
  return std::move(*result);
}

}  // namespace

// Everything the test wrote is carried, and what the server held besides.
registry::Registry& ScratchDatabase::registry() {
  // The first call goes on to build a database even when nothing was written. After that, one is
  // built only when a table is waiting.
  if (made_ && written_.empty()) return *registry_;
  registry::Contents contents;
  // Read from the old registry before registry_ is replaced below. If cars were written earlier
  // and only districts now, the cars, stations and models come from here and the districts from
  // their file.
  if (made_) contents = contentsOf(*registry_);
  registry::FolderRegistry files(registry::kDefaultLocation);
  for (const registry::TableSchema* table : written_) {
    // The id counter travels with the records, so numbering goes on from where the file stood
    // instead of being worked out from the ids present. The cast keeps 16 bits, so 65536 would
    // become 0.
    const auto counter = static_cast<std::uint16_t>(store::Table(table->path()).idCounter());
    // Tables are told apart by address, not by name: the pointer must be to the schema object
    // these functions return, since a copy would fall through to the cars.
    if (table == &registry::districtsTable()) {
      contents.districts = valueOrFail(files.allDistricts(), "districts");
      contents.counters.districts = counter;
    } else if (table == &registry::stationsTable()) {
      contents.stations = valueOrFail(files.allStations(), "stations");
      contents.counters.stations = counter;
    } else if (table == &registry::modelsTable()) {
      contents.models = valueOrFail(files.allModels(), "models");
      contents.counters.models = counter;
    } else {
      contents.cars = valueOrFail(files.allCars(), "cars");
      contents.counters.cars = counter;
    }
  }
  // All four are marked present, including tables the test never wrote, because a server's
  // registry has every table.
  contents.hasDistricts = contents.hasStations = contents.hasModels = contents.hasCars = true;
  written_.clear();

  uri_ = freshDatabase();
  // The registry of the former database is replaced here. A reference returned by an earlier call
  // must therefore not be kept past a write; callers ask registry() again.
  registry_ = valueOrFail(registry::openForCreate(uri_), "the new database");
  made_ = true;
  const registry::Status created = registry_->create();
  if (!created) throw std::runtime_error("the new database: " + created.reason());
  // The tables must have been created before the load, and the load takes effect as one bulk
  // change ended by commit. Each step's status is checked, so a failure names its reason at the
  // step where it arose.
  std::unique_ptr<registry::BulkChange> bulk = valueOrFail(registry_->beginBulk(), "the new database");
  const registry::Status loaded = bulk->load(contents);
  if (!loaded) throw std::runtime_error("the new database: " + loaded.reason());
  const registry::Status committed = bulk->commit();
  if (!committed) throw std::runtime_error("the new database: " + committed.reason());
  return *registry_;
}

const std::string& ScratchDatabase::uri() {
  // Called for its effect: it may build a new database and so change uri_, which is read only
  // afterwards.
  registry();
  return uri_;
}

namespace {

// Each call on the database's registry as it stands then.
class OnDatabase final : public registry::Registry {
 public:
  // Shares ownership with the WorkDir, so the database object lives as long as either needs it.
  // Nothing is built here; the first forwarded call does that.
  explicit OnDatabase(std::shared_ptr<ScratchDatabase> database) : db_(std::move(database)) {}

  // Goes through db_ directly because on() is not const. A const shared_ptr still gives access to
  // a non-const object.
  std::string location() const override { return db_->registry().location(); }
  registry::Result<bool> exists(const registry::TableSchema& table) override { return on().exists(table); }
  registry::Result<long> carCount() override { return on().carCount(); }
  std::vector<std::string> damagedTables() override { return on().damagedTables(); }
  registry::Result<std::vector<registry::District>> allDistricts() override { return on().allDistricts(); }
  registry::Result<std::vector<registry::Model>> allModels() override { return on().allModels(); }
  registry::Result<std::vector<registry::Station>> allStations() override { return on().allStations(); }
  registry::Result<std::vector<registry::Station>> stationsOf(int id) override { return on().stationsOf(id); }
  registry::Result<bool> anyStationOf(int id) override { return on().anyStationOf(id); }
  registry::Result<bool> anyCarAt(int id) override { return on().anyCarAt(id); }
  registry::Result<std::vector<registry::Car>> allCars() override { return on().allCars(); }
  registry::Result<std::vector<registry::Car>> carsAt(int id) override { return on().carsAt(id); }
  registry::Result<std::vector<registry::Car>> carsOfDistrict(int id) override {
    return on().carsOfDistrict(id);
  }
  registry::Result<std::vector<registry::Car>> carsContaining(const char* field,
                                                              const std::string& text) override {
    return on().carsContaining(field, text);
  }
  registry::Result<std::optional<registry::District>> firstDistrictNamed(const std::string& name) override {
    return on().firstDistrictNamed(name);
  }
  registry::Result<std::vector<registry::FoundCar>> findCars(registry::SearchPlace place, int placeId,
                                                             registry::SearchField field,
                                                             const std::string& wanted) override {
    return on().findCars(place, placeId, field, wanted);
  }
  registry::Result<registry::CarListing> carListing(registry::CarsListed which, int stationId) override {
    return on().carListing(which, stationId);
  }
  registry::Result<registry::CountedAdd> addCarCounted(const registry::Car& car) override {
    return on().addCarCounted(car);
  }

  registry::Status ensureTable(const registry::TableSchema& table) override {
    return on().ensureTable(table);
  }
  registry::Status addDistrict(const std::string& name) override { return on().addDistrict(name); }
  registry::Status addModel(const std::string& name) override { return on().addModel(name); }
  registry::Result<registry::Outcome> addStation(const registry::Station& station) override {
    return on().addStation(station);
  }
  registry::Result<registry::Outcome> renameDistrict(const std::string& from,
                                                     const std::string& to) override {
    return on().renameDistrict(from, to);
  }
  registry::Result<registry::Outcome> renameModel(const std::string& from, const std::string& to) override {
    return on().renameModel(from, to);
  }
  registry::Result<registry::Outcome> changeStation(const registry::Station& station) override {
    return on().changeStation(station);
  }
  registry::Status deleteDistrict(const registry::District& district) override {
    return on().deleteDistrict(district);
  }
  registry::Result<registry::Outcome> deleteModel(const std::string& name) override {
    return on().deleteModel(name);
  }
  registry::Status deleteStation(int id) override { return on().deleteStation(id); }
  registry::Result<registry::Outcome> addCar(const registry::Car& car) override { return on().addCar(car); }
  registry::Result<registry::Outcome> changeCar(const std::string& number,
                                                const registry::Car& car) override {
    return on().changeCar(number, car);
  }
  registry::Result<registry::Outcome> removeCars(const std::vector<std::string>& numbers) override {
    return on().removeCars(numbers);
  }
  // When a table was written since the last call, the registry that answers is the one just opened
  // on the new database, not the one used before.
  registry::Result<bool> changedElsewhere() override { return on().changedElsewhere(); }
  registry::Status create() override { return on().create(); }
  registry::Result<std::unique_ptr<registry::BulkChange>> beginBulk() override { return on().beginBulk(); }

 private:
  // Looked up anew for each call and never stored, since a write makes the next lookup return
  // another registry. A failure to build the database comes out as an exception, not as a failed
  // status.
  registry::Registry& on() { return db_->registry(); }
  std::shared_ptr<ScratchDatabase> db_;
};

}  // namespace

std::unique_ptr<registry::Registry> registryOn(std::shared_ptr<ScratchDatabase> database) {
  return std::make_unique<OnDatabase>(std::move(database));
}

// Reads all tables through one bulk change, which is dropped without a commit because nothing was
// changed. Given the wrapper, beginBulk first carries the waiting tables; registry() above passes
// the underlying registry instead, which keeps it from calling itself.
registry::Contents contentsOf(registry::Registry& registry) {
  std::unique_ptr<registry::BulkChange> bulk = valueOrFail(registry.beginBulk(), "the test's database");
  return valueOrFail(bulk->read(), "the test's database");
}

// Compares addresses as registry() does, so a table that is none of the first three is taken for
// the cars.
std::vector<Record> recordsOf(const registry::Contents& contents, const registry::TableSchema& table) {
  if (&table == &registry::districtsTable()) return records(contents.districts);
  if (&table == &registry::stationsTable()) return records(contents.stations);
  if (&table == &registry::modelsTable()) return records(contents.models);
  return records(contents.cars);
}

// Includes the counter, so two texts differ when only the next id has moved. Fields come in name
// order, as Record is a sorted map: one district "North" with id 0 and counter 1 gives "next id
// 1", then "district=North id=0 " on a line of its own.
std::string textOf(const registry::Contents& contents, const registry::TableSchema& table) {
  const registry::Counters& c = contents.counters;
  const int counter = &table == &registry::districtsTable()  ? c.districts
                      : &table == &registry::stationsTable() ? c.stations
                      : &table == &registry::modelsTable()   ? c.models
                                                             : c.cars;
  std::string out = "next id " + std::to_string(counter) + "\n";
  for (const Record& r : recordsOf(contents, table)) {
    for (const auto& [name, value] : r) out += name + "=" + value + " ";
    out += "\n";
  }
  return out;
}

}  // namespace fixture

#endif  // CARBOOK_SERVER_TESTS
