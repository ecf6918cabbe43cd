// Prints the X clipboard's text, as UTF-8, so a test can read what the
// user copied from a window. Exit status 1 when nobody owns the clipboard
// or the owner gives no text within a few seconds.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "clipboard: no display\n");
    return 1;
  }
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom property = XInternAtom(display, "E2E_CLIPBOARD", False);
  int status = 1;
  if (XGetSelectionOwner(display, clipboard) != None) {
    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
    XFlush(display);
    for (int wait = 0; wait < 50; ++wait) {
      XEvent event;
      if (!XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
        usleep(100 * 1000);
        continue;
      }
      if (event.xselection.property == None) break;
      Atom type = None;
      int format = 0;
      unsigned long count = 0;
      unsigned long left = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                             &count, &left, &data) == Success &&
          data != nullptr) {
        if (format == 8) {
          std::fwrite(data, 1, count, stdout);
          status = 0;
        }
        XFree(data);
      }
      break;
    }
  }
  if (status != 0) std::fprintf(stderr, "clipboard: no text\n");
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return status;
}
