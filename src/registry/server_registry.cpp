/*
 * Opens a PostgreSQL server as a Registry and answers the calls that concern single tables without
 * asking it, since create() makes the whole schema at once.
 */
#include "registry/server_registry.h"

#include <utility>

#include "registry/server_schema.h"

namespace registry {

Result<std::unique_ptr<Registry>> openServer(const std::string& uri, ServerUse use) {
  // kAnything lets a database without a registry through, so that create() can then be called on
  // the connection.
  Result<std::unique_ptr<server::Connection>> connection = server::Connection::open(
      uri, use == ServerUse::kRegistry ? server::Expect::kRegistry : server::Expect::kAnything);
  if (!connection) return connection.status();
  return std::unique_ptr<Registry>(std::make_unique<ServerRegistry>(std::move(*connection)));
}

ServerRegistry::ServerRegistry(std::unique_ptr<server::Connection> connection)
    : connection_(std::move(connection)) {}

Result<bool> ServerRegistry::exists(const TableSchema&) {
  return true;
}

std::vector<std::string> ServerRegistry::damagedTables() {
  return {};
}

Status ServerRegistry::ensureTable(const TableSchema&) {
  return Status();
}

Status ServerRegistry::create() {
  return server::createSchema(*connection_);
}

}  // namespace registry
