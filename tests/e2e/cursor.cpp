// Prints a line each time the pointer's cursor on the screen changes (its
// name, or "-" for a cursor without one), for SECONDS seconds, so a test
// can see a busy cursor come and go. The first line is the cursor shown at
// the start.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

void print(Display* display, Atom name) {
  char* text = name != None ? XGetAtomName(display, name) : nullptr;
  std::printf("%s\n", text != nullptr ? text : "-");
  std::fflush(stdout);
  if (text != nullptr) XFree(text);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  Display* display = XOpenDisplay(nullptr);
  int event_base = 0;
  int error_base = 0;
  if (display == nullptr || !XFixesQueryExtension(display, &event_base, &error_base)) {
    std::fprintf(stderr, "cursor: no display with XFixes\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XFixesSelectCursorInput(display, root, XFixesDisplayCursorNotifyMask);
  if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
    print(display, image->atom);
    XFree(image);
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == event_base + XFixesCursorNotify)
        print(display, reinterpret_cast<XFixesCursorNotifyEvent*>(&event)->cursor_name);
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 20);
  }
  XCloseDisplay(display);
  return 0;
}
