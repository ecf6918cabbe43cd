// A whole registry's change on a server: one transaction on a session of
// its own, holding the four tables against other writers from its start
// (readers go on, and see the registry as it was until the commit). A
// failed statement ends the transaction: every later step fails with it,
// and nothing of it is kept.

#include <string>
#include <utility>
#include <vector>

#include "registry/server_registry.h"
#include "registry/server_values.h"

namespace registry {

using server::Kind;
using server::Param;
using server::Rows;

namespace {

// The stations' and the cars' fields as the array parameters the statements
// take, each reference checked as it is added.
struct StationColumns {
  std::vector<std::string> names;
  std::vector<int> sids;
  Status add(const Station& station);
};
struct CarColumns {
  std::vector<std::string> models, numbers, owners;
  std::vector<int> cids, dids;
  Status add(const Car& car);
};

class ServerBulk final : public BulkChange {
 public:
  ServerBulk(std::unique_ptr<server::Connection> connection, std::shared_ptr<server::OwnSessions> own)
      : connection_(std::move(connection)), own_(std::move(own)) {}
  ~ServerBulk() override {
    if (!ended_) static_cast<void>(connection_->run(Kind::kInTransaction, "ROLLBACK"));
    own_->ended(pid_);
  }

  Status begin();
  Result<Contents> read() override;
  Status append(const std::vector<District>& records, std::vector<int>* ids) override;
  Status append(const std::vector<Model>& records, std::vector<int>* ids) override;
  Status append(const std::vector<Station>& records, std::vector<int>* ids) override;
  Status append(const std::vector<Car>& records, std::vector<int>* ids) override;
  Status load(const Contents& contents) override;
  Status commit() override;

 private:
  Result<Rows> step(const char* sql, const std::vector<Param>& params = {});
  Status appended(const char* sql, const std::vector<Param>& params, std::vector<int>* ids);
  Status check(const char* table, int value, const char* fieldName) const;
  template <class Record, class Make>
  Result<std::vector<Record>> every(const char* sql, Make make);

  std::unique_ptr<server::Connection> connection_;
  // Its session's notifications are its registry's own.
  std::shared_ptr<server::OwnSessions> own_;
  int pid_ = 0;         // the session's server process, from the transaction's start
  Status failed_;       // the failure that ended the transaction
  bool ended_ = false;  // committed, or its commit sent
  bool wrote_ = false;  // records were appended or loaded
};

// A role that may change the registry holds its four tables for the whole
// change, so nobody writes between its reads and its writes. A role that
// may only read (a viewer, a backup) cannot take that lock, and needs none:
// its change reads one snapshot of the whole registry, and any write it
// tries is refused by the server.
Status ServerBulk::begin() {
  const Result<Rows> may =
      connection_->run(Kind::kRead, "SELECT has_table_privilege('carbook.cars', 'UPDATE')");
  if (!may) return may.status();
  // The session is made again by a read only: from here it is this one.
  pid_ = connection_->backendPid();
  own_->opened(pid_);
  if (may->text(0, 0) != "t") return step("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY").status();
  if (const Result<Rows> begun = step("BEGIN"); !begun) return begun.status();
  return step(
             "LOCK TABLE carbook.cars, carbook.stations, carbook.districts, carbook.models "
             "IN SHARE ROW EXCLUSIVE MODE")
      .status();
}

Result<Rows> ServerBulk::step(const char* sql, const std::vector<Param>& params) {
  if (ended_) return Status::failure("the change is committed already").about(connection_->location());
  if (!failed_) return failed_;
  Result<Rows> rows = connection_->run(Kind::kInTransaction, sql, params);
  if (!rows) failed_ = rows.status();
  return rows;
}

Status ServerBulk::appended(const char* sql, const std::vector<Param>& params, std::vector<int>* ids) {
  const Result<Rows> rows = step(sql, params);
  if (!rows) return rows.status();
  wrote_ = true;
  if (ids) *ids = server::numbersOf(rows->text(0, 0));
  return Status();
}

// Checked before anything is sent: a value that does not fit fails the
// step with nothing written, and the change goes on.
Status ServerBulk::check(const char* table, int value, const char* fieldName) const {
  return server::checkNumber(value, fieldName).about(table).about(connection_->location());
}

Status StationColumns::add(const Station& station) {
  if (const Status sid = server::checkNumber(station.districtId, field::kStationDistrict); !sid)
    return sid.about("stations");
  names.push_back(station.name);
  sids.push_back(station.districtId);
  return Status();
}

Status CarColumns::add(const Car& car) {
  for (const auto& [value, fieldName] :
       {std::pair{car.stationId, field::kCarStation}, std::pair{car.districtId, field::kCarDistrict}})
    if (const Status checked = server::checkNumber(value, fieldName); !checked) return checked.about("cars");
  models.push_back(car.model);
  numbers.push_back(car.number);
  owners.push_back(car.owner);
  cids.push_back(car.stationId);
  dids.push_back(car.districtId);
  return Status();
}

template <class Record, class Make>
Result<std::vector<Record>> ServerBulk::every(const char* sql, Make make) {
  const Result<Rows> rows = step(sql);
  if (!rows) return rows.status();
  std::vector<Record> out;
  out.reserve(static_cast<std::size_t>(rows->count()));
  for (int i = 0; i < rows->count(); ++i) out.push_back(make(*rows, i));
  return out;
}

Result<Contents> ServerBulk::read() {
  Contents contents;
  contents.hasDistricts = contents.hasStations = contents.hasModels = contents.hasCars = true;
  Result<std::vector<District>> districts =
      every<District>("SELECT id, district FROM carbook.districts ORDER BY pos", server::districtAt);
  if (!districts) return districts.status();
  Result<std::vector<Model>> models =
      every<Model>("SELECT id, model FROM carbook.models ORDER BY pos", server::modelAt);
  if (!models) return models.status();
  Result<std::vector<Station>> stations =
      every<Station>("SELECT id, station, sid FROM carbook.stations ORDER BY pos", server::stationAt);
  if (!stations) return stations.status();
  Result<std::vector<Car>> cars =
      every<Car>("SELECT id, model, number, owner, cid, did FROM carbook.cars ORDER BY pos", server::carAt);
  if (!cars) return cars.status();
  const Result<Rows> counters = step("SELECT name, next FROM carbook.counters");
  if (!counters) return counters.status();
  contents.districts = std::move(*districts);
  contents.models = std::move(*models);
  contents.stations = std::move(*stations);
  contents.cars = std::move(*cars);
  for (int i = 0; i < counters->count(); ++i) {
    const std::string name = counters->text(i, 0);
    const auto next = static_cast<std::uint16_t>(counters->number(i, 1));
    if (name == "districts") contents.counters.districts = next;
    if (name == "models") contents.counters.models = next;
    if (name == "stations") contents.counters.stations = next;
    if (name == "cars") contents.counters.cars = next;
  }
  return contents;
}

Status ServerBulk::append(const std::vector<District>& records, std::vector<int>* ids) {
  std::vector<std::string> names;
  for (const District& record : records) names.push_back(record.name);
  return appended("SELECT carbook.append_districts($1::varchar[])", {server::textArray(names)}, ids);
}

Status ServerBulk::append(const std::vector<Model>& records, std::vector<int>* ids) {
  std::vector<std::string> names;
  for (const Model& record : records) names.push_back(record.name);
  return appended("SELECT carbook.append_models($1::varchar[])", {server::textArray(names)}, ids);
}

Status ServerBulk::append(const std::vector<Station>& records, std::vector<int>* ids) {
  StationColumns columns;
  for (const Station& record : records)
    if (const Status added = columns.add(record); !added) return added.about(connection_->location());
  return appended("SELECT carbook.append_stations($1::varchar[], $2::integer[])",
                  {server::textArray(columns.names), server::numberArray(columns.sids)}, ids);
}

Status ServerBulk::append(const std::vector<Car>& records, std::vector<int>* ids) {
  CarColumns columns;
  for (const Car& record : records)
    if (const Status added = columns.add(record); !added) return added.about(connection_->location());
  return appended(
      "SELECT carbook.append_cars($1::varchar[], $2::varchar[], $3::varchar[], $4::integer[], $5::integer[])",
      {server::textArray(columns.models), server::textArray(columns.numbers),
       server::textArray(columns.owners), server::numberArray(columns.cids),
       server::numberArray(columns.dids)},
      ids);
}

// The records go in their order, so `pos` keeps it; the ids are theirs.
Status ServerBulk::load(const Contents& contents) {
  std::vector<int> districtIds, modelIds, stationIds, carIds;
  std::vector<std::string> districts, models;
  StationColumns stations;
  CarColumns cars;
  for (const District& d : contents.districts) {
    if (const Status id = check("districts", d.id, field::kId); !id) return id;
    districtIds.push_back(d.id);
    districts.push_back(d.name);
  }
  for (const Model& m : contents.models) {
    if (const Status id = check("models", m.id, field::kId); !id) return id;
    modelIds.push_back(m.id);
    models.push_back(m.name);
  }
  for (const Station& s : contents.stations) {
    if (const Status id = check("stations", s.id, field::kId); !id) return id;
    if (const Status added = stations.add(s); !added) return added.about(connection_->location());
    stationIds.push_back(s.id);
  }
  for (const Car& c : contents.cars) {
    if (const Status id = check("cars", c.id, field::kId); !id) return id;
    if (const Status added = cars.add(c); !added) return added.about(connection_->location());
    carIds.push_back(c.id);
  }

  const Result<Rows> held = step(
      "SELECT EXISTS (SELECT 1 FROM carbook.districts) OR EXISTS (SELECT 1 FROM carbook.models) "
      "OR EXISTS (SELECT 1 FROM carbook.stations) OR EXISTS (SELECT 1 FROM carbook.cars)");
  if (!held) return held.status();
  if (held->text(0, 0) == "t")
    return Status::failure(
               "the registry holds records already: a whole registry is loaded only into one "
               "that holds none",
               Code::kAlreadyThere)
        .about(connection_->location());

  const struct {
    const char* sql;
    std::vector<Param> params;
  } inserts[] = {
      {"INSERT INTO carbook.districts (id, district) SELECT r.i, r.n "
       "FROM unnest($1::integer[], $2::varchar[]) WITH ORDINALITY AS r(i, n, o) ORDER BY r.o",
       {server::numberArray(districtIds), server::textArray(districts)}},
      {"INSERT INTO carbook.models (id, model) SELECT r.i, r.n "
       "FROM unnest($1::integer[], $2::varchar[]) WITH ORDINALITY AS r(i, n, o) ORDER BY r.o",
       {server::numberArray(modelIds), server::textArray(models)}},
      {"INSERT INTO carbook.stations (id, station, sid) SELECT r.i, r.n, r.s "
       "FROM unnest($1::integer[], $2::varchar[], $3::integer[]) WITH ORDINALITY AS r(i, n, s, o) ORDER BY "
       "r.o",
       {server::numberArray(stationIds), server::textArray(stations.names),
        server::numberArray(stations.sids)}},
      {"INSERT INTO carbook.cars (id, model, number, owner, cid, did) SELECT r.i, r.m, r.n, r.w, r.c, r.d "
       "FROM unnest($1::integer[], $2::varchar[], $3::varchar[], $4::varchar[], $5::integer[], "
       "$6::integer[]) "
       "WITH ORDINALITY AS r(i, m, n, w, c, d, o) ORDER BY r.o",
       {server::numberArray(carIds), server::textArray(cars.models), server::textArray(cars.numbers),
        server::textArray(cars.owners), server::numberArray(cars.cids), server::numberArray(cars.dids)}},
      {"UPDATE carbook.counters SET next = CASE name WHEN 'districts' THEN $1::integer "
       "WHEN 'models' THEN $2::integer WHEN 'stations' THEN $3::integer ELSE $4::integer END "
       "WHERE name IN ('districts', 'models', 'stations', 'cars')",
       {server::number(contents.counters.districts), server::number(contents.counters.models),
        server::number(contents.counters.stations), server::number(contents.counters.cars)}},
  };
  for (const auto& insert : inserts)
    if (const Result<Rows> done = step(insert.sql, insert.params); !done) return done.status();
  wrote_ = true;
  return Status();
}

Status ServerBulk::commit() {
  if (!failed_) return failed_;
  if (ended_) return Status::failure("the change is committed already").about(connection_->location());
  ended_ = true;
  const Result<Rows> committed = connection_->run(Kind::kCommit, "COMMIT");
  if (!committed) return committed.status();
  if (committed->command() != "COMMIT")
    return Status::failure("the server did not commit the change: nothing of it was saved")
        .about(connection_->location());
  // The server's statistics and visibility map catch up with many new
  // records only when its autovacuum comes round; until then, every read
  // and add on them is slower. They are brought up to date now, as far as
  // the role may (only the tables' owner may vacuum them): the change is
  // saved either way.
  if (wrote_)
    static_cast<void>(connection_->run(
        Kind::kRead, "VACUUM (ANALYZE) carbook.districts, carbook.stations, carbook.models, carbook.cars"));
  return Status();
}

}  // namespace

Result<std::unique_ptr<BulkChange>> ServerRegistry::beginBulk() {
  Result<std::unique_ptr<server::Connection>> connection = connection_->another();
  if (!connection) return connection.status();
  auto bulk = std::make_unique<ServerBulk>(std::move(*connection), watch_.ownSessions());
  if (const Status begun = bulk->begin(); !begun) return begun;
  return std::unique_ptr<BulkChange>(std::move(bulk));
}

}  // namespace registry
