#pragma once
// Writes of many records at once into the registry of a folder named by
// path: the command-line companion's import and sample. The caller holds
// the folder (a FolderHold) from its first read to its last write, so what
// these read back is what they wrote. A failure says why.

#include <cstdint>
#include <string>
#include <vector>

#include "registry/records.h"
#include "registry/schema.h"
#include "registry/status.h"
#include "store/write_scope.h"

namespace registry {

// The locks of the four tables of the registry in `dir`, for one writer:
// no other program writes between its reads and its writes, and no reader
// sees half of what it writes. False when a lock is not had, and status()
// says why.
class FolderHold {
 public:
  explicit FolderHold(const std::string& dir);
  explicit operator bool() const { return static_cast<bool>(scope_); }
  const Status& status() const { return scope_.status(); }

 private:
  store::WriteScope scope_;
};

// The four tables in `dir` have the registry's layout, and those that were
// missing are made now, so that whatever stops a write later, the folder
// holds four tables. A file that is there but not such a table is refused
// and left as it is.
Status ensureFolder(const std::string& dir);
// A new empty table in `dir`, where no file of its name may be yet.
Status createTableIn(const std::string& dir, const TableSchema& table);

// Appends the records in their order in one write of the table in `dir`
// (its ids are handed out as single appends would); `ids`, when given,
// receives the id each record was given, in order.
Status appendAll(const std::string& dir, const std::vector<District>& records,
                 std::vector<int>* ids = nullptr);
Status appendAll(const std::string& dir, const std::vector<Model>& records, std::vector<int>* ids = nullptr);
Status appendAll(const std::string& dir, const std::vector<Station>& records,
                 std::vector<int>* ids = nullptr);
Status appendAll(const std::string& dir, const std::vector<Car>& records, std::vector<int>* ids = nullptr);

// What a table held before appends that may have to be taken back: the ids
// of its records and its id counter.
struct TableMark {
  std::vector<bool> held;  // one flag per id
  std::uint16_t counter = 0;
};
// The four tables' marks: districts, stations, models, cars.
struct FolderMark {
  TableMark tables[4];
};
Result<FolderMark> markFolder(const std::string& dir);
// Every table as it was at the mark: the records whose ids it did not hold
// removed and the counter put back, so it holds and hands out what it did.
// Cars go first, then stations, then districts and models, so no car is
// ever left without its station, nor a station without its district. Every
// table is tried even when one fails.
Status restoreFolder(const std::string& dir, const FolderMark& mark);

}  // namespace registry
