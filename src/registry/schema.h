#pragma once
// The registry's four tables: where they live, their fields, and the names
// of those fields. Every caller that creates a table or names a field takes
// it from here, so a misspelt field name does not build.

#include <string>
#include <vector>

#include "store/table.h"

namespace registry {

// Field names, as they stand in the table files.
namespace field {
inline constexpr char kId[] = "id";                // every table's key
inline constexpr char kDistrict[] = "district";    // districts: the name
inline constexpr char kModel[] = "model";          // models: the name; cars: the model's name
inline constexpr char kStation[] = "station";      // stations: the name
inline constexpr char kStationDistrict[] = "sid";  // stations: the district's id
inline constexpr char kNumber[] = "number";        // cars: the registration number
inline constexpr char kOwner[] = "owner";          // cars: the owner
inline constexpr char kCarStation[] = "cid";       // cars: the station's id
inline constexpr char kCarDistrict[] = "did";      // cars: the district's id
}  // namespace field

struct TableSchema {
  std::string fileName;  // "cars.bas"
  std::vector<store::FieldDef> fields;
  // The table in the folder `datas` of the current directory, joined with
  // the platform's separator ("datas/cars.bas" on Linux).
  std::string path() const;
  // The table in another folder (the command-line companion's create-registry).
  std::string pathIn(const std::string& dir) const;
  // The width of the field of that name; 0 when the table has none.
  int width(const std::string& fieldName) const;
  // The handle's file holds this table: the same field names and widths in
  // the same order, and the same key field. The windows read and write no other table: a file in a
  // table's place that is not one (no magic, a damaged header, another
  // layout) is damaged, and left as it is.
  bool laysOut(const store::Table& table) const;
  // The handle's file is there but is not this table: no regular file, no
  // "AB", a damaged header, or a table of another layout.
  bool isDamaged(const store::Table& table) const;
};

const TableSchema& districtsTable();
const TableSchema& modelsTable();
const TableSchema& stationsTable();
const TableSchema& carsTable();

}  // namespace registry
