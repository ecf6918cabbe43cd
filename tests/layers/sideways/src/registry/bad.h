#pragma once
// A registry header that reaches sideways into the dialog framework.
#include "registry/schema.h"
#include "store/table.h"
#include <ui/types.h>
