#pragma once

namespace ui {
class CDialog;
}

// Tells the user that a change could not be stored (the store returned
// false), with the reason on a second line: the screen is then reloaded
// from the files by the caller.
void reportWriteFailure(ui::CDialog& dialog);
