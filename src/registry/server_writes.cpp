#include <string>

#include "registry/server_registry.h"
#include "registry/server_schema.h"
#include "registry/server_values.h"

namespace registry {

using server::Kind;
using server::Rows;

namespace {

// What a write that found no record to change says, as the folder's does.
Status noMatch(const server::Connection& connection, const char* table) {
  return Status::failure(store::reason::kNoMatch, Code::kNoMatch).about(table).about(connection.location());
}

// A number field's value, or why it is no number the field can hold; the
// failure comes before anything is sent, so nothing is written.
Status checked(const server::Connection& connection, const char* table, int value, const char* fieldName) {
  return server::checkNumber(value, fieldName).about(table).about(connection.location());
}

Status done(const Result<Rows>& rows) {
  return rows ? Status() : rows.status();
}

// An update found a record when it returned one.
Result<Outcome> updated(const server::Connection& connection, const char* table, const Result<Rows>& rows) {
  if (!rows) return rows.status();
  if (rows->count() == 0) return noMatch(connection, table);
  return Outcome::kDone;
}

// The outcome a car's or a station's function names. Of two workstations writing one
// number at once, the one the unique constraint refuses is told the number
// is taken, as the checks tell it.
Result<Outcome> carOutcome(const server::Connection& connection, const Result<Rows>& rows) {
  if (!rows) {
    if (rows.status().code() == Code::kAlreadyThere) return Outcome::kNumberTaken;
    return rows.status();
  }
  const std::string outcome = rows->text(0, 0);
  if (outcome == "number taken") return Outcome::kNumberTaken;
  if (outcome == "station gone") return Outcome::kStationGone;
  if (outcome == "district gone") return Outcome::kDistrictGone;
  if (outcome == "no match") return noMatch(connection, "cars");
  return Outcome::kDone;
}

}  // namespace

Status ServerRegistry::addDistrict(const std::string& name) {
  return done(connection_->run(Kind::kWrite, "SELECT carbook.append_districts($1::varchar[])",
                               {server::textArray({name})}));
}

Status ServerRegistry::addModel(const std::string& name) {
  return done(connection_->run(Kind::kWrite, "SELECT carbook.append_models($1::varchar[])",
                               {server::textArray({name})}));
}

Result<Outcome> ServerRegistry::addStation(const Station& station) {
  if (const Status sid = checked(*connection_, "stations", station.districtId, field::kStationDistrict); !sid)
    return sid;
  return carOutcome(*connection_, connection_->run(Kind::kWrite, "SELECT carbook.add_station($1, $2)",
                                                   {server::stored(station.name),
                                                    server::number(station.districtId)}));
}

// The first record of the old name, while it still has that name: of two
// workstations renaming one record at once, the later finds none.
Result<Outcome> ServerRegistry::renameDistrict(const std::string& oldName, const std::string& newName) {
  return updated(
      *connection_, "districts",
      connection_->run(Kind::kWrite,
                       "UPDATE carbook.districts d SET district = $2 WHERE d.district = $1 AND d.pos = "
                       "(SELECT pos FROM carbook.districts WHERE district = $1 ORDER BY pos LIMIT 1) "
                       "RETURNING 1",
                       {server::matching(oldName), server::stored(newName)}));
}

Result<Outcome> ServerRegistry::renameModel(const std::string& oldName, const std::string& newName) {
  return updated(*connection_, "models",
                 connection_->run(Kind::kWrite,
                                  "UPDATE carbook.models m SET model = $2 WHERE m.model = $1 AND m.pos = "
                                  "(SELECT pos FROM carbook.models WHERE model = $1 ORDER BY pos LIMIT 1) "
                                  "RETURNING 1",
                                  {server::matching(oldName), server::stored(newName)}));
}

Result<Outcome> ServerRegistry::changeStation(const Station& station) {
  if (const Status sid = checked(*connection_, "stations", station.districtId, field::kStationDistrict); !sid)
    return sid;
  const Result<Rows> changed =
      connection_->run(Kind::kWrite, "SELECT carbook.change_station($1, $2, $3)",
                       {server::number(station.id), server::stored(station.name), server::number(station.districtId)});
  if (changed && changed->text(0, 0) == "no match") return noMatch(*connection_, "stations");
  return carOutcome(*connection_, changed);
}

Status ServerRegistry::deleteDistrict(const District& district) {
  return done(connection_->run(Kind::kWrite, "SELECT carbook.delete_district($1, $2)",
                               {server::number(district.id), server::matching(district.name)}));
}

Result<Outcome> ServerRegistry::deleteModel(const std::string& name) {
  const Status deleted = done(connection_->run(Kind::kWrite, "DELETE FROM carbook.models WHERE model = $1",
                                               {server::matching(name)}));
  if (!deleted) return deleted;
  return Outcome::kDone;
}

Status ServerRegistry::deleteStation(int stationId) {
  return done(
      connection_->run(Kind::kWrite, "SELECT carbook.delete_station($1)", {server::number(stationId)}));
}

namespace {

constexpr char kAddCar[] = "SELECT carbook.add_car($1, $2, $3, $4, $5)";

std::vector<server::Param> addedCar(const Car& car) {
  return {server::stored(car.model), server::stored(car.number), server::stored(car.owner),
          server::number(car.stationId), server::number(car.districtId)};
}

}  // namespace

// One statement: the checks and the append in one function, a transaction
// of its own.
Result<Outcome> ServerRegistry::addCar(const Car& car) {
  return carOutcome(*connection_, connection_->run(Kind::kWrite, kAddCar, addedCar(car)));
}

// The add and the count sent together: the count, a transaction of its
// own after the add's, sees the add and whatever else was committed by then.
Result<CountedAdd> ServerRegistry::addCarCounted(const Car& car) {
  const std::vector<Result<Rows>> answers = connection_->runTogether(
      {{Kind::kWrite, kAddCar, addedCar(car)}, {Kind::kRead, server::kCarCountQuery, {}}});
  const Result<Outcome> added = carOutcome(*connection_, answers[0]);
  if (!added) return added.status();
  const Result<long> count = server::carCountOf(answers[1]);
  return CountedAdd{*added, count ? *count : -1L};
}

// The number is checked only when it changes, as the folder checks it.
Result<Outcome> ServerRegistry::changeCar(const std::string& oldNumber, const Car& car) {
  return carOutcome(
      *connection_,
      connection_->run(Kind::kWrite, "SELECT carbook.change_car($1, $2, $3, $4, $5, $6, $7)",
                       {server::matching(oldNumber), car.number != oldNumber ? "true" : "false",
                        server::stored(car.model), server::stored(car.number), server::stored(car.owner),
                        server::number(car.stationId), server::number(car.districtId)}));
}

// One statement for the whole selection: all of the cars go, or none.
Result<Outcome> ServerRegistry::removeCars(const std::vector<std::string>& numbers) {
  std::vector<std::string> matched;
  for (const std::string& number : numbers)
    if (server::matching(number)) matched.push_back(number);
  if (matched.empty()) return Outcome::kDone;
  const Status removed =
      done(connection_->run(Kind::kWrite, "DELETE FROM carbook.cars WHERE number = ANY ($1::varchar[])",
                            {server::textArray(matched)}));
  if (!removed) return removed;
  return Outcome::kDone;
}

}  // namespace registry
