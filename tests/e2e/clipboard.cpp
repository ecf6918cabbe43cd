// The X clipboard for the tests, as UTF-8 text.
//   e2e-clipboard           prints the clipboard's text, so a test can read
//                           what the user copied from a window; exit status
//                           1 when nobody owns the clipboard or the owner
//                           gives no text within a few seconds
//   e2e-clipboard --own T   puts T on the clipboard, as another program
//                           does, and hands it to whoever pastes until it is
//                           killed or another program takes the clipboard;
//                           prints "owned" once it holds it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int print(Display* display, Window window) {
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
  return status;
}

// Answers TARGETS with the one text type it has, and UTF8_STRING with the
// text; refuses anything else.
int own(Display* display, Window window, const std::string& text) {
  Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom targets = XInternAtom(display, "TARGETS", False);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  if (XGetSelectionOwner(display, clipboard) != window) {
    std::fprintf(stderr, "clipboard: could not take the clipboard\n");
    return 1;
  }
  std::printf("owned\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionClear) return 0;
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XEvent reply;
    std::memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = request.property != None ? request.property : request.target;
    if (request.target == targets) {
      Atom offered[] = {targets, utf8};
      XChangeProperty(display, request.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), 2);
    } else if (request.target == utf8) {
      XChangeProperty(display, request.requestor, reply.xselection.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    } else {
      reply.xselection.property = None;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool owning = argc == 3 && std::strcmp(argv[1], "--own") == 0;
  if (argc != 1 && !owning) {
    std::fprintf(stderr, "usage: e2e-clipboard [--own TEXT]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "clipboard: no display\n");
    return 1;
  }
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  int status = owning ? own(display, window, argv[2]) : print(display, window);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return status;
}
