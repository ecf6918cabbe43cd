#pragma once

#include "registry/status.h"

namespace ui {
class CDialog;
}

// Tells the user that a change could not be stored, with the failure's
// reason on a second line: the screen is then reloaded from the files by
// the caller.
void reportWriteFailure(ui::CDialog& dialog, const registry::Status& failure);
