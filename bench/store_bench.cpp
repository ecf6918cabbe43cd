// The table store on a cars table at the format's full scale: 65,535 records
// (10 MB). Every write syncs, so the writes measure the disk as well.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "registry/schema.h"
#include "store/table.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kRecords = 65535;
constexpr unsigned kStations = 300;

// A full cars table in a fresh folder; its bytes are kept to restore it.
class FullTable {
 public:
  explicit FullTable(unsigned counter) {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("carbook-store-bench-" + std::to_string(rd()));
    fs::create_directories(dir_);
    path_ = registry::carsTable().pathIn(dir_.string());
    store::Table(path_).create(registry::carsTable().fields);
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes_[4] = static_cast<char>(counter >> 8);
    bytes_[5] = static_cast<char>(counter & 0xFF);
    // Made from bytes: 65,535 synced appends would take most of a minute.
    for (unsigned id = 0; id < kRecords; ++id) {
      std::string rec(156, '\0');
      rec[0] = static_cast<char>(id >> 8);
      rec[1] = static_cast<char>(id & 0xFF);
      rec.replace(2, 5, "Volga");
      const std::string number = "N" + std::to_string(id);
      rec.replace(52, number.size(), number);
      const std::string owner = "Owner " + std::to_string(id % 1000);
      rec.replace(102, owner.size(), owner);
      rec[152] = static_cast<char>((id % kStations) >> 8);
      rec[153] = static_cast<char>((id % kStations) & 0xFF);
      rec[155] = static_cast<char>(id % 30);
      bytes_ += rec;
    }
    restore();
  }
  ~FullTable() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void restore() const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  }
  const std::string& path() const { return path_; }

 private:
  fs::path dir_;
  std::string path_;
  std::string bytes_;
};

store::Row carRow(const std::string& number) {
  store::Row row;
  row.add("model", 50).setValue("Lada");
  row.add("number", 50).setValue(number);
  row.add("owner", 50).setValue("Benchmark");
  row.add("cid", 2).setValue("17");
  row.add("did", 2).setValue("3");
  return row;
}

void BM_Select(benchmark::State& state) {
  const FullTable table(60000);
  for (auto _ : state) {
    store::RowList rows;
    store::Table(table.path()).select(rows, "cid", "17");
    benchmark::DoNotOptimize(rows);
    if (rows.size() != 219) state.SkipWithError("wrong rows");
  }
}
BENCHMARK(BM_Select)->Unit(benchmark::kMillisecond);

void BM_SelectContaining(benchmark::State& state) {
  const FullTable table(60000);
  for (auto _ : state) {
    store::RowList rows;
    store::Table(table.path()).selectContaining(rows, "number", "123");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_SelectContaining)->Unit(benchmark::kMillisecond);

void BM_SelectEverything(benchmark::State& state) {
  const FullTable table(60000);
  for (auto _ : state) {
    store::RowList rows;
    store::Table(table.path()).selectContaining(rows, "id", "");
    benchmark::DoNotOptimize(rows);
    if (rows.size() != kRecords) state.SkipWithError("wrong rows");
  }
}
BENCHMARK(BM_SelectEverything)->Unit(benchmark::kMillisecond);

void BM_Append(benchmark::State& state) {
  const FullTable table(0);  // ids repeat here; the cost does not depend on them
  int since = 0;
  for (auto _ : state) {
    if (!store::Table(table.path()).append(carRow("NEW"))) state.SkipWithError("append failed");
    if (++since == 500) {  // stay near the full scale
      state.PauseTiming();
      table.restore();
      since = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);

// With the counter at 65535 an append looks for the lowest free id.
void BM_AppendAtCounterLimit(benchmark::State& state) {
  const FullTable table(65535);
  for (auto _ : state) {
    if (!store::Table(table.path()).append(carRow("NEW"))) state.SkipWithError("append failed");
    state.PauseTiming();
    table.restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendAtCounterLimit)->Unit(benchmark::kMillisecond);

void BM_Update(benchmark::State& state) {
  const FullTable table(60000);
  for (auto _ : state)
    if (!store::Table(table.path()).update(carRow("N32767"), "number", "N32767"))
      state.SkipWithError("update failed");
}
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond);

void BM_RemoveOne(benchmark::State& state) {
  const FullTable table(60000);
  for (auto _ : state) {
    if (!store::Table(table.path()).remove("number", "N32767")) state.SkipWithError("remove failed");
    state.PauseTiming();
    table.restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveOne)->Unit(benchmark::kMillisecond);

// One record in thirty matches: still one pass over the file.
void BM_RemoveMany(benchmark::State& state) {
  const FullTable table(60000);
  for (auto _ : state) {
    if (!store::Table(table.path()).remove("did", "7")) state.SkipWithError("remove failed");
    state.PauseTiming();
    table.restore();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RemoveMany)->Unit(benchmark::kMillisecond);

}  // namespace
