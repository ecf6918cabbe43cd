#include "ui/wx/display.h"

#include <cstdlib>

#ifdef __linux__
#include <X11/Xlib.h>
#endif

namespace ui::wx {

// Asked of the X server directly: the toolkit's own start cannot be
// undone, and without a display it ends the process by a trap.
bool displayAvailable() {
#ifdef __linux__
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0') return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
#endif
  return true;
}

}  // namespace ui::wx
