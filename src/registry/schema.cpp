/*
 * Defines the layout of the four tables and checks opened files against it. Each accessor builds
 * its schema once, on first call, and returns a reference that lasts as long as the program. Field
 * order and widths are part of the file format: after a change here, existing files no longer pass
 * laysOut and count as damaged.
 */
#include "registry/schema.h"

namespace registry {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

TableSchema schema(const char* fileName, std::vector<store::FieldDef> fields) {
  return TableSchema{fileName, std::move(fields)};
}

}  // namespace

std::string TableSchema::path() const {
  return pathIn("datas");
}

std::string TableSchema::pathIn(const std::string& dir) const {
  // Without this, an empty folder name would give "/cars.bas", a file in the root directory.
  if (dir.empty()) return fileName;
  const char last = dir.back();
  // A slash is accepted on Windows too; "datas/" and "datas" both lead to cars.bas inside that
  // folder.
  if (last == kSeparator || last == '/') return dir + fileName;
  return dir + kSeparator + fileName;
}

bool TableSchema::laysOut(const store::Table& table) const {
  const std::vector<store::FieldDef>& have = table.fields();
  // Compared first, so the loop can index both lists with one counter.
  if (have.size() != fields.size()) return false;
  for (std::size_t i = 0; i < have.size(); ++i)
    if (have[i].name != fields[i].name || have[i].width != fields[i].width || have[i].key != fields[i].key)
      return false;
  return true;
}

bool TableSchema::isDamaged(const store::Table& table) const {
  // A table that shows no fields and no damage is not called damaged, which lets noRecords in
  // reads.cpp report why its header could not be read.
  return table.damaged() || (!table.fields().empty() && !laysOut(table));
}

int TableSchema::width(const std::string& fieldName) const {
  for (const store::FieldDef& def : fields)
    if (def.name == fieldName) return def.width;
  return 0;
}

// The key "id" first, numbers of width 2, texts of width 50.
const TableSchema& districtsTable() {
  static const TableSchema t = schema("districts.bas", {{field::kId, 2, true}, {field::kDistrict, 50}});
  return t;
}

const TableSchema& modelsTable() {
  static const TableSchema t = schema("models.bas", {{field::kId, 2, true}, {field::kModel, 50}});
  return t;
}

const TableSchema& stationsTable() {
  static const TableSchema t =
      schema("stations.bas", {{field::kId, 2, true}, {field::kStation, 50}, {field::kStationDistrict, 2}});
  return t;
}

const TableSchema& carsTable() {
  // The order must match car() in reads.cpp, which takes values by place: 0 is the id, 4 the
  // station, 5 the district.
  static const TableSchema t = schema("cars.bas", {{field::kId, 2, true},
                                                   {field::kModel, 50},
                                                   {field::kNumber, 50},
                                                   {field::kOwner, 50},
                                                   {field::kCarStation, 2},
                                                   {field::kCarDistrict, 2}});
  return t;
}

}  // namespace registry
