/*
 * Reads a folder's four tables into typed records, one after another, through one template given
 * each table's schema and row converter. The first table that fails ends the read and is described
 * in the fault; records read before it stay in the output.
 */
#include "registry/folder.h"

#include <filesystem>
#include <system_error>

#include "registry/schema.h"
#include "registry/status.h"
#include "store/table.h"

namespace registry {
namespace {

// Ids are 16 bits: a table holding more records than they can name is
// damaged, and a file's size alone must not decide how much memory a read
// takes.
constexpr std::size_t kMaxRecords = 65536;

// Rows are added to what `out` already holds and the limit counts those too, so it should come in
// empty.
template <class Record>
bool readTable(const std::string& dir, const TableSchema& schema, Record (*convert)(const store::Row&),
               std::vector<Record>& out, FolderFault& fault) {
  const std::string path = schema.pathIn(dir);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  const store::Table table(path);
  // Set before the checks, so it stays set after a successful read: a path alone means no fault.
  fault.path = path;
  if (const Status there = table.exists(); !there) {
    fault.kind = FolderFault::Kind::kUnreadable;
    fault.reason = there.reason();
    return false;
  }
  if (!schema.laysOut(table)) {
    fault.kind = FolderFault::Kind::kNotThisTable;
    return false;
  }
  bool tooMany = false;
  // With 65536 records held, the next row sets tooMany and is not kept; exactly 65536 still pass.
  const Status read = table.selectContaining(field::kId, "", [&](const store::Row& row) {
    tooMany = out.size() == kMaxRecords;
    if (!tooMany) out.push_back(convert(row));
    return !tooMany;
  });
  if (!read) {
    fault.kind = FolderFault::Kind::kUnreadable;
    fault.reason = read.reason();
  } else if (tooMany) {
    fault.kind = FolderFault::Kind::kNotThisTable;
  }
  return read && !tooMany;
}

}  // namespace

bool readFolder(const std::string& dir, Folder& out, FolderFault& fault) {
  fault = FolderFault{};
  return readTable(dir, districtsTable(), toDistrict, out.districts, fault) &&
         readTable(dir, stationsTable(), toStation, out.stations, fault) &&
         readTable(dir, modelsTable(), toModel, out.models, fault) &&
         readTable(dir, carsTable(), toCar, out.cars, fault);
}

}  // namespace registry
