#pragma once
// The registry reports as the store does: a Status, done or failed with its
// reason, or a Result holding the value or the failure. The reasons of the
// registry's failures name the table they concern ("datas/cars.bas: in use
// by another program"), for the window's box.

#include "store/status.h"

namespace registry {

using store::Code;
using store::Result;
using store::Status;

}  // namespace registry
