/*
 * Two checks that explain on stderr why a folder will not do. True means a message was printed,
 * false that nothing was.
 */
#include "registry_folder.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "registry/schema.h"

namespace tool {

namespace fs = std::filesystem;

bool noSuchFolder(const std::string& dir, const std::string& after) {
  std::error_code ec;
  // With the error code, a path that cannot be examined counts as no folder instead of throwing.
  if (fs::is_directory(fs::u8path(dir), ec)) return false;
  std::cerr << "carbook-tool: " << dir << ": no such folder" << after << "\n";
  return true;
}

bool namesTheFolderAboveDatas(const std::string& dir) {
  std::error_code ec;
  // One existing table is enough to end the search, even beside a folder datas.
  for (const registry::TableSchema* schema : {&registry::districtsTable(), &registry::stationsTable(),
                                              &registry::modelsTable(), &registry::carsTable()})
    if (fs::exists(schema->pathIn(dir), ec)) return false;
  const fs::path datas = fs::path(dir) / "datas";
  if (!fs::is_directory(datas, ec)) return false;
  std::cerr << "carbook-tool: " << dir << " holds no tables, but " << datas.string()
            << " is a folder: name that one\n";
  return true;
}

}  // namespace tool
