// carbook-tool import and export at the format's full scale, beside SQLite
// doing the same: 65,535 cars read from one csv file into an empty registry
// (new districts, stations and models found by name, in one transaction on
// SQLite, in WAL mode with synchronous=FULL, with a unique index on each
// name as a real schema has), and the registry's cars written out as csv
// into a file, whole and synced.
// Three mixes of references, by the number of districts: 100 (1,000
// stations, 25 models), 5,000 (5,000 of each) and 65,535 (65,535 of each,
// every car naming new ones).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "args.h"
#include "export.h"
#include "import.h"
#include "output_file.h"
#include "sqlite_statement.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCars = 65535;

struct Mix {
  int districts, stations, models;
};

Mix mixOf(int districts) {
  if (districts == 100) return {100, 1000, 25};
  return {districts, districts, districts};
}

// The file's cars: car i parks at station i % stations, which is in
// district station % districts; UTF-8 texts of realistic lengths.
std::string csvOf(const Mix& mix) {
  std::ostringstream out;
  out << "number,owner,model,station,district\n";
  for (int i = 0; i < kCars; ++i) {
    const int station = i % mix.stations;
    out << "А" << i << "ВС77,Иванов " << i << " И.И.,Модель " << i % mix.models << ",ул. Станционная "
        << station << ",Район " << station % mix.districts << "\n";
  }
  return out.str();
}

// A fresh temporary folder, the current one for its lifetime.
class Folder {
 public:
  Folder() : previous_(fs::current_path()) {
    char name[] = "/tmp/carbook-import-bench-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    dir_ = name;
    fs::current_path(dir_);
  }
  ~Folder() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

 private:
  fs::path previous_, dir_;
};

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

int runTool(int (*verb)(const tool::Args&), std::vector<std::string> operands, const char* output = nullptr) {
  tool::Args args;
  args.operands = std::move(operands);
  if (output) args.output = output;
  // The verb's report line is not the benchmark's output.
  std::ofstream nowhere("/dev/null");
  std::streambuf* const shown = std::cout.rdbuf(nowhere.rdbuf());
  const int status = verb(args);
  std::cout.rdbuf(shown);
  return status;
}

void BM_Import(benchmark::State& state) {
  const Folder folder;
  writeFile("cars.csv", csvOf(mixOf(static_cast<int>(state.range(0)))));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all("datas");
    fs::create_directory("datas");
    state.ResumeTiming();
    if (runTool(tool::runImport, {"import", "datas", "cars.csv"}) != 0) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_Import)->Arg(100)->Arg(5000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
  const Folder folder;
  writeFile("cars.csv", csvOf(mixOf(static_cast<int>(state.range(0)))));
  fs::create_directory("datas");
  if (runTool(tool::runImport, {"import", "datas", "cars.csv"}) != 0) state.SkipWithError("import failed");
  for (auto _ : state)
    if (runTool(tool::runExport, {"export", "datas"}, "out.csv") != 0) state.SkipWithError("export failed");
}
BENCHMARK(BM_Export)->Arg(100)->Arg(5000)->Arg(65535)->Unit(benchmark::kMillisecond);

using bench::check;
using bench::Statement;

class Database {
 public:
  Database() {
    check(sqlite3_open("registry.db", &db_), db_);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS districts (id INTEGER PRIMARY KEY, name TEXT UNIQUE)");
    exec(
        "CREATE TABLE IF NOT EXISTS stations (id INTEGER PRIMARY KEY, name TEXT, did INTEGER, UNIQUE (did, "
        "name))");
    exec("CREATE TABLE IF NOT EXISTS models (id INTEGER PRIMARY KEY, name TEXT UNIQUE)");
    exec(
        "CREATE TABLE IF NOT EXISTS cars (id INTEGER PRIMARY KEY, model TEXT, number TEXT UNIQUE, owner "
        "TEXT, "
        "cid INTEGER, did INTEGER)");
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  sqlite3* db() const { return db_; }
  void exec(const char* sql) const { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }

 private:
  sqlite3* db_ = nullptr;
};

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
    fields.push_back(line.substr(from, comma - from));
  fields.push_back(line.substr(from));
  return fields;
}

// The file's cars into the database in one transaction, each reference
// found by name and added when missing.
void sqliteImport(const char* file) {
  const Database database;
  sqlite3* db = database.db();
  Statement addModel(db, "INSERT OR IGNORE INTO models (name) VALUES (?)");
  Statement addDistrict(db, "INSERT OR IGNORE INTO districts (name) VALUES (?)");
  Statement district(db, "SELECT id FROM districts WHERE name = ?");
  Statement addStation(db, "INSERT OR IGNORE INTO stations (name, did) VALUES (?, ?)");
  Statement station(db, "SELECT id FROM stations WHERE did = ? AND name = ?");
  Statement addCar(db, "INSERT INTO cars (model, number, owner, cid, did) VALUES (?, ?, ?, ?, ?)");
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);  // the header
  database.exec("BEGIN");
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line);  // number, owner, model, station, district
    addModel.text(1, f[2]).step();
    addDistrict.text(1, f[4]).step();
    const int did = district.text(1, f[4]).step();
    addStation.text(1, f[3]).number(2, did).step();
    const int cid = station.number(1, did).text(2, f[3]).step();
    addCar.text(1, f[2]).text(2, f[0]).text(3, f[1]).number(4, cid).number(5, did).step();
  }
  database.exec("COMMIT");
}

void BM_SqliteImport(benchmark::State& state) {
  const Folder folder;
  writeFile("cars.csv", csvOf(mixOf(static_cast<int>(state.range(0)))));
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* name : {"registry.db", "registry.db-wal", "registry.db-shm"}) fs::remove(name);
    state.ResumeTiming();
    sqliteImport("cars.csv");
  }
}
BENCHMARK(BM_SqliteImport)->Arg(100)->Arg(5000)->Arg(65535)->Unit(benchmark::kMillisecond);

// A csv field as export writes it: quoted when it holds a comma, quote or line end.
std::string field(const char* value) {
  const std::string v = value ? value : "";
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string out = "\"";
  for (char c : v) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void BM_SqliteExport(benchmark::State& state) {
  const Folder folder;
  writeFile("cars.csv", csvOf(mixOf(static_cast<int>(state.range(0)))));
  sqliteImport("cars.csv");
  const Database database;
  Statement select(
      database.db(),
      "SELECT c.number, c.owner, c.model, s.name, d.name, c.id, c.cid, c.did FROM cars c "
      "LEFT JOIN stations s ON s.id = c.cid LEFT JOIN districts d ON d.id = c.did ORDER BY c.id");
  for (auto _ : state) {
    std::string out = "number,owner,model,station,district,id,cid,did\r\n";
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
      for (int c = 0; c < 5; ++c)
        out += (c ? "," : "") + field(reinterpret_cast<const char*>(sqlite3_column_text(select.get(), c)));
      for (int c = 5; c < 8; ++c) out += "," + std::to_string(sqlite3_column_int(select.get(), c));
      out += "\r\n";
    }
    sqlite3_reset(select.get());
    // Written as export -o writes: whole or not at all, synced.
    if (tool::writeOutputFile("out.csv", out) != 0) state.SkipWithError("cannot write out.csv");
  }
}
BENCHMARK(BM_SqliteExport)->Arg(100)->Arg(5000)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
