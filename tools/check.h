#pragma once
// carbook-tool check DIR: reads the registry's four tables in DIR and prints
// one line for each fault it finds. It only reads: no table, lock file or
// temporary file is created, changed or removed.

#include "args.h"

namespace tool {

// 0 when the folder is clean, 1 when anything was found, 2 for a usage error.
int runCheck(const Args& args);

}  // namespace tool
