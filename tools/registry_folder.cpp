#include "registry_folder.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "registry/schema.h"
#include "store/error.h"
#include "store/table.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

// Every record of the table, or false when its file is there but damaged or
// laid out otherwise than the registry's.
bool readTable(const std::string& dir, const registry::TableSchema& schema, store::RowList& rows) {
  const std::string path = schema.pathIn(dir);
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  store::Table table(path);
  if (!table.exists()) {
    std::cerr << "carbook-tool: " << path << ": " << store::lastError() << "\n";
    return false;
  }
  bool same = table.fields().size() == schema.fields.size();
  for (std::size_t i = 0; same && i < schema.fields.size(); ++i)
    same =
        table.fields()[i].name == schema.fields[i].name && table.fields()[i].width == schema.fields[i].width;
  if (!same) {
    std::cerr << "carbook-tool: " << path
              << ": not a table of the registry (carbook-tool check tells what is wrong)\n";
    return false;
  }
  // A table that cannot be read now (another program holds it past the
  // wait, a read error) fails the verb: an export must not pass for whole.
  const bool read = table.selectContaining(registry::field::kId, "", [&rows](const store::Row& row) {
    rows.push_back(row);
    return true;
  });
  if (!read) std::cerr << "carbook-tool: " << path << ": " << store::lastError() << "\n";
  return read;
}

template <class Record>
bool readRecords(const std::string& dir, const registry::TableSchema& schema,
                 Record (*convert)(const store::Row&), std::vector<Record>& out) {
  store::RowList rows;
  if (!readTable(dir, schema, rows)) return false;
  out.reserve(rows.size());
  for (const store::Row& row : rows) out.push_back(convert(row));
  return true;
}

}  // namespace

bool namesTheFolderAboveDatas(const std::string& dir) {
  std::error_code ec;
  for (const registry::TableSchema* schema : {&registry::districtsTable(), &registry::stationsTable(),
                                              &registry::modelsTable(), &registry::carsTable()})
    if (fs::exists(schema->pathIn(dir), ec)) return false;
  const fs::path datas = fs::path(dir) / "datas";
  if (!fs::is_directory(datas, ec)) return false;
  std::cerr << "carbook-tool: " << dir << " holds no tables, but " << datas.string()
            << " is a folder: name that one\n";
  return true;
}

bool readRegistryFolder(const std::string& dir, RegistryFolder& out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "carbook-tool: " << dir << ": no such folder\n";
    return false;
  }
  return readRecords(dir, registry::districtsTable(), registry::toDistrict, out.districts) &&
         readRecords(dir, registry::stationsTable(), registry::toStation, out.stations) &&
         readRecords(dir, registry::modelsTable(), registry::toModel, out.models) &&
         readRecords(dir, registry::carsTable(), registry::toCar, out.cars);
}

}  // namespace tool
