#include "registry/reads.h"

#include <algorithm>
#include <utility>

#include "store/table.h"

namespace registry {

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
Result<std::vector<Record>> scan(const TableSchema& table, const char* fieldName, const std::string& value,
                                 bool containing, Make make) {
  std::vector<Record> out;
  const store::Table handle(table.path());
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
Result<std::vector<Record>> every(const TableSchema& table, Make make) {
  return scan<Record>(table, field::kId, "", true, make);
}

Result<std::vector<Car>> carsScan(const char* fieldName, const std::string& value, bool containing) {
  return scan<Car>(carsTable(), fieldName, value, containing, car);
}

// Whether a record's field holds the id; false when the table is missing
// or not the registry's.
Result<bool> anyWhere(const TableSchema& table, const char* fieldName, int id) {
  const store::Table handle(table.path());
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

Result<bool> exists(const TableSchema& table) {
  const Status there = store::Table(table.path()).exists();
  if (there) return true;
  switch (there.code()) {
    case Code::kNotFound:
    case Code::kNotRegular:
    case Code::kNotATable:
      return false;
    default:
      return there.about(table.path());
  }
}

Result<long> carCount() {
  const store::Table table(carsTable().path());
  if (!carsTable().laysOut(table)) {
    const Status none = noRecords(carsTable(), table);
    if (!none) return none;
    return 0L;
  }
  const Result<long> count = table.recordCount();
  if (!count) return count.status().about(table.path());
  return count;
}

std::vector<std::string> damagedTables() {
  std::vector<std::string> paths;
  for (const TableSchema* schema : {&districtsTable(), &stationsTable(), &modelsTable(), &carsTable()})
    if (schema->isDamaged(store::Table(schema->path()))) paths.push_back(schema->path());
  return paths;
}

Result<std::vector<District>> allDistricts() {
  return every<District>(districtsTable(), district);
}

Result<std::vector<Model>> allModels() {
  return every<Model>(modelsTable(), model);
}

Result<std::vector<Station>> stationsOf(int districtId) {
  return scan<Station>(stationsTable(), field::kStationDistrict, std::to_string(districtId), false, station);
}

Result<bool> anyStationOf(int districtId) {
  return anyWhere(stationsTable(), field::kStationDistrict, districtId);
}

Result<bool> anyCarAt(int stationId) {
  return anyWhere(carsTable(), field::kCarStation, stationId);
}

Result<std::vector<Car>> allCars() {
  return carsScan(field::kCarStation, "", true);
}

Result<std::vector<Car>> carsAt(int stationId) {
  return carsScan(field::kCarStation, std::to_string(stationId), false);
}

Result<std::vector<Car>> carsOfDistrict(int districtId) {
  return carsScan(field::kCarDistrict, std::to_string(districtId), false);
}

Result<std::vector<Car>> carsContaining(const char* fieldName, const std::string& text) {
  return carsScan(fieldName, text, true);
}

Result<std::optional<District>> firstDistrictNamed(const std::string& name) {
  std::optional<District> first;
  const store::Table handle(districtsTable().path());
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

Result<NamesById> stationNames() {
  return namesById(every<Station>(stationsTable(), station));
}

Result<NamesById> districtNames() {
  return namesById(allDistricts());
}

}  // namespace registry
