#pragma once
// carbook-tool demo LOCATION: a sample registry, the same bytes every time:
// for a folder DIR in a new DIR/datas, for a server in its empty registry.

#include "args.h"

namespace tool {

int runDemo(const Args& args);

}  // namespace tool
