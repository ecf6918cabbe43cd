// Writes the benchmarks' full registry into DIR/datas, for the real program.
//   carbook_bench_registry DIR

#include <cstdio>
#include <filesystem>

#include "../full_registry.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: carbook_bench_registry DIR\n");
    return 2;
  }
  std::filesystem::create_directories(std::filesystem::path(argv[1]) / "datas");
  std::filesystem::current_path(argv[1]);
  bench::writeRegistry();
  return 0;
}
