#pragma once
// carbook-tool import LOCATION FILE: adds the cars of a csv file to the
// registry at LOCATION, all of them or none.

#include "args.h"

namespace tool {

int runImport(const Args& args);

}  // namespace tool
