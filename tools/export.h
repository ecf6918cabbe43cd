#pragma once
// carbook-tool export LOCATION [--format csv|json] [--bom] [-o FILE]: the
// whole registry as one table, one line per car in file order.

#include "args.h"

namespace tool {

int runExport(const Args& args);

}  // namespace tool
