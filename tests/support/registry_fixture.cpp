/*
 * Gives a test a fresh temporary folder as its current directory, with a registry on that folder
 * or on a server database, and writes and reads tables as UTF-8 records. WorkDirs nest: each
 * remembers the one in force before it and puts it back when destroyed, so they must end in the
 * reverse order of their making. The free functions ask the innermost one for the backend. A table
 * is written as a file on either backend; with a database it is then marked for carrying over, and
 * reads go through the current registry.
 */
#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "registry/folder_registry.h"
#include "registry/location.h"
#include "text/cp1251.h"
#ifdef CARBOOK_SERVER_TESTS
#include "support/scratch_database.h"
#endif

namespace fs = std::filesystem;

namespace fixture {

namespace {

// Null while no WorkDir is alive. Returning a reference lets makeCurrent and the destructor set
// the pointer through the same function that reads it.
WorkDir*& innermost() {
  static WorkDir* dir = nullptr;
  return dir;
}

}  // namespace

std::vector<Backend> backends() {
#ifdef CARBOOK_SERVER_TESTS
  return {Backend::kFolder, Backend::kServer};
#else
  return {Backend::kFolder};
#endif
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
  return ::testing::PrintToString(info.param);
}

Backend backend() {
  return innermost() ? innermost()->backend() : Backend::kFolder;
}

// The backend is asked for before makeCurrent puts this object in the enclosing one's place, so
// the answer is still the enclosing one's.
WorkDir::WorkDir() : WorkDir(fixture::backend()) {}

WorkDir::WorkDir(bool withDatas) : backend_(Backend::kFolder), enclosing_(innermost()) {
  makeCurrent(withDatas);
}

WorkDir::WorkDir(Backend backend) : backend_(backend), enclosing_(innermost()) {
#ifdef CARBOOK_SERVER_TESTS
  if (backend_ == Backend::kServer) database_ = std::make_shared<ScratchDatabase>();
#else
  if (backend_ == Backend::kServer) ADD_FAILURE() << "this build has no server backend";
#endif
  makeCurrent(true);
}

void WorkDir::makeCurrent(bool withDatas) {
  // Kept before the switch, because the destructor goes back to it. Each folder registry is given
  // the same location, so the new folder has to be current before useRegistry runs.
  previous_ = fs::current_path().string();
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("carbook-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  if (withDatas) fs::create_directory(dir / "datas");
  path_ = dir.string();
  fs::current_path(dir);
  innermost() = this;
  useRegistry();
}

void WorkDir::useRegistry() const {
#ifdef CARBOOK_SERVER_TESTS
  if (backend_ == Backend::kServer) return registry::use(registryOn(database_));
#endif
  registry::use(std::make_unique<registry::FolderRegistry>(registry::kDefaultLocation));
}

std::string WorkDir::database() const {
#ifdef CARBOOK_SERVER_TESTS
  // Asking for the address first carries any tables still waiting into a new database, so the
  // address already leads to them.
  if (database_) return database_->uri();
#endif
  return {};
}

// The enclosing WorkDir's registry comes back with its folder.
WorkDir::~WorkDir() {
  std::error_code ec;
  // The folder is left before it is removed, as some systems refuse to remove a current directory.
  // The error_code overloads report a failure without throwing out of the destructor.
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
  innermost() = enclosing_;
  if (enclosing_)
    enclosing_->useRegistry();
  else
    registry::use(std::make_unique<registry::FolderRegistry>(registry::kDefaultLocation));
}

namespace {

void writeFile(const registry::TableSchema& table, const std::vector<Record>& records) {
  store::Table t(table.path());
  ASSERT_TRUE(t.create(table.fields)) << table.path();
  for (const Record& r : records) {
    store::Row row;
    for (const auto& [name, value] : r) {
      // A width of 0 from the schema becomes 50; any other, say 20, is used as it is.
      const int width = table.width(name);
      row.add(name, width ? width : 50).setValue(text::cp1251(value));
    }
    ASSERT_TRUE(store::Table(table.path()).append(row)) << table.path();
  }
}

std::vector<Record> readFile(const registry::TableSchema& table) {
  store::Table t(table.path());
  store::RowList rows;
  // A table without fields gives no records and no failure. The check below is an EXPECT, since an
  // ASSERT cannot stand in a function that returns a value.
  if (!t.fields().empty()) {
    const store::Status read = t.selectContaining(rows, t.fields().front().name, "");
    EXPECT_TRUE(read) << table.path() << ": " << read.reason();
  }
  std::vector<Record> out;
  for (const store::Row& row : rows) {
    Record r;
    for (const store::Cell& c : row.cells()) r[c.name] = text::toUtf8(c.value);
    out.push_back(r);
  }
  return out;
}

}  // namespace

void write(const registry::TableSchema& table, const std::vector<Record>& records) {
  writeFile(table, records);
#ifdef CARBOOK_SERVER_TESTS
  if (WorkDir* dir = innermost(); dir && dir->database_) dir->database_->written(table);
#endif
}

std::vector<Record> read(const registry::TableSchema& table) {
#ifdef CARBOOK_SERVER_TESTS
  if (!onFolder()) return recordsOf(contentsOf(registry::current()), table);
#endif
  return readFile(table);
}

std::string bytes(const registry::TableSchema& table) {
#ifdef CARBOOK_SERVER_TESTS
  if (!onFolder()) return textOf(contentsOf(registry::current()), table);
#endif
  std::ifstream in(table.path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const registry::TableSchema& table) {
  return !onFolder() || fs::exists(table.path());
}

void block(const registry::TableSchema& table) {
  if (!onFolder()) ADD_FAILURE() << "a server has no files to block";
  // The name must be free before a folder can take it; a file already missing is no error here.
  fs::remove(table.path());
  fs::create_directory(table.path());
}

std::string cp(const std::string& utf8) {
  return text::cp1251(utf8);
}

registry::Car carNumbered(const std::string& number) {
  registry::Car car;
  car.model = "Volvo";
  car.number = number;
  car.owner = "owner";
  car.stationId = 0;
  car.districtId = 0;
  return car;
}

}  // namespace fixture
