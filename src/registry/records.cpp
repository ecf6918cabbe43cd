/*
 * Converts between the store's rows, whose cells are text found by field name, and the typed
 * records. Numbers are parsed on the way in and written as decimal text on the way out. toRow
 * leaves out the id, so a caller that updates a record must keep its id by other means.
 */
#include "registry/records.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "registry/schema.h"

namespace registry {

namespace {

int number(const store::Row& row, const char* fieldName) {
  // Text that does not start with a number, the empty string included, gives 0, not the -1 that
  // the records use for none.
  return std::atoi(row.get(fieldName).c_str());
}

store::Row makeRow(const TableSchema& table,
                   std::initializer_list<std::pair<const char*, std::string>> values) {
  store::Row row;
  // The width comes from the schema, so each name must be a field of `table`: width() answers 0
  // for others.
  for (const auto& [fieldName, value] : values) row.add(fieldName, table.width(fieldName)).setValue(value);
  return row;
}

}  // namespace

District toDistrict(const store::Row& row) {
  return District{number(row, field::kId), row.get(field::kDistrict)};
}

Model toModel(const store::Row& row) {
  return Model{number(row, field::kId), row.get(field::kModel)};
}

Station toStation(const store::Row& row) {
  return Station{number(row, field::kId), row.get(field::kStation), number(row, field::kStationDistrict)};
}

Car toCar(const store::Row& row) {
  // The values go by position into Car's members; model, number and owner are all strings, so a
  // swap would still compile.
  return Car{number(row, field::kId), row.get(field::kModel),          row.get(field::kNumber),
             row.get(field::kOwner),  number(row, field::kCarStation), number(row, field::kCarDistrict)};
}

store::Row toRow(const District& district) {
  return makeRow(districtsTable(), {{field::kDistrict, district.name}});
}

store::Row toRow(const Model& model) {
  return makeRow(modelsTable(), {{field::kModel, model.name}});
}

store::Row toRow(const Station& station) {
  return makeRow(stationsTable(), {{field::kStation, station.name},
                                   {field::kStationDistrict, std::to_string(station.districtId)}});
}

store::Row toRow(const Car& car) {
  return makeRow(carsTable(), {{field::kModel, car.model},
                               {field::kNumber, car.number},
                               {field::kOwner, car.owner},
                               {field::kCarStation, std::to_string(car.stationId)},
                               {field::kCarDistrict, std::to_string(car.districtId)}});
}

}  // namespace registry
