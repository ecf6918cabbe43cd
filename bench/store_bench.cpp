// The table store on the full registry, beside the machine's limits: one read
// of the cars file, one durable rewrite of it, and one durable change of a
// record in place.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "full_registry.h"
#include "registry/schema.h"
#include "store/table.h"
#include "text/cp1251.h"

namespace {

using bench::FullRegistry;

// The whole cars file into memory, and a look at every record's station.
void BM_RawRead(benchmark::State& state) {
  const FullRegistry registry;
  std::vector<char> buffer(registry.carsBytes().size());
  for (auto _ : state) {
    const int fd = ::open(registry.carsPath().c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t got = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data() + got, buffer.size() - got)) > 0;)
      got += static_cast<std::size_t>(n);
    ::close(fd);
    long matches = 0;
    for (std::size_t at = 48; at + 156 <= got; at += 156)
      matches += buffer[at + 152] == 0 && buffer[at + 153] == bench::kSmallStation;
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// The cars file written anew as a durable rewrite does it: a temporary file,
// synced, renamed over the table, the folder synced.
void BM_RawRewrite(benchmark::State& state) {
  const FullRegistry registry;
  const std::string temp = "datas/.raw.tmp";
  for (auto _ : state) {
    bench::writeSynced(temp, registry.carsBytes());
    ::rename(temp.c_str(), registry.carsPath().c_str());
    const int dir = ::open("datas", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
}
BENCHMARK(BM_RawRewrite)->Unit(benchmark::kMillisecond);

// The floor of a change of one record that a power cut cannot tear, with no
// search for it: an entry of a journal made once written in place and
// synced, then the record in place, synced.
void BM_RawUpdate(benchmark::State& state) {
  const FullRegistry registry;
  constexpr std::size_t kEntry = 348, kRecord = 156;
  const auto at = static_cast<off_t>(48 + kRecord * (bench::kCars / 2));
  const int journal = ::open("datas/.raw.journal", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  const int table = ::open(registry.carsPath().c_str(), O_RDWR | O_CLOEXEC);
  std::string entry(kEntry, 'j');
  std::string record = registry.carsBytes().substr(static_cast<std::size_t>(at), kRecord);
  if (::pwrite(journal, entry.data(), kEntry, 0) != static_cast<ssize_t>(kEntry) || ::fsync(journal) != 0)
    state.SkipWithError("journal failed");
  for (auto _ : state) {
    record[102] = static_cast<char>(record[102] ^ 1);  // the owner's first letter
    entry[0] = static_cast<char>(entry[0] ^ 1);
    if (::pwrite(journal, entry.data(), kEntry, 0) != static_cast<ssize_t>(kEntry) ||
        ::fdatasync(journal) != 0 ||
        ::pwrite(table, record.data(), kRecord, at) != static_cast<ssize_t>(kRecord) ||
        ::fdatasync(table) != 0)
      state.SkipWithError("write failed");
  }
  ::close(table);
  ::close(journal);
}
BENCHMARK(BM_RawUpdate)->Unit(benchmark::kMillisecond);

// The cars of one station: 56 of them, or the 10,000 of the largest.
void BM_SelectStation(benchmark::State& state) {
  const FullRegistry registry;
  const bool big = state.range(0) == bench::kBigStationCars;
  const std::string station = std::to_string(big ? bench::kBigStation : bench::kSmallStation);
  for (auto _ : state) {
    store::RowList rows;
    if (!store::Table(registry.carsPath()).select(rows, "cid", station) ||
        static_cast<long>(rows.size()) != state.range(0))
      state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SelectStation)
    ->Arg(bench::kSmallStationCars)
    ->Arg(bench::kBigStationCars)
    ->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state) {
  const FullRegistry registry;
  for (auto _ : state) {
    store::RowList rows;
    if (!store::Table(registry.carsPath()).selectContaining(rows, "id", "") ||
        rows.size() != static_cast<std::size_t>(bench::kCars))
      state.SkipWithError("wrong rows");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

store::Row carRow(const bench::CarValues& car, const std::string& owner) {
  store::Row row;
  row.add("model", 50).setValue(car.model);
  row.add("number", 50).setValue(car.number);
  row.add("owner", 50).setValue(owner);
  row.add("cid", 2).setValue(std::to_string(car.station));
  row.add("did", 2).setValue(std::to_string(car.district));
  return row;
}

// A car in the middle of the table gets a new owner, and back: each call
// changes the record.
void BM_Update(benchmark::State& state) {
  const FullRegistry registry;
  const bench::CarValues car = bench::carValues(bench::kCars / 2);
  const store::Row rows[] = {carRow(car, text::cp1251("Сидоров Пётр Ильич")), carRow(car, car.owner)};
  int i = 0;
  for (auto _ : state)
    if (!store::Table(registry.carsPath()).update(rows[i++ % 2], "number", car.number))
      state.SkipWithError("update failed");
}
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond);

// A new car on the full table; the table is put back after each.
void BM_Append(benchmark::State& state) {
  const FullRegistry registry;
  bench::CarValues car = bench::carValues(bench::kCars / 2);
  car.number = text::cp1251("Н001НН99");
  const store::Row row = carRow(car, car.owner);
  for (auto _ : state) {
    if (!store::Table(registry.carsPath()).append(row)) state.SkipWithError("append failed");
    state.PauseTiming();
    registry.restoreCars();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);

// Every car of one district in one call, as its cascade does it.
void BM_RemoveDistrict(benchmark::State& state) {
  const FullRegistry registry;
  const std::string district = std::to_string(bench::kDistrict);
  for (auto _ : state) {
    if (!store::Table(registry.carsPath()).remove("did", district)) state.SkipWithError("remove failed");
    state.PauseTiming();
    const store::Result<long> left = store::Table(registry.carsPath()).recordCount();
    if (!left || *left != bench::kCars - bench::kDistrictCars) state.SkipWithError("wrong cars removed");
    registry.restoreCars();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveDistrict)->Unit(benchmark::kMillisecond);

}  // namespace
