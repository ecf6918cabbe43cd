// Presses a key in a window and prints, in milliseconds, how long the window
// took to show what the key did: from the key to the last drawing of at
// least MIN_AREA pixels at once that the X server reports on the window
// (XDamage), once the window has drawn nothing for QUIET_MS. MIN_AREA keeps
// to a large control's painting, not a button's focus animation. The window
// must have the focus. WINDOW_ID "root" watches the whole screen, so a
// window the key opens (a drop-down, a dialog) counts too. KEYSYM may hold
// modifiers before it: "alt+Down".
//   carbook_paint_probe WINDOW_ID KEYSYM QUIET_MS MIN_AREA

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Waits up to `ms` for an event; true when one is there.
bool waitEvent(Display* d, int ms) {
  if (XPending(d)) return true;
  pollfd fd{ConnectionNumber(d), POLLIN, 0};
  return poll(&fd, 1, ms) > 0 && XPending(d);
}

// Takes every damage report until none has come for `quietMs`; the time
// since `start` of the last one of at least `minArea` pixels, or -1.
double lastDamage(Display* d, int damageEvent, Clock::time_point start, int quietMs, long minArea,
                  int limitMs) {
  double last = -1;
  while (msSince(start) < limitMs && waitEvent(d, quietMs)) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != damageEvent + XDamageNotify) continue;
    const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
    if (static_cast<long>(area.width) * area.height >= minArea) last = msSince(start);
  }
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: carbook_paint_probe WINDOW_ID KEYSYM QUIET_MS MIN_AREA\n");
    return 2;
  }
  const int quietMs = std::atoi(argv[3]);
  const long minArea = std::atol(argv[4]);
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  int damageEvent = 0, damageError = 0, major = 0, minor = 0, opcode = 0;
  if (!XDamageQueryExtension(d, &damageEvent, &damageError) ||
      !XTestQueryExtension(d, &opcode, &damageError, &major, &minor)) {
    std::fprintf(stderr, "paint_probe: the X server lacks DAMAGE or XTEST\n");
    return 1;
  }
  const Window window =
      std::string(argv[1]) == "root" ? DefaultRootWindow(d) : std::strtoul(argv[1], nullptr, 0);
  XDamageCreate(d, window, XDamageReportRawRectangles);
  XSync(d, False);
  // Whatever the window was still drawing goes first.
  lastDamage(d, damageEvent, Clock::now(), quietMs, 0, 5000);

  // "alt+Down": the modifiers held while the last key is pressed.
  std::vector<KeyCode> keys;
  const std::string names = argv[2];
  std::size_t from = 0;
  for (std::size_t plus; (plus = names.find('+', from)) != std::string::npos; from = plus + 1) {
    const std::string name = names.substr(from, plus - from);
    keys.push_back(XKeysymToKeycode(d, XStringToKeysym(name == "alt"    ? "Alt_L"
                                                       : name == "ctrl" ? "Control_L"
                                                                        : "Shift_L")));
  }
  keys.push_back(XKeysymToKeycode(d, XStringToKeysym(names.substr(from).c_str())));
  const Clock::time_point start = Clock::now();
  for (KeyCode key : keys) XTestFakeKeyEvent(d, key, True, 0);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) XTestFakeKeyEvent(d, *key, False, 0);
  XFlush(d);
  const double painted = lastDamage(d, damageEvent, start, quietMs, minArea, 10000);
  if (painted < 0) {
    std::fprintf(stderr, "paint_probe: the window drew nothing that large after the key\n");
    return 1;
  }
  std::printf("%.1f\n", painted);
  XCloseDisplay(d);
  return 0;
}
