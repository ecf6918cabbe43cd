#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "text/cp1251.h"

namespace fs = std::filesystem;

namespace fixture {

WorkDir::WorkDir(bool withDatas) {
  previous_ = fs::current_path().string();
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("carbook-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  if (withDatas) fs::create_directory(dir / "datas");
  path_ = dir.string();
  fs::current_path(dir);
}

WorkDir::~WorkDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

void write(const registry::TableSchema& table, const std::vector<Record>& records) {
  store::Table t(table.path());
  ASSERT_TRUE(t.create(table.fields)) << table.path();
  for (const Record& r : records) {
    store::Row row;
    for (const auto& [name, value] : r) {
      int width = 50;
      for (const auto& f : table.fields)
        if (f.name == name) width = f.width;
      row.add(name, width).setValue(text::cp1251(value));
    }
    ASSERT_TRUE(store::Table(table.path()).append(row)) << table.path();
  }
}

std::vector<Record> read(const registry::TableSchema& table) {
  store::Table t(table.path());
  store::RowList rows;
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

std::string bytes(const registry::TableSchema& table) {
  std::ifstream in(table.path(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const registry::TableSchema& table) {
  return fs::exists(table.path());
}

void block(const registry::TableSchema& table) {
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
