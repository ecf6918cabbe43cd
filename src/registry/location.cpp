/*
 * Turns a location string into a registry backend. A PostgreSQL URI goes to openServer, or fails
 * in a build without CARBOOK_SERVER; other text becomes a FolderRegistry. The two public openers
 * differ only in the ServerUse they pass to openAt, which the folder branch ignores.
 */
#include "registry/location.h"

#include "registry/folder_registry.h"
#ifdef CARBOOK_SERVER
#include "registry/server_registry.h"
#endif

namespace registry {

namespace {

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

#ifdef CARBOOK_SERVER
Result<std::unique_ptr<Registry>> openAt(const std::string& location, ServerUse use) {
  if (namesServer(location)) return openServer(location, use);
  return std::unique_ptr<Registry>(std::make_unique<FolderRegistry>(location));
}
#else
enum class ServerUse { kRegistry, kCreate };
Result<std::unique_ptr<Registry>> openAt(const std::string& location, ServerUse) {
  if (namesServer(location)) return Status::failure("this build of Carbook cannot reach a database server");
  return std::unique_ptr<Registry>(std::make_unique<FolderRegistry>(location));
}
#endif

}  // namespace

bool namesServer(const std::string& location) {
  return startsWith(location, "postgresql://") || startsWith(location, "postgres://");
}

Result<std::unique_ptr<Registry>> open(const std::string& location) {
  return openAt(location, ServerUse::kRegistry);
}

Result<std::unique_ptr<Registry>> openForCreate(const std::string& location) {
  return openAt(location, ServerUse::kCreate);
}

}  // namespace registry
