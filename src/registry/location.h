#pragma once
// Where a registry is, as the program (--registry, CARBOOK_REGISTRY) and the
// companion's registry verbs name it: a libpq connection URI
// ("postgresql://..." or "postgres://...") names a database server, anything
// else the folder that holds the four tables.

#include <memory>
#include <string>

#include "registry/registry.h"

namespace registry {

// The registry named when neither the command line nor the environment
// names one: the folder `datas` of the working directory.
inline constexpr char kDefaultLocation[] = "datas";

bool namesServer(const std::string& location);

// The registry at `location`. A folder is opened without a look at it (its
// tables are read when an operation asks); a server is connected to now,
// and refused with the reason when it cannot be reached or holds no
// registry of this program's schema.
Result<std::unique_ptr<Registry>> open(const std::string& location);

// The place where create() is to make a new registry: as open, but a
// server's database need hold no registry yet (its encoding is checked all
// the same, and create() refuses one that holds a registry).
Result<std::unique_ptr<Registry>> openForCreate(const std::string& location);

}  // namespace registry
