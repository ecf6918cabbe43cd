#pragma once
// A store header that reaches up to the dialog framework.
#include <string>

#include "store/row.h"
#include "ui/dialog.h"
