// carbook-tool copy of the full registry from one folder to another, beside
// cp of its four tables, and cp followed by a sync of the copies (the copy
// syncs each table it writes). Each is a process, as the user runs it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "full_registry.h"

namespace {

namespace fs = std::filesystem;

// Runs `command` in the shell once a fresh empty folder "copy" is there.
void runInto(benchmark::State& state, const std::string& command) {
  const bench::FullRegistry registry;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all("copy");
    fs::create_directory("copy");
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
  }
}

void BM_CopyRegistry(benchmark::State& state) {
  runInto(state, std::string(CARBOOK_TOOL) + " copy datas copy >/dev/null");
}
BENCHMARK(BM_CopyRegistry)->Unit(benchmark::kMillisecond);

void BM_CpTables(benchmark::State& state) {
  runInto(state, "cp datas/districts.bas datas/stations.bas datas/models.bas datas/cars.bas copy/");
}
BENCHMARK(BM_CpTables)->Unit(benchmark::kMillisecond);

void BM_CpTablesSynced(benchmark::State& state) {
  runInto(state,
          "cp datas/districts.bas datas/stations.bas datas/models.bas datas/cars.bas copy/ && "
          "sync copy/districts.bas copy/stations.bas copy/models.bas copy/cars.bas copy");
}
BENCHMARK(BM_CpTablesSynced)->Unit(benchmark::kMillisecond);

}  // namespace
