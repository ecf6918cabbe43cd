/*
 * Builds each of the four schemas on the first call of its function and returns the same object by
 * const reference from then on, while the path functions join a folder and a file name as plain
 * text, without touching the disk.
 */
#include "store/registry.h"

namespace store {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

TableSchema schema(const char* fileName, std::vector<FieldDef> fields) {
  return TableSchema{fileName, std::move(fields)};
}

}  // namespace

std::string TableSchema::path() const {
  return pathIn("datas");
}

std::string TableSchema::pathIn(const std::string& dir) const {
  // No separator here: "/cars.bas" would point at the root, not the current directory.
  if (dir.empty()) return fileName;
  const char last = dir.back();
  // '/' counts on Windows too, so "out/" gives "out/cars.bas" on either platform.
  if (last == kSeparator || last == '/') return dir + fileName;
  return dir + kSeparator + fileName;
}

// The key "id" first, numbers of width 2, texts of width 50.
const TableSchema& districtsTable() {
  static const TableSchema t = schema("districts.bas", {{"id", 2, true}, {"district", 50}});
  return t;
}

const TableSchema& modelsTable() {
  static const TableSchema t = schema("models.bas", {{"id", 2, true}, {"model", 50}});
  return t;
}

const TableSchema& stationsTable() {
  static const TableSchema t = schema("stations.bas", {{"id", 2, true}, {"station", 50}, {"sid", 2}});
  return t;
}

// Field order sets the record's layout: 2 + 50 + 50 + 50 + 2 + 2 makes 156 bytes, with "did" at
// offset 154.
const TableSchema& carsTable() {
  static const TableSchema t = schema(
      "cars.bas", {{"id", 2, true}, {"model", 50}, {"number", 50}, {"owner", 50}, {"cid", 2}, {"did", 2}});
  return t;
}

}  // namespace store
