/*
 * Carries a dialog from its template to its result. The constructor builds the controls, DoModal
 * hands the run to the backend, and the backend calls back through initialize(), the user...()
 * methods and timerDue(). User input goes through the message map first; OnOK, OnCancel and
 * DefaultSysCommand act when dispatch there returns false. EndDialog stores the result, marks the
 * dialog as ended and tells the backend, and the modal run's return value becomes DoModal's.
 */
#include "ui/dialog.h"

#include <algorithm>

#include "ui/backend.h"
#include "ui/open_windows.h"

namespace ui {
namespace {

std::unique_ptr<Control> makeControl(CDialog& owner, const ControlTemplate& t) {
  switch (t.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
      return std::make_unique<Button>(owner, t.kind, t.id, t.text, t.rect, t.style);
    case ControlKind::kEdit:
      return std::make_unique<Edit>(owner, t.kind, t.id, t.text, t.rect, t.style);
    case ControlKind::kComboBox:
      return std::make_unique<ComboBox>(owner, t.kind, t.id, t.text, t.rect, t.style);
    case ControlKind::kListBox:
      return std::make_unique<ListBox>(owner, t.kind, t.id, t.text, t.rect, t.style);
    case ControlKind::kListView:
      return std::make_unique<ListView>(owner, t.id, t.rect, false);
    case ControlKind::kStatic:
    case ControlKind::kGroupBox:
    case ControlKind::kIcon:
      break;
  }
  return std::make_unique<Control>(owner, t.kind, t.id, t.text, t.rect, t.style);
}

bool isButton(const Control& c) {
  return c.kind() == ControlKind::kPushButton || c.kind() == ControlKind::kDefPushButton;
}

}  // namespace

CDialog::CDialog(const DialogTemplate& dialogTemplate, const MenuTemplate* menu)
    : template_(dialogTemplate), menu_(menu) {
  for (const auto& t : template_.controls) controls_.push_back(makeControl(*this, t));
}

CDialog::~CDialog() {
  // Covers a dialog destroyed while still registered as open, such as one opened without DoModal.
  open_windows::close(*this);
}

int CDialog::DoModal() {
  // Both are reset so that the same object can be run again after it has ended.
  ended_ = false;
  result_ = 0;
  open_windows::open(*this);
  const int result = backend().runModal(*this);
  open_windows::close(*this);
  timers_.clear();
  return result;
}

// An ended dialog covers nothing, though its window may show until the
// handler that ended it returns.
void CDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
  open_windows::close(*this);
  backend().dialogEnded(*this);
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.failed;
}

int CDialog::MessageBox(const std::string& text) {
  return MessageBox(text, appName());
}

int CDialog::MessageBox(const std::string& text, const std::string& caption, Buttons buttons) {
  // Lives until the box is answered, so the dialog counts as covered and timerDue() skips its
  // ticks meanwhile.
  const open_windows::Box box;
  return backend().messageBox(*this, text, caption, buttons);
}

void CDialog::SetTimer(int id, int ms) {
  // With a period of 0 the next tick would fall due at the time of the last one, and a backend
  // that steps from tick to tick, as the headless one does, would not get past it.
  timers_[id] = std::max(ms, 1);
  backend().timerSet(*this, id);
}

void CDialog::KillTimer(int id) {
  if (timers_.erase(id) != 0) backend().timerKilled(*this, id);
}

bool CDialog::IsCovered() const {
  return open_windows::isCovered(*this);
}

void CDialog::timerDue(int id) {
  // The state is checked again at the tick itself, since a handler may have killed the timer or
  // ended the dialog after the tick was scheduled.
  if (ended_ || timers_.count(id) == 0 || !open_windows::isOpen(*this) || IsCovered()) return;
  messageMap_.dispatchTimer(id);
}

Control* CDialog::GetDlgItem(int id) const {
  for (const auto& c : controls_)
    if (c->id() == id) return c.get();
  return nullptr;
}

ListView* CDialog::CreateListView(int id, Rect pixels, bool multipleSelection) {
  auto view = std::make_unique<ListView>(*this, id, pixels, multipleSelection);
  ListView* made = view.get();
  controls_.push_back(std::move(view));
  backend().controlAdded(*this, *made);
  return made;
}

SystemMenu* CDialog::GetSystemMenu() {
  if (!backend().hasSystemMenu()) return nullptr;
  if (!systemMenu_) systemMenu_.emplace();
  return &*systemMenu_;
}

void CDialog::SetIcon(const IconImage* icon, bool big) {
  (big ? bigIcon_ : smallIcon_) = icon;
}

void CDialog::setFocus(Control* control) {
  focus_ = control;
  if (control != nullptr) backend().focusChanged(*this, *control);
}

void CDialog::initialize() {
  // When OnInitDialog returns false, the focus stays as it left it.
  if (!OnInitDialog() || ended_) return;
  for (const auto& c : controls_) {
    if (c->isTabStop() && c->kind() != ControlKind::kListView) {
      setFocus(c.get());
      return;
    }
  }
}

void CDialog::notify(int id, Event event) {
  // A click for which dispatch returns true stops here, so a handler mapped to kIdOk takes the
  // place of OnOK and its validation.
  if (messageMap_.dispatch(id, event) || event != Event::kClick) return;
  if (id == kIdOk)
    OnOK();
  else if (id == kIdCancel)
    OnCancel();
}

void CDialog::userCommand(int command) {
  messageMap_.dispatchCommand(command);
}

void CDialog::userSysCommand(unsigned command) {
  if (!messageMap_.dispatchSysCommand(command)) DefaultSysCommand(command);
}

void CDialog::userEnter() {
  // makeControl builds both button kinds as Button, so the cast holds. A focused button takes
  // Enter even when disabled: userClick() then does nothing and the default button is not tried.
  if (focus_ != nullptr && isButton(*focus_)) {
    static_cast<Button*>(focus_)->userClick();
    return;
  }
  for (const auto& c : controls_) {
    if (c->kind() == ControlKind::kDefPushButton) {
      static_cast<Button*>(c.get())->userClick();
      return;
    }
  }
  notify(kIdOk, Event::kClick);
}

// Escape and the close box send Cancel as a click on id 2, so a handler of
// that id runs first, as on Windows.
void CDialog::userEscape() {
  notify(kIdCancel, Event::kClick);
}

void CDialog::userHelp() {
  if (HelpHandler handler = helpHandler()) handler(*this);
}

void CDialog::userClose() {
  userSysCommand(kScClose);
}

void CDialog::userFocus(Control* control) {
  // The backend is not told, as the move came from its side; setFocus() does tell it.
  focus_ = control;
}

void CDialog::DoDataExchange(CDataExchange&) {}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  // When a validation fails the dialog stays open, though DoDataExchange may already have changed
  // some members.
  if (UpdateData(true)) EndDialog(kIdOk);
}

void CDialog::OnCancel() {
  EndDialog(kIdCancel);
}

void CDialog::DefaultSysCommand(unsigned command) {
  // The low four bits are dropped before the comparison, so 0xF063 counts as 0xF060.
  if ((command & 0xFFF0u) == kScClose) notify(kIdCancel, Event::kClick);
}

}  // namespace ui
