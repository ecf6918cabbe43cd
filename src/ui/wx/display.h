#pragma once
// Whether the program can show windows at all, asked before the toolkit
// starts. No toolkit header: the X headers' macros stay out of it.

namespace ui::wx {

// False when there is no display to open (no DISPLAY, or a server that
// does not answer).
bool displayAvailable();

}  // namespace ui::wx
