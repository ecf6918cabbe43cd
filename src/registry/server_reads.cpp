#include <utility>

#include "registry/server_registry.h"
#include "registry/server_schema.h"
#include "registry/server_values.h"

namespace registry {

using server::Kind;
using server::Param;
using server::Rows;

namespace {

constexpr char kDistricts[] = "SELECT id, district FROM carbook.districts";
constexpr char kModels[] = "SELECT id, model FROM carbook.models";
constexpr char kStations[] = "SELECT id, station, sid FROM carbook.stations";
constexpr char kCars[] = "SELECT id, model, number, owner, cid, did FROM carbook.cars";

// Every read is one query, in file order, and takes at most as many records
// as a window is given from the folder.
std::string inOrder(const char* select, const std::string& where = "") {
  return select + where + " ORDER BY pos LIMIT 65536";
}

template <class Record, class Make>
Result<std::vector<Record>> records(server::Connection& connection, const std::string& sql,
                                    const std::vector<Param>& params, Make make) {
  const Result<Rows> rows = connection.run(Kind::kRead, sql.c_str(), params);
  if (!rows) return rows.status();
  std::vector<Record> out;
  out.reserve(static_cast<std::size_t>(rows->count()));
  for (int i = 0; i < rows->count(); ++i) out.push_back(make(*rows, i));
  return out;
}

Result<bool> truth(const Result<Rows>& rows) {
  if (!rows) return rows.status();
  return rows->count() == 1 && rows->text(0, 0) == "t";
}

// The cars' fields a search may look in: the texts as they are, the numbers
// as their decimal text, as the folder's search reads them.
struct Searchable {
  const char* fieldName;
  const char* value;
};
constexpr Searchable kSearchable[] = {
    {field::kId, "id::text"}, {field::kModel, "model"},          {field::kNumber, "number"},
    {field::kOwner, "owner"}, {field::kCarStation, "cid::text"}, {field::kCarDistrict, "did::text"},
};

}  // namespace

Result<long> ServerRegistry::carCount() {
  return server::carCountOf(connection_->run(Kind::kRead, server::kCarCountQuery));
}

// The count and the cars in one exchange; the count is read first, as the
// folder's listing reads the header before the records.
Result<CarListing> ServerRegistry::carListing(CarsListed which, int stationId) {
  std::vector<server::Connection::Statement> statements = {{Kind::kRead, server::kCarCountQuery, {}}};
  const std::string cars = inOrder(kCars, which == CarsListed::kStation ? " WHERE cid = $1" : "");
  if (which == CarsListed::kAll) statements.push_back({Kind::kRead, cars.c_str(), {}});
  if (which == CarsListed::kStation)
    statements.push_back({Kind::kRead, cars.c_str(), {server::number(stationId)}});
  std::vector<Result<Rows>> answers = connection_->runTogether(statements);
  const Result<long> count = server::carCountOf(answers[0]);
  if (!count) return count.status();
  CarListing listing{*count, {}};
  if (answers.size() > 1) {
    if (!answers[1]) return answers[1].status();
    listing.cars.reserve(static_cast<std::size_t>(answers[1]->count()));
    for (int i = 0; i < answers[1]->count(); ++i) listing.cars.push_back(server::carAt(*answers[1], i));
  }
  return listing;
}

Result<std::vector<District>> ServerRegistry::allDistricts() {
  return records<District>(*connection_, inOrder(kDistricts), {}, server::districtAt);
}

Result<std::vector<Model>> ServerRegistry::allModels() {
  return records<Model>(*connection_, inOrder(kModels), {}, server::modelAt);
}

Result<std::vector<Station>> ServerRegistry::allStations() {
  return records<Station>(*connection_, inOrder(kStations), {}, server::stationAt);
}

Result<std::vector<Station>> ServerRegistry::stationsOf(int districtId) {
  return records<Station>(*connection_, inOrder(kStations, " WHERE sid = $1"), {server::number(districtId)},
                          server::stationAt);
}

Result<bool> ServerRegistry::anyStationOf(int districtId) {
  return truth(connection_->run(Kind::kRead, "SELECT EXISTS (SELECT 1 FROM carbook.stations WHERE sid = $1)",
                                {server::number(districtId)}));
}

Result<bool> ServerRegistry::anyCarAt(int stationId) {
  return truth(connection_->run(Kind::kRead, "SELECT EXISTS (SELECT 1 FROM carbook.cars WHERE cid = $1)",
                                {server::number(stationId)}));
}

Result<std::vector<Car>> ServerRegistry::allCars() {
  return records<Car>(*connection_, inOrder(kCars), {}, server::carAt);
}

Result<std::vector<Car>> ServerRegistry::carsAt(int stationId) {
  return records<Car>(*connection_, inOrder(kCars, " WHERE cid = $1"), {server::number(stationId)},
                      server::carAt);
}

Result<std::vector<Car>> ServerRegistry::carsOfDistrict(int districtId) {
  return records<Car>(*connection_, inOrder(kCars, " WHERE did = $1"), {server::number(districtId)},
                      server::carAt);
}

// strpos, not LIKE: the text is looked for byte for byte, with no character
// of it read as a pattern. A field the cars do not have holds "Empty" for
// every car, as a row's missing cell reads.
Result<std::vector<Car>> ServerRegistry::carsContaining(const char* fieldName, const std::string& text) {
  const std::string needle = server::searched(text);
  for (const Searchable& searchable : kSearchable)
    if (std::string(fieldName) == searchable.fieldName)
      return records<Car>(*connection_,
                          inOrder(kCars, std::string(" WHERE strpos(") + searchable.value + ", $1) > 0"),
                          {needle}, server::carAt);
  if (std::string("Empty").find(needle) != std::string::npos) return allCars();
  return std::vector<Car>();
}

Result<std::optional<District>> ServerRegistry::firstDistrictNamed(const std::string& name) {
  const Result<Rows> rows = connection_->run(
      Kind::kRead, (std::string(kDistricts) + " WHERE district = $1 ORDER BY pos LIMIT 1").c_str(),
      {server::matching(name)});
  if (!rows) return rows.status();
  std::optional<District> first;
  if (rows->count() > 0) first = server::districtAt(*rows, 0);
  return first;
}

// Ids are unique on the server, so each join gives the one name or, when the
// record is gone, none (NULL, read as empty). The wanted text is compared as
// a name is (server::matching): one no field can hold finds no car, as the
// folder's exact compare finds none.
Result<std::vector<FoundCar>> ServerRegistry::findCars(SearchPlace place, int placeId, SearchField field,
                                                       const std::string& wanted) {
  const char* column = field == SearchField::kOwner   ? "c.owner"
                       : field == SearchField::kModel ? "c.model"
                                                      : "c.number";
  std::string sql = std::string(
                        "SELECT c.id, c.model, c.number, c.owner, c.cid, c.did, s.station, d.district"
                        " FROM carbook.cars c"
                        " LEFT JOIN carbook.stations s ON s.id = c.cid"
                        " LEFT JOIN carbook.districts d ON d.id = c.did"
                        " WHERE ") +
                    column + " = $1";
  std::vector<Param> params = {server::matching(wanted)};
  if (place != SearchPlace::kAnywhere) {
    sql += place == SearchPlace::kStation ? " AND c.cid = $2" : " AND c.did = $2";
    params.push_back(server::number(placeId));
  }
  sql += " ORDER BY c.pos LIMIT 65536";
  return records<FoundCar>(*connection_, sql, params, [](const Rows& rows, int i) {
    return FoundCar{server::carAt(rows, i), rows.text(i, 6), rows.text(i, 7)};
  });
}

}  // namespace registry
