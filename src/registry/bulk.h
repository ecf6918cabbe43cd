#pragma once
// Writes of many records at once into the registry of a folder named by
// path: the command-line companion's import and sample. The caller holds
// the locks of the tables it writes (a store::WriteScope) from its first
// read to its last write, so what these read back is what they wrote.

#include <cstdint>
#include <string>
#include <vector>

#include "registry/records.h"
#include "registry/schema.h"

namespace registry {

// The table in `dir` has the registry's layout, or no file of its name was
// there and it is made now. A file that is there but not such a table is
// refused and left as it is. False with the store's reason.
bool ensureTableIn(const std::string& dir, const TableSchema& table);
// A new empty table in `dir`, where no file of its name may be yet.
bool createTableIn(const std::string& dir, const TableSchema& table);

// Appends the records in their order in one write of the table in `dir`
// (its ids are handed out as single appends would); `ids`, when given,
// receives the id each record was given, in order.
bool appendAll(const std::string& dir, const std::vector<District>& records, std::vector<int>* ids = nullptr);
bool appendAll(const std::string& dir, const std::vector<Model>& records, std::vector<int>* ids = nullptr);
bool appendAll(const std::string& dir, const std::vector<Station>& records, std::vector<int>* ids = nullptr);
bool appendAll(const std::string& dir, const std::vector<Car>& records, std::vector<int>* ids = nullptr);

// What a table held before appends that may have to be taken back: the ids
// of its records and its id counter.
struct TableMark {
  std::vector<bool> held;  // one flag per id
  std::uint16_t counter = 0;
};
bool markTable(const std::string& dir, const TableSchema& table, TableMark& out);
// Removes every record whose id the mark did not hold, then puts the
// counter back: the table holds and hands out what it did at the mark.
bool restoreTable(const std::string& dir, const TableSchema& table, const TableMark& mark);

}  // namespace registry
