// The same work on SQLite, as a yardstick: one table of the cars table's
// columns holding the same 65,535 cars, in WAL mode with synchronous=FULL, so
// every commit is durable as every write of the store is; rows are read into
// strings as the store's rows are. Without an index, with one on cid, and
// with one on number for the update.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "full_registry.h"
#include "sqlite_statement.h"

namespace {

using bench::FullRegistry;

using bench::check;
using bench::Statement;

// The columns a database's index is on, if any.
enum class Index { kNone, kStation, kNumber };

// The cars in a database beside the registry.
class CarsDatabase {
 public:
  explicit CarsDatabase(Index index) {
    const char* const names[] = {"cars.db", "cars-cid.db", "cars-number.db"};
    check(sqlite3_open(names[static_cast<int>(index)], &db_), db_);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE cars (id INTEGER, model TEXT, number TEXT, owner TEXT, cid INTEGER, did INTEGER)");
    if (index == Index::kStation) exec("CREATE INDEX cars_cid ON cars (cid)");
    // Numbers are unique: a real schema has an index on them.
    if (index == Index::kNumber) exec("CREATE UNIQUE INDEX cars_number ON cars (number)");
    exec("BEGIN");
    {
      const Statement insert(db_, "INSERT INTO cars VALUES (?, ?, ?, ?, ?, ?)");
      for (int id = 0; id < bench::kCars; ++id) insertCar(insert, id);
    }
    exec("COMMIT");
    checkpoint();
  }
  ~CarsDatabase() { sqlite3_close(db_); }
  CarsDatabase(const CarsDatabase&) = delete;
  CarsDatabase& operator=(const CarsDatabase&) = delete;

  sqlite3* db() const { return db_; }
  void exec(const char* sql) const { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }
  // The WAL folded into the database and emptied, so no iteration pays for
  // the ones before.
  void checkpoint() const { exec("PRAGMA wal_checkpoint(TRUNCATE)"); }
  void insertCar(const Statement& insert, int id) const {
    const bench::CarValues car = bench::carValues(id);
    insert.number(1, car.id);
    insert.text(2, car.model);
    insert.text(3, car.number);
    insert.text(4, car.owner);
    insert.number(5, car.station);
    insert.number(6, car.district);
    check(sqlite3_step(insert.get()), db_);
    insert.reset();
  }

 private:
  sqlite3* db_ = nullptr;
};

void selectStation(benchmark::State& state, bool indexed) {
  const FullRegistry registry;
  const CarsDatabase cars(indexed ? Index::kStation : Index::kNone);
  const Statement select(cars.db(), "SELECT * FROM cars WHERE cid = ?");
  for (auto _ : state) {
    select.number(1, bench::kSmallStation);
    const auto rows = select.rows();
    if (rows.size() != static_cast<std::size_t>(bench::kSmallStationCars)) state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(rows);
  }
}

void BM_SqliteSelectStation(benchmark::State& state) {
  selectStation(state, false);
}
BENCHMARK(BM_SqliteSelectStation)->Unit(benchmark::kMillisecond);

void BM_SqliteSelectStationIndexed(benchmark::State& state) {
  selectStation(state, true);
}
BENCHMARK(BM_SqliteSelectStationIndexed)->Unit(benchmark::kMillisecond);

void BM_SqliteSelectAll(benchmark::State& state) {
  const FullRegistry registry;
  const CarsDatabase cars(Index::kNone);
  const Statement select(cars.db(), "SELECT * FROM cars");
  for (auto _ : state) {
    const auto rows = select.rows();
    if (rows.size() != static_cast<std::size_t>(bench::kCars)) state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SqliteSelectAll)->Unit(benchmark::kMillisecond);

// The store's BM_Update: a car found by its number gets a new owner, and back.
void update(benchmark::State& state, Index index) {
  const FullRegistry registry;
  const CarsDatabase cars(index);
  const bench::CarValues car = bench::carValues(bench::kCars / 2);
  const Statement update(cars.db(),
                         "UPDATE cars SET model = ?, owner = ?, cid = ?, did = ? WHERE number = ?");
  const std::string owners[] = {"Sidorov", car.owner};
  int i = 0;
  for (auto _ : state) {
    update.text(1, car.model);
    update.text(2, owners[i++ % 2]);
    update.number(3, car.station);
    update.number(4, car.district);
    update.text(5, car.number);
    check(sqlite3_step(update.get()), cars.db());
    if (sqlite3_changes(cars.db()) != 1) state.SkipWithError("update failed");
    update.reset();
  }
}

void BM_SqliteUpdate(benchmark::State& state) {
  update(state, Index::kNone);
}
BENCHMARK(BM_SqliteUpdate)->Unit(benchmark::kMillisecond);

void BM_SqliteUpdateIndexed(benchmark::State& state) {
  update(state, Index::kNumber);
}
BENCHMARK(BM_SqliteUpdateIndexed)->Unit(benchmark::kMillisecond);

// Every car of one district in one statement; they are put back after each.
void BM_SqliteRemoveDistrict(benchmark::State& state) {
  const FullRegistry registry;
  const CarsDatabase cars(Index::kNone);
  const Statement remove(cars.db(), "DELETE FROM cars WHERE did = ?");
  const Statement insert(cars.db(), "INSERT INTO cars VALUES (?, ?, ?, ?, ?, ?)");
  for (auto _ : state) {
    remove.number(1, bench::kDistrict);
    check(sqlite3_step(remove.get()), cars.db());
    if (sqlite3_changes(cars.db()) != bench::kDistrictCars) state.SkipWithError("wrong cars removed");
    remove.reset();
    state.PauseTiming();
    cars.exec("BEGIN");
    for (int id = 0; id < bench::kCars; ++id)
      if (bench::carValues(id).district == bench::kDistrict) cars.insertCar(insert, id);
    cars.exec("COMMIT");
    cars.checkpoint();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteRemoveDistrict)->Unit(benchmark::kMillisecond);

}  // namespace
