// create, create-registry: the verbs that make new tables.

#include <set>
#include <string>
#include <vector>

#include "open_registry.h"
#include "registry/location.h"
#include "registry_folder.h"
#include "store/layout.h"
#include "verbs.h"

namespace tool {

namespace layout = store::layout;

// Parses all the field operands before it touches the table, so a usage error in the last one
// leaves nothing half made.
int runCreate(const Args& args) {
  const std::string& file = args.operands[1];
  std::vector<store::FieldDef> fields;
  std::set<std::string> names;
  bool haveKey = false;
  for (std::size_t i = 2; i < args.operands.size(); ++i) {
    // Parsed from the right, so a name may itself hold a colon.
    std::string fieldText = args.operands[i];
    bool key = false;
    // "id:2:key" is cut to "id:2" and marked as key; "a:b:3" becomes the field "a:b" of width 3.
    // The size test keeps the subtraction from wrapping below zero.
    if (fieldText.size() >= 4 && fieldText.compare(fieldText.size() - 4, 4, ":key") == 0) {
      key = true;
      fieldText.resize(fieldText.size() - 4);
    }
    const auto colon = fieldText.rfind(':');
    const std::string widthText = colon == std::string::npos ? "" : fieldText.substr(colon + 1);
    long width;
    // The order matters: `width` has no value of its own until parseDecimal has succeeded.
    if (!parseDecimal(widthText, layout::kMaxWidth, width) || width < 1) {
      return usageError("expected NAME:WIDTH[:key] with a width from 1 to 65535, not \"" + args.operands[i] +
                        "\"");
    }
    std::string name;
    if (!toCp1251(fieldText.substr(0, colon), "the field name", name)) return kUsage;
    // Measured after the conversion: 200 Cyrillic letters are 400 bytes in UTF-8 but 200 here, and
    // fit.
    if (name.size() > layout::kMaxNameLength)
      return usageError("a field name is at most 255 bytes: \"" + fieldText.substr(0, colon) + "\"");
    // Compares the converted names byte for byte, so names that differ in case are two fields.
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
  const std::string& location = args.operands[1];
  // The folder test is for folders only; a server's location goes straight to openNewRegistry.
  if (!registry::namesServer(location) && noSuchFolder(location)) return kFailed;
  const std::unique_ptr<registry::Registry> registry = openNewRegistry(location);
  if (!registry) return kFailed;
  // New tables only: creating over an existing table would empty it.
  const registry::Status created = registry->create();
  if (created) return kOk;
  // The hint is added only when tables already exist, since other failures have nothing to do with
  // it.
  return registryFailure(created, created.code() == registry::Code::kAlreadyThere
                                      ? "; create-registry makes new tables only"
                                      : "");
}

}  // namespace tool
