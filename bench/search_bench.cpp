// A search that finds every one of 10,000 cars at "Any place", through the
// headless backend, with a few hundred stations and districts to name.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "registry/schema.h"
#include "resources/ids.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "ui/headless/headless.h"
#include "windows/search_dlg.h"

namespace {

namespace fs = std::filesystem;

// Car i gets cid i % 300 and did i % 300, and station i gets sid i % 300. Car 301 thus has 1 and
// 1, matching station 1 with sid 1; this agreement needs kDistricts to divide kStations.
constexpr int kCars = 10000;
constexpr int kStations = 300;
constexpr int kDistricts = 300;

// A datas folder in a fresh temporary directory, made current.
class Registry {
 public:
  // The old directory is saved before anything changes, and the new one is made current before the
  // tables are filled.
  Registry() : previous_(fs::current_path()) {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("carbook-bench-" + std::to_string(rd()));
    fs::create_directories(dir_ / "datas");
    fs::current_path(dir_);
    fill(registry::districtsTable(), kDistricts, [](int i, store::Row& row) {
      row.add("district", 50).setValue(text::cp1251("Район ") + std::to_string(i));
    });
    fill(registry::stationsTable(), kStations, [](int i, store::Row& row) {
      row.add("station", 50).setValue(text::cp1251("Стоянка ") + std::to_string(i));
      row.add("sid", 2).setValue(std::to_string(i % kDistricts));
    });
    fill(registry::carsTable(), kCars, [](int i, store::Row& row) {
      row.add("model", 50).setValue("Volvo");
      row.add("number", 50).setValue("A" + std::to_string(i));
      row.add("owner", 50).setValue(text::cp1251("Иванов"));
      row.add("cid", 2).setValue(std::to_string(i % kStations));
      row.add("did", 2).setValue(std::to_string(i % kDistricts));
    });
  }
  ~Registry() {
    // The process leaves the directory before it is removed. The error code takes file system
    // failures that would otherwise throw out of a destructor.
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(dir_, ec);
  }

 private:
  template <typename Fill>
  static void fill(const registry::TableSchema& table, int count, Fill fillRow) {
    // The table is created with its fields before the first row is appended.
    store::Table(table.path()).create(table.fields);
    for (int i = 0; i < count; ++i) {
      store::Row row;
      fillRow(i, row);
      store::Table(table.path()).append(row);
    }
  }
  fs::path previous_;
  fs::path dir_;
};

void BM_SearchAnyPlaceFindsAll(benchmark::State& state) {
  // Declared first, so the data exists before the dialog opens and is removed only after the
  // dialog is gone.
  Registry registry;
  ui::headless::Session session;
  CSearchDlg dlg;
  dlg.SetCurrent(0, 0);
  session.open(dlg);
  ui::headless::User user(dlg);
  user.choose(ids::search::Kind, "By owner");
  user.type(ids::search::Owner, "Иванов");
  user.choose(ids::search::Place, "Any place");
  // Only the click is timed; filling the tables and setting the form stay outside the loop.
  for (auto _ : state) user.click(ids::search::Run);
  // Reads the result of the last click, after timing has ended.
  if (user.text(ids::search::Count) != std::to_string(kCars) + " cars finded")
    state.SkipWithError("the search did not find every car");
  // Counts cars rather than clicks, so the rate is cars found per second.
  state.SetItemsProcessed(state.iterations() * kCars);
}
BENCHMARK(BM_SearchAnyPlaceFindsAll)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
