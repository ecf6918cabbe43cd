#pragma once
// carbook-tool check LOCATION: reads the registry and prints one line for
// each fault it finds. It only reads: in a folder no table, lock file or
// temporary file is created, changed or removed.

#include <string>

#include "args.h"
#include "check_records.h"
#include "registry/registry.h"

namespace tool {

// 0 when the registry is clean, 1 when anything was found, 2 for a usage error.
int runCheck(const Args& args);

// What check finds in the registry of a folder: in its four files, and in
// their records. Each line names the table's file.
Report checkFolder(const std::string& dir);
// What check finds in the records of a registry read whole, which has no
// files to look at (a server's). Each line names the table.
Report checkContents(const registry::Contents& contents);

}  // namespace tool
