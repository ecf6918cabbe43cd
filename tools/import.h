#pragma once
// carbook-tool import DIR FILE: adds the cars of a csv file to the registry
// in DIR, all of them or none.

#include "args.h"

namespace tool {

int runImport(const Args& args);

}  // namespace tool
