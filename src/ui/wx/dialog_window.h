#pragma once
// The native window of one dialog's modal run: a wxDialog, or a wxFrame
// for a template with a menu (a wxDialog cannot hold a menu bar), with the
// dialog's controls laid out from its template.

#include <wx/font.h>
#include <wx/gdicmn.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/dialog.h"
#include "ui/wx/grid.h"

class wxEventLoopBase;
class wxKeyEvent;
class wxPanel;
class wxTopLevelWindow;
class wxWindow;

namespace ui::wx {

class View;
class WxBackend;

class DialogWindow {
 public:
  DialogWindow(WxBackend& backend, CDialog& dialog, wxWindow* parent);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  CDialog& dialog() const { return dialog_; }
  wxTopLevelWindow* window() const { return top_; }

  // Shows the window and runs until the dialog ends.
  void run();
  // EndDialog was called: the run ends once the running handler returns.
  void ended();
  // Mirrors every control that changed.
  void sync();
  void addControl(Control& control);
  void focus(Control& control);
  // The dialog's timer `id` runs from now, at its period; set again, its
  // period starts anew.
  void startTimer(int id);
  void stopTimer(int id);

  // Whether user input reaches the dialog: not while the program's own
  // changes are being mirrored, nor once the dialog ended.
  bool takesInput() const { return !applying_ && !dialog_.ended(); }
  // Hands what the user did to the dialog, then brings every open window
  // up to date.
  void user(const std::function<void()>& action);

 private:
  class Ticker;

  void build(wxWindow* parent);
  // The panel with a view of each control, sized to the template at font_.
  void buildPanel();
  double screenShare() const;
  void fitScreen();
  void layout();
  void placeAll();
  void nameFromLabels();
  void onCharHook(wxKeyEvent& e);
  // The dialog's own keys; false when the key is not one of them.
  bool dialogKey(int key, bool modifiers);
  void takeFocusFromScreen();
  // A period of timer `id` passed.
  void tick(int id);
  void syncIcons();
  View* viewOf(const wxWindow* window) const;

  WxBackend& backend_;
  CDialog& dialog_;
  wxTopLevelWindow* top_ = nullptr;
  wxPanel* panel_ = nullptr;
  bool isFrame_ = false;
  wxFont font_;
  std::unique_ptr<Grid> grid_;
  wxSize templateClient_;
  std::vector<std::unique_ptr<View>> views_;
  wxEventLoopBase* loop_ = nullptr;
  bool applying_ = false;
  const IconImage* shownIcons_[2] = {nullptr, nullptr};
  std::function<bool(int, bool)> unfocusedKeys_;
  std::map<int, std::unique_ptr<Ticker>> tickers_;  // by timer id
};

}  // namespace ui::wx
