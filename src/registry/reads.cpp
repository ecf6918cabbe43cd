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

// The records of `table` that match, at most kMaxRows; none when the file
// is not the registry's table. Records come by the ten thousand: each is
// made from its bytes by `make`, with no row in between and no number
// turned into text. The layout is the registry's, so each field is at its
// place in the schema. Room for every record is taken at once: the list
// grows in no copies, and pages of it that stay unused take no memory.
template <class Record, class Make>
std::vector<Record> scan(const TableSchema& table, const char* fieldName, const std::string& value,
                         bool containing, Make make) {
  std::vector<Record> out;
  const store::Table handle(table.path());
  if (!table.laysOut(handle)) return out;
  out.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max(handle.recordCount(), 0L)), kMaxRows));
  auto keep = [&out, &make](const store::Table::Values& values) {
    out.push_back(make(values));
    return out.size() < kMaxRows;
  };
  if (containing) {
    handle.selectContainingValues(fieldName, value, keep);
  } else {
    handle.selectValues(fieldName, value, keep);
  }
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
std::vector<Record> every(const TableSchema& table, Make make) {
  return scan<Record>(table, field::kId, "", true, make);
}

std::vector<Car> carsScan(const char* fieldName, const std::string& value, bool containing) {
  return scan<Car>(carsTable(), fieldName, value, containing, car);
}

template <class Record>
std::unordered_map<int, std::string> namesById(const std::vector<Record>& list) {
  std::unordered_map<int, std::string> names;
  names.reserve(list.size());
  for (const Record& record : list) names.emplace(record.id, record.name);
  return names;
}

}  // namespace

bool exists(const TableSchema& table) {
  return store::Table(table.path()).exists();
}

long carCount() {
  const store::Table table(carsTable().path());
  return carsTable().laysOut(table) ? table.recordCount() : 0;
}

std::vector<std::string> damagedTables() {
  std::vector<std::string> paths;
  for (const TableSchema* schema : {&districtsTable(), &stationsTable(), &modelsTable(), &carsTable()})
    if (schema->isDamaged(store::Table(schema->path()))) paths.push_back(schema->path());
  return paths;
}

std::vector<District> allDistricts() {
  return every<District>(districtsTable(), district);
}

std::vector<Model> allModels() {
  return every<Model>(modelsTable(), model);
}

std::vector<Station> stationsOf(int districtId) {
  return scan<Station>(stationsTable(), field::kStationDistrict, std::to_string(districtId), false, station);
}

bool anyStationOf(int districtId) {
  const store::Table stations(stationsTable().path());
  return stationsTable().laysOut(stations) &&
         stations.contains(field::kStationDistrict, std::to_string(districtId));
}

bool anyCarAt(int stationId) {
  const store::Table table(carsTable().path());
  return carsTable().laysOut(table) && table.contains(field::kCarStation, std::to_string(stationId));
}

std::vector<Car> allCars() {
  return carsScan(field::kCarStation, "", true);
}

std::vector<Car> carsAt(int stationId) {
  return carsScan(field::kCarStation, std::to_string(stationId), false);
}

std::vector<Car> carsOfDistrict(int districtId) {
  return carsScan(field::kCarDistrict, std::to_string(districtId), false);
}

std::vector<Car> carsContaining(const char* fieldName, const std::string& text) {
  return carsScan(fieldName, text, true);
}

std::optional<District> firstDistrictNamed(const std::string& name) {
  std::optional<District> first;
  const store::Table handle(districtsTable().path());
  if (!districtsTable().laysOut(handle)) return first;
  handle.selectValues(field::kDistrict, name, [&first](const store::Table::Values& values) {
    first = district(values);
    return false;
  });
  return first;
}

std::unordered_map<int, std::string> stationNames() {
  return namesById(every<Station>(stationsTable(), station));
}

std::unordered_map<int, std::string> districtNames() {
  return namesById(allDistricts());
}

}  // namespace registry
