// The registry on a PostgreSQL server over its unix socket, on the full
// registry, beside the limit of each: the same query through libpq with
// nothing done to its rows, and one round trip. The statements a write sends
// are counted (statements_sent.h) and reported with it.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_database.h"
#include "full_registry.h"
#include "registry/schema.h"
#include "statements_sent.h"
#include "text/cp1251.h"

namespace {

using bench::server::Database;

// The registry's queries of cars, as its reads send them.
constexpr char kCarsAtQuery[] =
    "SELECT id, model, number, owner, cid, did FROM carbook.cars WHERE cid = $1 ORDER BY pos LIMIT 65536";
constexpr char kOwnerContainingQuery[] =
    "SELECT id, model, number, owner, cid, did FROM carbook.cars WHERE strpos(owner, $1) > 0 "
    "ORDER BY pos LIMIT 65536";

// A surname, and the patronymic made from it: thousands of owners.
std::string searchedOwner() {
  return text::cp1251("Иванов");
}

int ownerMatches() {
  int found = 0;
  for (int id = 0; id < bench::kCars; ++id)
    found += bench::carValues(id).owner.find(searchedOwner()) != std::string::npos;
  return found;
}

// The raw query, its rows seen as libpq's value pointers and nothing more.
void rawQuery(benchmark::State& state, const char* sql, const std::string& param, int expected) {
  Database& db = Database::get();
  const char* const values[] = {param.c_str()};
  for (auto _ : state) {
    PGresult* result = PQexecParams(db.raw(), sql, 1, nullptr, values, nullptr, nullptr, 0);
    const int rows = PQntuples(result);
    if (PQresultStatus(result) != PGRES_TUPLES_OK || rows != expected) state.SkipWithError("wrong rows");
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < 6; ++column) benchmark::DoNotOptimize(PQgetvalue(result, row, column));
    PQclear(result);
  }
}

// The window's read of the 10,000-car station.
void BM_ServerCarsAt(benchmark::State& state) {
  registry::Registry& registry = Database::get().registry();
  for (auto _ : state) {
    const auto cars = registry.carsAt(bench::kBigStation);
    if (!cars || cars->size() != static_cast<std::size_t>(bench::kBigStationCars))
      state.SkipWithError("wrong cars");
    benchmark::DoNotOptimize(cars);
  }
}
BENCHMARK(BM_ServerCarsAt)->Unit(benchmark::kMillisecond);

void BM_ServerRawCarsAt(benchmark::State& state) {
  rawQuery(state, kCarsAtQuery, std::to_string(bench::kBigStation), bench::kBigStationCars);
}
BENCHMARK(BM_ServerRawCarsAt)->Unit(benchmark::kMillisecond);

// The search "containing" in the owners' names.
void BM_ServerCarsContaining(benchmark::State& state) {
  registry::Registry& registry = Database::get().registry();
  const std::string owner = searchedOwner();
  const auto expected = static_cast<std::size_t>(ownerMatches());
  for (auto _ : state) {
    const auto cars = registry.carsContaining(registry::field::kOwner, owner);
    if (!cars || cars->size() != expected) state.SkipWithError("wrong cars");
    benchmark::DoNotOptimize(cars);
  }
}
BENCHMARK(BM_ServerCarsContaining)->Unit(benchmark::kMillisecond);

void BM_ServerRawContaining(benchmark::State& state) {
  rawQuery(state, kOwnerContainingQuery, searchedOwner(), ownerMatches());
}
BENCHMARK(BM_ServerRawContaining)->Unit(benchmark::kMillisecond);

// The search window's "by owner, this station" on the 10,000-car station:
// as it was, the station's cars and every station and district read for
// their names, the match made here; and as it is, one findCars.
int bigStationOwnerMatches(const std::string& owner) {
  int found = 0;
  for (int id = 0; id < bench::kBigStationCars; ++id) found += bench::carValues(id).owner == owner;
  return found;
}

template <class Search>
void searchAtBigStation(benchmark::State& state, Search search) {
  const std::string owner = bench::carValues(0).owner;
  const auto expected = static_cast<std::size_t>(bigStationOwnerMatches(owner));
  long sent = 0;
  for (auto _ : state) {
    const long before = bench::server::statementsSent();
    const std::size_t found = search(Database::get().registry(), owner);
    sent += bench::server::statementsSent() - before;
    if (found != expected) state.SkipWithError("wrong cars");
  }
  state.counters["statements"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}

void BM_ServerSearchByThreeReads(benchmark::State& state) {
  searchAtBigStation(state, [](registry::Registry& registry, const std::string& owner) -> std::size_t {
    const auto cars = registry.carsAt(bench::kBigStation);
    const auto stations = registry::stationNames(registry);
    const auto districts = registry::districtNames(registry);
    if (!cars || !stations || !districts) return 0;
    std::size_t found = 0;
    for (const registry::Car& car : *cars)
      if (car.owner == owner) {
        benchmark::DoNotOptimize(stations->find(car.stationId));
        benchmark::DoNotOptimize(districts->find(car.districtId));
        ++found;
      }
    return found;
  });
}
BENCHMARK(BM_ServerSearchByThreeReads)->Unit(benchmark::kMillisecond);

void BM_ServerFindCars(benchmark::State& state) {
  searchAtBigStation(state, [](registry::Registry& registry, const std::string& owner) -> std::size_t {
    const auto cars = registry.findCars(registry::SearchPlace::kStation, bench::kBigStation,
                                        registry::SearchField::kOwner, owner);
    return cars ? cars->size() : 0;
  });
}
BENCHMARK(BM_ServerFindCars)->Unit(benchmark::kMillisecond);

// One round trip: a statement that reads nothing, sent as the registry's are.
void BM_ServerRoundTrip(benchmark::State& state) {
  Database& db = Database::get();
  for (auto _ : state) {
    PGresult* result = PQexecParams(db.raw(), "SELECT 1", 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) state.SkipWithError("SELECT 1 failed");
    PQclear(result);
  }
}
BENCHMARK(BM_ServerRoundTrip)->Unit(benchmark::kMillisecond);

// The car every add benchmark adds to the full registry, then takes away
// again untimed, the cars' counter put back as the load left it.
registry::Car newCar() {
  const bench::CarValues values = bench::carValues(bench::kCars / 2);
  registry::Car car;
  car.model = values.model;
  car.number = text::cp1251("Н001НН99");
  car.owner = values.owner;
  car.stationId = values.station;
  car.districtId = values.district;
  return car;
}

class AddedCarUndone {
 public:
  AddedCarUndone()
      : db_(Database::get()),
        counter_(PQgetvalue(db_.exec("SELECT next FROM carbook.counters WHERE name = 'cars'").get(), 0, 0)) {}
  void operator()(benchmark::State& state) const {
    const auto removed = db_.exec("DELETE FROM carbook.cars WHERE number = $1", {newCar().number});
    if (std::string(PQcmdTuples(removed.get())) != "1") state.SkipWithError("the car was not added");
    db_.exec("UPDATE carbook.counters SET next = $1 WHERE name = 'cars'", {counter_});
  }

 private:
  Database& db_;
  std::string counter_;
};

// A car added through the registry: its checks, its id and its row.
void BM_ServerAddCar(benchmark::State& state) {
  registry::Registry& registry = Database::get().registry();
  const AddedCarUndone undo;
  const registry::Car car = newCar();
  long sent = 0;
  for (auto _ : state) {
    const long before = bench::server::statementsSent();
    const auto outcome = registry.addCar(car);
    sent += bench::server::statementsSent() - before;
    if (!outcome || *outcome != registry::Outcome::kDone) state.SkipWithError("the car was not added");
    state.PauseTiming();
    undo(state);
    state.ResumeTiming();
  }
  state.counters["statements"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ServerAddCar)->Unit(benchmark::kMillisecond);

// The same row inserted by a statement that commits itself, with no check.
void BM_ServerRawInsert(benchmark::State& state) {
  Database& db = Database::get();
  const AddedCarUndone undo;
  const registry::Car car = newCar();
  const std::string id = std::to_string(bench::kCars), cid = std::to_string(car.stationId),
                    did = std::to_string(car.districtId);
  const char* const values[] = {id.c_str(),        car.model.c_str(), car.number.c_str(),
                                car.owner.c_str(), cid.c_str(),       did.c_str()};
  for (auto _ : state) {
    PGresult* result = PQexecParams(db.raw(),
                                    "INSERT INTO carbook.cars (id, model, number, owner, cid, did) "
                                    "VALUES ($1, $2, $3, $4, $5, $6)",
                                    6, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) state.SkipWithError("INSERT failed");
    PQclear(result);
    state.PauseTiming();
    undo(state);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ServerRawInsert)->Unit(benchmark::kMillisecond);

// The user selects every eighteenth car of the 10,000-car station, 556 of
// them, and presses Delete; they are put back untimed, with their ids and
// in their places.
void BM_ServerRemoveCars(benchmark::State& state) {
  Database& db = Database::get();
  constexpr int kEvery = 18;
  constexpr int kSelected = (bench::kBigStationCars + kEvery - 1) / kEvery;
  std::vector<std::string> numbers;
  for (int id = 0; id < bench::kBigStationCars; id += kEvery) numbers.push_back(bench::carValues(id).number);
  db.exec("DROP TABLE IF EXISTS public.bench_selection");
  db.exec("CREATE TABLE public.bench_selection AS SELECT * FROM carbook.cars WHERE cid = $1 AND id % $2 = 0",
          {std::to_string(bench::kBigStation), std::to_string(kEvery)});
  const std::string left = std::to_string(bench::kBigStationCars - kSelected);
  long sent = 0;
  for (auto _ : state) {
    const long before = bench::server::statementsSent();
    const auto outcome = db.registry().removeCars(numbers);
    sent += bench::server::statementsSent() - before;
    if (!outcome || *outcome != registry::Outcome::kDone) state.SkipWithError("the cars were not removed");
    state.PauseTiming();
    const auto count =
        db.exec("SELECT count(*) FROM carbook.cars WHERE cid = $1", {std::to_string(bench::kBigStation)});
    if (PQgetvalue(count.get(), 0, 0) != left) state.SkipWithError("the wrong cars were removed");
    db.exec("INSERT INTO carbook.cars OVERRIDING SYSTEM VALUE SELECT * FROM public.bench_selection");
    state.ResumeTiming();
  }
  state.counters["statements"] = static_cast<double>(sent) / static_cast<double>(state.iterations());
  db.exec("DROP TABLE public.bench_selection");
}
BENCHMARK(BM_ServerRemoveCars)->Unit(benchmark::kMillisecond);

}  // namespace
