#pragma once
// The registry's four tables: where they live and their fields. Every caller
// that creates a table takes its field list from here.

#include <string>
#include <vector>

#include "store/table.h"

namespace store {

struct TableSchema {
  std::string fileName;  // "cars.bas"
  std::vector<FieldDef> fields;
  // The table in the folder `datas` of the current directory, joined with
  // the platform's separator ("datas/cars.bas" on Linux).
  std::string path() const;
  // The table in another folder (the command-line companion's create-registry).
  std::string pathIn(const std::string& dir) const;
};

const TableSchema& districtsTable();
const TableSchema& modelsTable();
const TableSchema& stationsTable();
const TableSchema& carsTable();

}  // namespace store
