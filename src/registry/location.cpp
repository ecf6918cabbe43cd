#include "registry/location.h"

#include "registry/folder_registry.h"

namespace registry {

namespace {

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

bool namesServer(const std::string& location) {
  return startsWith(location, "postgresql://") || startsWith(location, "postgres://");
}

Result<std::unique_ptr<Registry>> open(const std::string& location) {
  if (namesServer(location)) return Status::failure("this build of Carbook cannot reach a database server");
  return std::unique_ptr<Registry>(std::make_unique<FolderRegistry>(location));
}

}  // namespace registry
