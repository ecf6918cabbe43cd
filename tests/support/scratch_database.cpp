#include "support/scratch_database.h"

#include <gtest/gtest.h>

#include <utility>

#include "registry/folder_registry.h"
#include "registry/location.h"
#include "support/test_server.h"
#include "text/cp1251.h"

namespace fixture {

namespace {

// The fields of a record by name, texts in UTF-8, as a table file's row.
Record record(const registry::District& d) {
  return {{"id", std::to_string(d.id)}, {"district", text::toUtf8(d.name)}};
}
Record record(const registry::Model& m) {
  return {{"id", std::to_string(m.id)}, {"model", text::toUtf8(m.name)}};
}
Record record(const registry::Station& s) {
  return {
      {"id", std::to_string(s.id)}, {"station", text::toUtf8(s.name)}, {"sid", std::to_string(s.districtId)}};
}
Record record(const registry::Car& c) {
  return {{"id", std::to_string(c.id)},         {"model", text::toUtf8(c.model)},
          {"number", text::toUtf8(c.number)},   {"owner", text::toUtf8(c.owner)},
          {"cid", std::to_string(c.stationId)}, {"did", std::to_string(c.districtId)}};
}

template <class Records>
std::vector<Record> records(const Records& list) {
  std::vector<Record> out;
  for (const auto& r : list) out.push_back(record(r));
  return out;
}

template <class T>
T valueOrFail(registry::Result<T> result, const char* what) {
  if (!result) throw std::runtime_error(std::string(what) + ": " + result.status().reason());
  return std::move(*result);
}

}  // namespace

std::string databaseWith(const registry::Contents& contents) {
  const std::string uri = freshDatabase();
  std::unique_ptr<registry::Registry> server = openDatabase(uri);
  std::unique_ptr<registry::BulkChange> bulk = valueOrFail(server->beginBulk(), "the new database");
  const registry::Status loaded = bulk->load(contents);
  if (!loaded) throw std::runtime_error("the new database: " + loaded.reason());
  const registry::Status committed = bulk->commit();
  if (!committed) throw std::runtime_error("the new database: " + committed.reason());
  return uri;
}

std::unique_ptr<registry::Registry> openDatabase(const std::string& uri) {
  return valueOrFail(registry::open(uri), uri.c_str());
}

registry::Contents contentsOf(registry::Registry& registry) {
  std::unique_ptr<registry::BulkChange> bulk = valueOrFail(registry.beginBulk(), "the test's database");
  return valueOrFail(bulk->read(), "the test's database");
}

registry::Contents withTableOf(registry::Contents contents, const registry::TableSchema& table) {
  registry::FolderRegistry files(registry::kDefaultLocation);
  const auto counter = static_cast<std::uint16_t>(store::Table(table.path()).idCounter());
  if (&table == &registry::districtsTable()) {
    contents.districts = valueOrFail(files.allDistricts(), "districts");
    contents.counters.districts = counter;
  } else if (&table == &registry::stationsTable()) {
    contents.stations = valueOrFail(files.allStations(), "stations");
    contents.counters.stations = counter;
  } else if (&table == &registry::modelsTable()) {
    contents.models = valueOrFail(files.allModels(), "models");
    contents.counters.models = counter;
  } else {
    contents.cars = valueOrFail(files.allCars(), "cars");
    contents.counters.cars = counter;
  }
  contents.hasDistricts = contents.hasStations = contents.hasModels = contents.hasCars = true;
  return contents;
}

std::vector<Record> recordsOf(const registry::Contents& contents, const registry::TableSchema& table) {
  if (&table == &registry::districtsTable()) return records(contents.districts);
  if (&table == &registry::stationsTable()) return records(contents.stations);
  if (&table == &registry::modelsTable()) return records(contents.models);
  return records(contents.cars);
}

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
