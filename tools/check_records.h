#pragma once
// What check looks at in a registry's records, whichever backend keeps
// them: ids held twice or not below the counter, references to no record,
// cars outside their station's district, two cars with one number, bytes
// that are not Windows-1251. The folder's check adds what it sees in the
// files (check.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "registry/schema.h"

namespace tool {

// Ids are 16 bits, so no more records than this can each have an id of
// their own; the windows load no more, and check reads no more.
constexpr std::size_t kMaxCheckedRecords = 65536;

// One table as far as it could be read.
struct TableData {
  const registry::TableSchema* schema = nullptr;
  int order = 0;          // the table's place in the report
  std::string name;       // what the report calls it: the file's path, or the table's name
  bool missing = false;   // no table of that name: a table without records
  bool readable = false;  // the registry's layout; its first kMaxCheckedRecords records are in `records`
  std::uint16_t counter = 0;
  std::vector<std::vector<std::string>> records;  // values in field order, as a scan reads them

  // Its records can be looked up: read, or missing and so holding none.
  bool known() const { return readable || missing; }
  const std::string& value(std::size_t record, const std::string& field) const;
  std::size_t number(std::size_t record, const std::string& field) const;
};

// One line per finding; a table's lines together, in the order they were found.
class Report {
 public:
  void table(const TableData& t, const std::string& message);
  void record(const TableData& t, std::size_t r, const std::string& message);
  // A finding that is no fault: told, but check still succeeds.
  void note(const TableData& t, const std::string& message);
  bool faultless() const { return !faults_; }
  // Every line, each ending in a line feed, the tables in their order.
  std::string text() const;

 private:
  struct Line {
    int order;
    std::string text;
  };
  std::vector<Line> lines_;
  bool faults_ = false;
};

// The findings on the records of the four tables (districts, models,
// stations, cars), each table's references followed into the others.
void checkRecords(const TableData& districts, const TableData& models, const TableData& stations,
                  const TableData& cars, Report& report);

}  // namespace tool
