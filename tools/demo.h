#pragma once
// carbook-tool demo DIR: a sample registry in a new DIR/datas, the same
// bytes every time.

#include "args.h"

namespace tool {

int runDemo(const Args& args);

}  // namespace tool
