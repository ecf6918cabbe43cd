#include "registry_folder.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "registry/schema.h"

namespace tool {

namespace fs = std::filesystem;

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
  registry::FolderFault fault;
  if (registry::readFolder(dir, out, fault)) return true;
  std::cerr << "carbook-tool: " << fault.path << ": "
            << (fault.kind == registry::FolderFault::Kind::kNotThisTable
                    ? "not a table of the registry (carbook-tool check tells what is wrong)"
                    : fault.reason)
            << "\n";
  return false;
}

}  // namespace tool
