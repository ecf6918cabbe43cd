#pragma once
// carbook-tool copy SRC DST: the whole registry at SRC into the registry at
// DST, which holds no record, every record with its id and in its order,
// and the counters: a folder's tables come out byte for byte as they were.

#include "args.h"

namespace tool {

int runCopy(const Args& args);

}  // namespace tool
