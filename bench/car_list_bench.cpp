// Choosing a station of 10,000 cars in the main window, through the headless
// backend: reading the cars table and filling the list view.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "registry/schema.h"
#include "resources/ids.h"
#include "store/table.h"
#include "text/cp1251.h"
#include "ui/headless/headless.h"
#include "windows/car_manager_dlg.h"

namespace {

namespace fs = std::filesystem;
constexpr int kCars = 10000;

void appendNumber(std::string& out, unsigned value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

void appendText(std::string& out, const std::string& value, size_t width) {
  out += value.substr(0, width);
  out.append(width - std::min(value.size(), width), '\0');
}

// The cars table written in one go: appending 10,000 records one call at a
// time would measure the store's writes, not the window.
void writeCars() {
  store::Table cars(registry::carsTable().path());
  cars.create(registry::carsTable().fields);
  std::string records;
  for (unsigned id = 0; id < kCars; ++id) {
    appendNumber(records, id);
    appendText(records, "Volvo", 50);
    appendText(records, "N" + std::to_string(id), 50);
    appendText(records, "Owner " + std::to_string(id), 50);
    appendNumber(records, 0);  // cid
    appendNumber(records, 0);  // did
  }
  std::fstream file(registry::carsTable().path(), std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(4);  // the id counter
  std::string counter;
  appendNumber(counter, kCars);
  file.write(counter.data(), 2);
  file.seekp(0, std::ios::end);
  file.write(records.data(), static_cast<std::streamsize>(records.size()));
}

void BM_ChooseStationOf10000Cars(benchmark::State& state) {
  std::random_device rd;
  fs::path previous = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("carbook-bench-" + std::to_string(rd()));
  fs::create_directories(dir / "datas");
  fs::current_path(dir);
  {
    store::Table(registry::districtsTable().path()).create(registry::districtsTable().fields);
    store::Row district;
    district.add("district", 50).setValue(text::cp1251("Центр"));
    store::Table(registry::districtsTable().path()).append(district);
    store::Table(registry::stationsTable().path()).create(registry::stationsTable().fields);
    store::Row station;
    station.add("station", 50).setValue(text::cp1251("Депо"));
    station.add("sid", 2).setValue("0");
    store::Table(registry::stationsTable().path()).append(station);
    writeCars();

    ui::headless::Session session;
    CCarManagerDlg window;
    session.open(window);
    ui::headless::User user(window);
    user.choose(ids::main::District, "Центр");
    for (auto _ : state) user.choose(ids::main::Station, "Депо");
    auto* list = dynamic_cast<ui::ListView*>(window.GetDlgItem(ids::main::CarList));
    if (!list || list->GetItemCount() != kCars) state.SkipWithError("the station's cars were not listed");
  }
  fs::current_path(previous);
  fs::remove_all(dir);
}

BENCHMARK(BM_ChooseStationOf10000Cars)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// main() comes from the bench executable's other unit (BENCHMARK_MAIN there).
