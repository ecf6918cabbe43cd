// create, create-registry: the verbs that make new tables.

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "registry/schema.h"
#include "store/layout.h"
#include "verbs.h"

namespace tool {

namespace fs = std::filesystem;

namespace layout = store::layout;

int runCreate(const Args& args) {
  const std::string& file = args.operands[1];
  std::vector<store::FieldDef> fields;
  std::set<std::string> names;
  bool haveKey = false;
  for (std::size_t i = 2; i < args.operands.size(); ++i) {
    // Parsed from the right, so a name may itself hold a colon.
    std::string fieldText = args.operands[i];
    bool key = false;
    if (fieldText.size() >= 4 && fieldText.compare(fieldText.size() - 4, 4, ":key") == 0) {
      key = true;
      fieldText.resize(fieldText.size() - 4);
    }
    const auto colon = fieldText.rfind(':');
    const std::string widthText = colon == std::string::npos ? "" : fieldText.substr(colon + 1);
    long width;
    if (!parseDecimal(widthText, layout::kMaxWidth, width) || width < 1) {
      return usageError("expected NAME:WIDTH[:key] with a width from 1 to 65535, not \"" + args.operands[i] +
                        "\"");
    }
    std::string name;
    if (!toCp1251(fieldText.substr(0, colon), "the field name", name)) return kUsage;
    if (name.size() > layout::kMaxNameLength)
      return usageError("a field name is at most 255 bytes: \"" + fieldText.substr(0, colon) + "\"");
    if (!names.insert(name).second) return usageError("field " + fieldText.substr(0, colon) + " given twice");
    if (key && haveKey) return usageError("only one field can be the key");
    haveKey = haveKey || key;
    fields.emplace_back(name, static_cast<int32_t>(width), key);
  }
  store::Table table(file);
  const store::Status created = table.create(fields);
  if (!created) return failure(file, "cannot be created: " + created.reason());
  return kOk;
}

int runCreateRegistry(const Args& args) {
  const std::string& dir = args.operands[1];
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return failure(dir, "no such folder");
  const registry::TableSchema* schemas[] = {&registry::districtsTable(), &registry::modelsTable(),
                                            &registry::stationsTable(), &registry::carsTable()};
  // New tables only: creating over an existing table would empty it.
  for (const auto* s : schemas) {
    const std::string path = s->pathIn(dir);
    if (fs::exists(path, ec)) return failure(path, "already exists; create-registry makes new tables only");
  }
  for (const auto* s : schemas) {
    const std::string path = s->pathIn(dir);
    store::Table table(path);
    const store::Status created = table.create(s->fields);
    if (!created) return failure(path, "cannot be created: " + created.reason());
  }
  return kOk;
}

}  // namespace tool
