// The folder's watch for others' changes on the full registry, beside what
// a change it finds costs the window: one look at the four tables and
// their journals, which a window takes four times a second, against one
// read of the 10,000-car station.

#include <benchmark/benchmark.h>

#include "full_registry.h"
#include "registry/folder_registry.h"

namespace {

using bench::FullRegistry;

void BM_ChangedElsewhere(benchmark::State& state) {
  const FullRegistry registry;
  registry::FolderRegistry folder("datas");
  if (!folder.changedElsewhere().ok()) state.SkipWithError("no look");
  for (auto _ : state) {
    const registry::Result<bool> changed = folder.changedElsewhere();
    if (!changed.ok() || *changed) state.SkipWithError("a change nobody made");
  }
}
BENCHMARK(BM_ChangedElsewhere)->Unit(benchmark::kMillisecond);

void BM_CarsAtBigStation(benchmark::State& state) {
  const FullRegistry registry;
  registry::FolderRegistry folder("datas");
  for (auto _ : state) {
    const registry::Result<std::vector<registry::Car>> cars = folder.carsAt(bench::kBigStation);
    if (!cars.ok() || cars->size() != static_cast<std::size_t>(bench::kBigStationCars))
      state.SkipWithError("wrong cars");
    benchmark::DoNotOptimize(cars);
  }
}
BENCHMARK(BM_CarsAtBigStation)->Unit(benchmark::kMillisecond);

}  // namespace
