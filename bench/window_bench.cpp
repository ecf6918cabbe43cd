// The windows on the full registry, through the headless backend: what the
// user waits for after a click or a choice.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "full_registry.h"
#include "registry/schema.h"
#include "resources/ids.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "ui/headless/headless.h"
#include "windows/car_manager_dlg.h"
#include "windows/search_dlg.h"

namespace {

namespace m = ids::main;
using bench::FullRegistry;

const std::string kBigStationName = "Стоянка №0, ул. Ленина";

// The main window with the 10,000-car station chosen.
struct MainWindow {
  MainWindow() {
    session.open(window);
    user.choose(m::District, "Район №0, Ивановский");
    user.choose(m::Station, kBigStationName);
  }
  ui::headless::Session session;
  CCarManagerDlg window;
  ui::headless::User user{window};
};

// Choosing the 10,000-car station: reading its cars and filling the list.
void BM_LoadCarList(benchmark::State& state) {
  const FullRegistry registry;
  MainWindow main;
  for (auto _ : state) main.user.choose(m::Station, kBigStationName);
  if (main.user.rows(m::CarList).size() != static_cast<std::size_t>(bench::kBigStationCars))
    state.SkipWithError("the station's cars were not listed");
}
BENCHMARK(BM_LoadCarList)->Unit(benchmark::kMillisecond);

// The user selects as many of the listed cars as one district holds, every
// eighteenth, and presses Delete: one pass over the cars table, then the
// list of the station read again.
void BM_DeleteSelection(benchmark::State& state) {
  const FullRegistry registry;
  MainWindow main;
  std::vector<int> rows;
  for (int i = 0; i < bench::kDistrictCars; ++i)
    rows.push_back(i * (bench::kBigStationCars / bench::kDistrictCars));
  for (auto _ : state) {
    state.PauseTiming();
    main.user.selectRows(m::CarList, rows);
    state.ResumeTiming();
    main.user.click(m::Delete);
    state.PauseTiming();
    if (!main.session.boxes().empty() ||
        main.user.rows(m::CarList).size() !=
            static_cast<std::size_t>(bench::kBigStationCars - bench::kDistrictCars))
      state.SkipWithError("the chosen cars were not deleted");
    registry.restoreCars();
    main.user.choose(m::Station, kBigStationName);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteSelection)->Unit(benchmark::kMillisecond);

// A search at any place that finds the 10,000 cars of one model and lists
// them with their station and district names.
void BM_SearchAnyPlace(benchmark::State& state) {
  const FullRegistry registry;
  ui::headless::Session session;
  CSearchDlg dlg;
  dlg.SetCurrent(bench::kBigStation, 0);
  session.open(dlg);
  ui::headless::User user(dlg);
  user.choose(ids::search::Kind, "By model");
  user.choose(ids::search::Model, bench::kBigStationModel);
  user.choose(ids::search::Place, "Any place");
  for (auto _ : state) user.click(ids::search::Run);
  if (user.text(ids::search::Count) != std::to_string(bench::kBigStationCars) + " cars finded")
    state.SkipWithError("the search did not find every car of the model");
}
BENCHMARK(BM_SearchAnyPlace)->Unit(benchmark::kMillisecond);

}  // namespace
