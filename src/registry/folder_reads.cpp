#include "registry/folder_registry.h"

#include <algorithm>
#include <utility>

#include "store/table.h"

namespace registry {

FolderRegistry::FolderRegistry(std::string dir) : dir_(std::move(dir)) {}

namespace {

// At most this many records are read into a window: the format's ids are
// 16 bits, so a table holding more is damaged, and a file's size alone (a
// hole of zeros, say) must not decide how much memory a list takes.
constexpr std::size_t kMaxRows = 65536;

// Why a handle that is not the registry's table has no records to give:
// done when no file is there or the file is not such a table (the windows
// show neither), else why its header could not be read.
Status noRecords(const TableSchema& table, const store::Table& handle) {
  const Status& header = handle.headerStatus();
  if (header.ok() || header.code() == Code::kNotFound || table.isDamaged(handle)) return Status();
  return header.about(handle.path());
}

// The records of `table` that match, at most kMaxRows; none when the file
// is missing or not the registry's table. Records come by the ten
// thousand: each is made from its bytes by `make`, with no row in between
// and no number turned into text. The layout is the registry's, so each
// field is at its place in the schema. Room for every record is taken at
// once: the list grows in no copies, and pages of it that stay unused take
// no memory.
template <class Record, class Make>
Result<std::vector<Record>> scan(const std::string& dir, const TableSchema& table, const char* fieldName, const std::string& value,
                                 bool containing, Make make) {
  std::vector<Record> out;
  const store::Table handle(table.pathIn(dir));
  if (!table.laysOut(handle)) {
    const Status none = noRecords(table, handle);
    if (!none) return none;
    return out;
  }
  if (const Result<long> count = handle.recordCount())
    out.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max(*count, 0L)), kMaxRows));
  auto keep = [&out, &make](const store::Table::Values& values) {
    out.push_back(make(values));
    return out.size() < kMaxRows;
  };
  const Status read = containing ? handle.selectContainingValues(fieldName, value, keep)
                                 : handle.selectValues(fieldName, value, keep);
  if (!read) return read.about(handle.path());
  return out;
}

District district(const store::Table::Values& values) {
  return District{values.number(0), values.text(1)};
}

Model model(const store::Table::Values& values) {
  return Model{values.number(0), values.text(1)};
}

Station station(const store::Table::Values& values) {
  return Station{values.number(0), values.text(1), values.number(2)};
}

Car car(const store::Table::Values& values) {
  return Car{values.number(0), values.text(1),   values.text(2),
             values.text(3),   values.number(4), values.number(5)};
}

template <class Record, class Make>
Result<std::vector<Record>> every(const std::string& dir, const TableSchema& table, Make make) {
  return scan<Record>(dir, table, field::kId, "", true, make);
}

Result<std::vector<Car>> carsScan(const std::string& dir, const char* fieldName, const std::string& value,
                                  bool containing) {
  return scan<Car>(dir, carsTable(), fieldName, value, containing, car);
}

// Whether a record's field holds the id; false when the table is missing
// or not the registry's.
Result<bool> anyWhere(const std::string& dir, const TableSchema& table, const char* fieldName, int id) {
  const store::Table handle(table.pathIn(dir));
  if (!table.laysOut(handle)) {
    const Status none = noRecords(table, handle);
    if (!none) return none;
    return false;
  }
  const Result<bool> found = handle.contains(fieldName, std::to_string(id));
  if (!found.ok()) return found.status().about(handle.path());
  return found;
}

template <class Record>
Result<NamesById> namesById(const Result<std::vector<Record>>& list) {
  if (!list) return list.status();
  NamesById names;
  names.reserve(list->size());
  for (const Record& record : *list) names.emplace(record.id, record.name);
  return names;
}

}  // namespace

Result<bool> FolderRegistry::exists(const TableSchema& table) {
  const Status there = store::Table(table.pathIn(dir_)).exists();
  if (there) return true;
  switch (there.code()) {
    case Code::kNotFound:
    case Code::kNotRegular:
    case Code::kNotATable:
      return false;
    default:
      return there.about(table.pathIn(dir_));
  }
}

Result<long> FolderRegistry::carCount() {
  const store::Table table(carsTable().pathIn(dir_));
  if (!carsTable().laysOut(table)) {
    const Status none = noRecords(carsTable(), table);
    if (!none) return none;
    return 0L;
  }
  const Result<long> count = table.recordCount();
  if (!count) return count.status().about(table.path());
  return count;
}

std::vector<std::string> FolderRegistry::damagedTables() {
  std::vector<std::string> paths;
  for (const TableSchema* schema : {&districtsTable(), &stationsTable(), &modelsTable(), &carsTable()})
    if (schema->isDamaged(store::Table(schema->pathIn(dir_)))) paths.push_back(schema->pathIn(dir_));
  return paths;
}

Result<std::vector<District>> FolderRegistry::allDistricts() {
  return every<District>(dir_, districtsTable(), district);
}

Result<std::vector<Model>> FolderRegistry::allModels() {
  return every<Model>(dir_, modelsTable(), model);
}

Result<std::vector<Station>> FolderRegistry::stationsOf(int districtId) {
  return scan<Station>(dir_, stationsTable(), field::kStationDistrict, std::to_string(districtId), false, station);
}

Result<bool> FolderRegistry::anyStationOf(int districtId) {
  return anyWhere(dir_, stationsTable(), field::kStationDistrict, districtId);
}

Result<bool> FolderRegistry::anyCarAt(int stationId) {
  return anyWhere(dir_, carsTable(), field::kCarStation, stationId);
}

Result<std::vector<Car>> FolderRegistry::allCars() {
  return carsScan(dir_, field::kCarStation, "", true);
}

Result<std::vector<Car>> FolderRegistry::carsAt(int stationId) {
  return carsScan(dir_, field::kCarStation, std::to_string(stationId), false);
}

Result<std::vector<Car>> FolderRegistry::carsOfDistrict(int districtId) {
  return carsScan(dir_, field::kCarDistrict, std::to_string(districtId), false);
}

Result<std::vector<Car>> FolderRegistry::carsContaining(const char* fieldName, const std::string& text) {
  return carsScan(dir_, fieldName, text, true);
}

Result<std::optional<District>> FolderRegistry::firstDistrictNamed(const std::string& name) {
  std::optional<District> first;
  const store::Table handle(districtsTable().pathIn(dir_));
  if (!districtsTable().laysOut(handle)) {
    const Status none = noRecords(districtsTable(), handle);
    if (!none) return none;
    return first;
  }
  const Status read =
      handle.selectValues(field::kDistrict, name, [&first](const store::Table::Values& values) {
        first = district(values);
        return false;
      });
  if (!read) return read.about(handle.path());
  return first;
}

Result<std::vector<Station>> FolderRegistry::allStations() {
  return every<Station>(dir_, stationsTable(), station);
}

Result<NamesById> stationNames(Registry& registry) {
  return namesById(registry.allStations());
}

Result<NamesById> districtNames(Registry& registry) {
  return namesById(registry.allDistricts());
}

}  // namespace registry
