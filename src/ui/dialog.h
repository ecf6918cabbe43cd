#pragma once
// A dialog built on a dialog template: its controls, data exchange, message
// map, modal run, timers and message boxes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/data_exchange.h"
#include "ui/dialog_template.h"
#include "ui/edit.h"
#include "ui/list_box.h"
#include "ui/list_view.h"
#include "ui/message_map.h"
#include "ui/system_menu.h"

namespace ui {

class CDialog {
 public:
  // `menu` only for a template with a menu id.
  explicit CDialog(const DialogTemplate& dialogTemplate, const MenuTemplate* menu = nullptr);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog modally through the installed backend; returns the
  // EndDialog result.
  int DoModal();
  void EndDialog(int result);
  bool ended() const { return ended_; }
  int result() const { return result_; }

  // false: members to controls; true: controls to members, with validation.
  // Returns false when a validation failed.
  bool UpdateData(bool saveAndValidate = true);

  // Caption-less boxes carry the application name.
  int MessageBox(const std::string& text);
  int MessageBox(const std::string& text, const std::string& caption, Buttons buttons = Buttons::kOk);

  Control* GetDlgItem(int id) const;
  // Every control, in tab order (template order, then those made later).
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  // A report-view list view at a pixel rectangle of the client area, with a
  // border, made visible; it joins the end of the tab order.
  ListView* CreateListView(int id, Rect pixels, bool multipleSelection);

  // Ticks every `ms` milliseconds (1 at least), each running the handler
  // of `id` (MessageMap::onTimer), while the dialog is open and not
  // covered. A tick due while a dialog or a box of this program is open
  // over it is skipped, not kept for later: the first tick after the cover
  // closes finds the dialog uncovered, and no tick ever runs inside the
  // handler that opened the cover. Setting an id again starts its period
  // anew; a timer set before the modal run starts with it. The timers end
  // with the run.
  void SetTimer(int id, int ms);
  void KillTimer(int id);
  // A dialog or a message box of this program opened over this one is
  // open still.
  bool IsCovered() const;
  // For backends: the timers set, id -> period in milliseconds.
  const std::map<int, int>& timers() const { return timers_; }
  // For backends: timer `id`'s period passed; its handler runs unless the
  // dialog is covered, not open, or ended.
  void timerDue(int id);

  // nullptr where the platform gives windows no system menu.
  SystemMenu* GetSystemMenu();
  void SetIcon(const IconImage* icon, bool big);
  const IconImage* icon(bool big) const { return big ? bigIcon_ : smallIcon_; }

  const DialogTemplate& dialogTemplate() const { return template_; }
  const MenuTemplate* menu() const { return menu_; }
  Control* focus() const { return focus_; }
  void setFocus(Control* control);  // the program moves the focus

  // For backends: OnInitDialog, then the first tab stop takes the focus
  // when it returned true.
  void initialize();
  // For backends and the headless driver: what the user does.
  void notify(int id, Event event);  // a control's event; runs the handler
  void userCommand(int command);     // a menu item
  void userSysCommand(unsigned command);
  void userEnter();                  // the focused button, else the default button, else OK
  void userEscape();                 // Cancel
  void userClose();                  // the window's close box: Cancel
  void userFocus(Control* control);  // the user moves the focus
  void userHelp();                   // F1: the application's help handler

 protected:
  virtual void DoDataExchange(CDataExchange& dx);
  // Base: UpdateData(false); true.
  virtual bool OnInitDialog();
  // Base: UpdateData(true), then EndDialog(kIdOk) when it passed.
  virtual void OnOK();
  // Base: EndDialog(kIdCancel).
  virtual void OnCancel();
  // Close ends the dialog as Cancel; other commands are the platform's.
  void DefaultSysCommand(unsigned command);
  MessageMap& messageMap() { return messageMap_; }

 private:
  const DialogTemplate& template_;
  const MenuTemplate* menu_;
  std::vector<std::unique_ptr<Control>> controls_;
  MessageMap messageMap_;
  std::optional<SystemMenu> systemMenu_;
  const IconImage* bigIcon_ = nullptr;
  const IconImage* smallIcon_ = nullptr;
  Control* focus_ = nullptr;
  std::map<int, int> timers_;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace ui
