#include "ui/wx/wx_backend.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/process.h>
#include <wx/stream.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "ui/dialog.h"
#include "ui/wx/dialog_window.h"
#include "ui/wx/native_system_menu.h"
#include "ui/wx/wx_text.h"

#ifdef __WXMSW__
#include <windows.h>
// shellapi.h needs the types windows.h declares.
#include <shellapi.h>
#endif

namespace ui::wx {

namespace {

// Lifts the busy cursor of the work that opened a dialog or a box while the
// user answers it, and puts it back after.
class NotBusy {
 public:
  NotBusy() {
    while (wxIsBusy()) {
      wxEndBusyCursor();
      ++lifted_;
    }
  }
  ~NotBusy() {
    for (int i = 0; i < lifted_; ++i) wxBeginBusyCursor();
  }
  NotBusy(const NotBusy&) = delete;
  NotBusy& operator=(const NotBusy&) = delete;

 private:
  int lifted_ = 0;
};

}  // namespace

int WxBackend::runModal(CDialog& dialog) {
  NotBusy notBusy;
  syncAll();
  wxWindow* parent = open_.empty() ? nullptr : open_.back()->window();
  DialogWindow window(*this, dialog, parent);
  open_.push_back(&window);
  dialog.initialize();
  syncAll();
  window.run();
  open_.pop_back();
  return dialog.result();
}

int WxBackend::messageBox(CDialog& owner, const std::string& text, const std::string& caption,
                          Buttons buttons) {
  NotBusy notBusy;
  syncAll();
  DialogWindow* window = windowOf(owner);
  long style = (buttons == Buttons::kOk ? wxOK : wxYES_NO) | wxICON_NONE;
  wxMessageDialog box(window ? window->window() : nullptr, toWx(text), toWx(caption), style);
  int answer = box.ShowModal();
  if (buttons == Buttons::kOk) return kIdOk;
  // Closing a Yes/No box any other way is No, the answer that changes
  // nothing.
  return answer == wxID_YES ? kIdYes : kIdNo;
}

#ifndef __WXMSW__
namespace {

// What a program prints, run from an argument vector (no shell); empty when
// it cannot be started or prints nothing.
std::string outputOf(const char* const* argv) {
  wxProcess process;
  process.Redirect();
  wxLogNull quiet;
  if (wxExecute(argv, wxEXEC_SYNC | wxEXEC_NOEVENTS, &process) != 0) return {};
  std::string out;
  if (wxInputStream* in = process.GetInputStream()) {
    char buffer[256];
    while (in->CanRead()) {
      in->Read(buffer, sizeof buffer);
      out.append(buffer, in->LastRead());
      if (in->LastRead() == 0) break;
    }
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  return out;
}

// The desktop has an application for the file's type: the question the
// opener asks before it starts one.
bool hasViewer(const std::string& path) {
  const char* typeArgv[] = {"xdg-mime", "query", "filetype", path.c_str(), nullptr};
  std::string type = outputOf(typeArgv);
  type = type.substr(0, type.find(';'));
  if (type.empty()) return false;
  const char* defaultArgv[] = {"xdg-mime", "query", "default", type.c_str(), nullptr};
  return !outputOf(defaultArgv).empty();
}

}  // namespace
#endif

OpenResult WxBackend::openDocument(const std::string& path) {
  const wxString name = toWx(path);
  if (!wxFileName::FileExists(name)) return OpenResult::kNoFile;
#ifdef __WXMSW__
  // The file alone, no parameters: the shell starts its associated viewer
  // with it, and no command line is made of its name. The open window owns
  // whatever the shell shows.
  HWND owner = open_.empty() ? nullptr : static_cast<HWND>(open_.back()->window()->GetHWND());
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, nullptr, name.wc_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result == SE_ERR_NOASSOC || result == SE_ERR_ASSOCINCOMPLETE) return OpenResult::kNoViewer;
  return result > 32 ? OpenResult::kOpened : OpenResult::kNoFile;
#else
  std::string utf8 = name.utf8_string();
  if (!hasViewer(utf8)) return OpenResult::kNoViewer;
  // The path is one argument of the opener, never a shell's words.
  const char* argv[] = {"xdg-open", utf8.c_str(), nullptr};
  wxLogNull quiet;
  wxExecute(argv, wxEXEC_ASYNC);
  return OpenResult::kOpened;
#endif
}

// GTK gives a program no system menu: the window manager owns the title
// bar's menu, so the About item is on the program's own menu only. Windows
// gives every window one.
bool WxBackend::hasSystemMenu() const {
  return platformHasSystemMenu();
}

void WxBackend::controlAdded(CDialog& dialog, Control& control) {
  if (DialogWindow* window = windowOf(dialog)) window->addControl(control);
}

void WxBackend::focusChanged(CDialog& dialog, Control& control) {
  if (DialogWindow* window = windowOf(dialog)) window->focus(control);
}

void WxBackend::dialogEnded(CDialog& dialog) {
  if (DialogWindow* window = windowOf(dialog)) window->ended();
}

// A timer set before the dialog's run has no window yet: the window starts
// it when it shows.
void WxBackend::timerSet(CDialog& dialog, int id) {
  if (DialogWindow* window = windowOf(dialog)) window->startTimer(id);
}

void WxBackend::timerKilled(CDialog& dialog, int id) {
  if (DialogWindow* window = windowOf(dialog)) window->stopTimer(id);
}

void WxBackend::syncAll() {
  for (DialogWindow* window : open_) window->sync();
}

DialogWindow* WxBackend::windowOf(const CDialog& dialog) const {
  for (DialogWindow* window : open_)
    if (&window->dialog() == &dialog) return window;
  return nullptr;
}

}  // namespace ui::wx
