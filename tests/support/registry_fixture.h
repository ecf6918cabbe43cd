#pragma once
// A scratch working directory for window tests: a fresh temporary folder
// made the current directory (with a `datas` folder unless asked not to),
// and tables written and read back as UTF-8 records.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "registry/records.h"
#include "registry/registry.h"
#include "registry/schema.h"
#include "support/results.h"

namespace fixture {

// Field name -> value, UTF-8.
using Record = std::map<std::string, std::string>;

class WorkDir {
 public:
  explicit WorkDir(bool withDatas = true);
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Creates the table and appends the records in order (ids 0, 1, 2, ...).
void write(const registry::TableSchema& table, const std::vector<Record>& records);
// Every record in file order, every field as UTF-8 text.
std::vector<Record> read(const registry::TableSchema& table);
// The table file's bytes; empty when missing.
std::string bytes(const registry::TableSchema& table);
bool fileExists(const registry::TableSchema& table);
// The table's file becomes a folder: it can no longer be read, made or written.
void block(const registry::TableSchema& table);

// A car of that number at station 0 of district 0, model "Volvo", owner
// "owner".
registry::Car carNumbered(const std::string& number);

// UTF-8 to Windows-1251, for comparing with control contents.
std::string cp(const std::string& utf8);

}  // namespace fixture

namespace registry {

// An outcome by its name in a test's message.
inline void PrintTo(Outcome outcome, std::ostream* out) {
  static const char* const kNames[] = {"Done", "MissingTable", "NumberTaken", "StationGone"};
  *out << kNames[static_cast<int>(outcome)];
}

}  // namespace registry
