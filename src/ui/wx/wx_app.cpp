#include "ui/wx/wx_app.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cstdio>
#include <utility>

#include "ui/wx/display.h"
#include "ui/wx/native.h"
#include "ui/wx/wx_backend.h"

namespace ui::wx {
namespace {

class App : public wxApp {
 public:
  explicit App(std::function<void()> initInstance) : initInstance_(std::move(initInstance)) {}

  // The program takes no command line, so the base's parsing (which would
  // refuse unknown words) is skipped. The toolkit's own texts (a message
  // box's Yes and No) follow the user's language; the program's texts are
  // its own and stay as they are.
  bool OnInit() override {
    // A language the system cannot set leaves English, without a word.
    wxLogNull quiet;
    locale_.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    return true;
  }

  // The main window's modal run is the program's whole life; no main loop
  // follows it. (OnInit returning false would exit with status 255.)
  int OnRun() override {
    tightenControls();
    WxBackend backend;
    setBackend(&backend);
    initInstance_();
    setBackend(nullptr);
    return 0;
  }

 private:
  std::function<void()> initInstance_;
  wxLocale locale_;
};

}  // namespace

int runApplication(int argc, char** argv, std::function<void()> initInstance) {
  if (!displayAvailable()) {
    std::fputs("carbook: cannot open the display (is DISPLAY set?)\n", stderr);
    return 1;
  }
#ifdef __WXGTK__
  // The program draws nothing with OpenGL, yet GTK opens the system's GL
  // driver at start only to choose a visual for it; a software driver
  // (Mesa's llvmpipe, as under Xvfb) holds some 50 MB of resident memory.
  // A GDK_GL the user set is kept.
  if (!wxGetEnv("GDK_GL", nullptr)) wxSetEnv("GDK_GL", "disable");
#endif
  wxApp::SetInstance(new App(std::move(initInstance)));
  return wxEntry(argc, argv);
}

}  // namespace ui::wx
