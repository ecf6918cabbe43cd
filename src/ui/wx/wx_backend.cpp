#include "ui/wx/wx_backend.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "ui/dialog.h"
#include "ui/wx/dialog_window.h"
#include "ui/wx/wx_text.h"

#ifdef __WXMSW__
#include <shellapi.h>
#include <windows.h>
#endif

namespace ui::wx {

int WxBackend::runModal(CDialog& dialog) {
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
  syncAll();
  DialogWindow* window = windowOf(owner);
  long style = (buttons == Buttons::Ok ? wxOK : wxYES_NO) | wxICON_NONE;
  wxMessageDialog box(window ? window->window() : nullptr, toWx(text), toWx(caption), style);
  int answer = box.ShowModal();
  if (buttons == Buttons::Ok) return kIdOk;
  // Closing a Yes/No box any other way is No, the answer that changes
  // nothing.
  return answer == wxID_YES ? kIdYes : kIdNo;
}

void WxBackend::openDocument(const std::string& path) {
  std::string utf8 = toWx(path).utf8_string();
#ifdef __WXMSW__
  ShellExecuteW(nullptr, nullptr, toWx(path).wc_str(), nullptr, nullptr, SW_SHOWNORMAL);
#else
  // The path is one argument of the opener, never a shell's words.
  const char* argv[] = {"xdg-open", utf8.c_str(), nullptr};
  // Nothing is reported: a missing file or opener is the desktop's to show.
  wxLogNull quiet;
  wxExecute(argv, wxEXEC_ASYNC);
#endif
}

// GTK gives a program no system menu: the window manager owns the title
// bar's menu, so the About item is on the program's own menu only.
bool WxBackend::hasSystemMenu() const {
  return false;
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

void WxBackend::syncAll() {
  for (DialogWindow* window : open_) window->sync();
}

DialogWindow* WxBackend::windowOf(const CDialog& dialog) const {
  for (DialogWindow* window : open_)
    if (&window->dialog() == &dialog) return window;
  return nullptr;
}

}  // namespace ui::wx
