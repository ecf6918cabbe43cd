#pragma once
// The registry a verb names by its LOCATION (a folder, or a PostgreSQL
// URI), and how a failure of the registry is told. What the tool prints of
// a server is what the registry says of it: never its password.

#include <memory>
#include <string>

#include "registry/registry.h"

namespace tool {

// Prints "carbook-tool: REASON" and `after` on a line; a table that is not
// the registry's gets the hint that check tells what is wrong. Returns kFailed.
int registryFailure(const registry::Status& failure, const std::string& after = "");

// The registry at `location`; null when it cannot be reached, with the
// reason and `after` on stderr.
std::unique_ptr<registry::Registry> openRegistry(const std::string& location, const std::string& after = "");
// The same for a registry to be made there: a server's database need not
// hold one yet.
std::unique_ptr<registry::Registry> openNewRegistry(const std::string& location);

}  // namespace tool
