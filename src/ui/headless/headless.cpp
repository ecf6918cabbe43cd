/*
 * Runs dialogs without a screen: a Session installs itself as the backend, and test scripts act
 * through a User. A modal run takes the next queued script, hands it a User for that dialog and
 * closes the dialog if it is still open afterwards. Message boxes are answered at once from a
 * queue and recorded. Time is a counter moved by advance(), which runs the timer ticks that fall
 * due. User methods look a control up with find(), check that the action is possible and call the
 * dialog's or control's user...() methods; impossible actions go to the failure reporter.
 */
#include "ui/headless/headless.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>
#include <utility>

#include "text/cp1251.h"
#include "ui/open_windows.h"

namespace ui::headless {

namespace {

FailureReporter& reporter() {
  // Made at first use, so a reporter can be set before main() whatever the order of static
  // initialisation.
  static FailureReporter report = [](const std::string& message) {
    std::cerr << "headless: " << message << '\n';
  };
  return report;
}

// Collects one failure's message and hands it to the reporter at the end
// of the statement that made it.
class Failure {
 public:
  Failure() = default;
  Failure(const Failure&) = delete;
  Failure& operator=(const Failure&) = delete;
  // A destructor is noexcept by default, so a reporter that throws, or an empty one, ends the
  // program here.
  ~Failure() { reporter()(message_.str()); }
  template <class T>
  Failure& operator<<(const T& value) {
    message_ << value;
    return *this;
  }

 private:
  std::ostringstream message_;
};

}  // namespace

void setFailureReporter(FailureReporter report) {
  reporter() = std::move(report);
}

// Keeps what setBackend() returned for the destructor to put back, so nested sessions must end in
// reverse order.
Session::Session() : previous_(setBackend(this)) {}

Session::~Session() {
  setBackend(previous_);
}

void Session::onModal(std::function<void(User&)> script) {
  scripts_.push_back(std::move(script));
}

void Session::answer(int id) {
  answers_.push_back(id);
}

// Unlike DoModal, this registers the dialog itself and returns without closing it; no queued
// script is taken.
void Session::open(CDialog& dialog) {
  open_windows::open(dialog);
  startTimers(dialog);
  dialog.initialize();
}

int Session::runModal(CDialog& dialog) {
  modalRuns_.push_back(text::toUtf8(dialog.dialogTemplate().caption));
  // Timers set before the run get a due time counted from now, replacing the one timerSet() gave
  // them.
  startTimers(dialog);
  dialog.initialize();
  if (!dialog.ended() && !scripts_.empty()) {
    // Taken off before it runs, so the modal runs it starts get the next ones.
    auto script = std::move(scripts_.front());
    scripts_.pop_front();
    User user(dialog);
    script(user);
  }
  if (!dialog.ended()) dialog.userClose();
  // A handler may refuse the close, so the end is forced here to make sure that the run returns.
  if (!dialog.ended()) dialog.EndDialog(kIdCancel);
  return dialog.result();
}

int Session::messageBox(CDialog& owner, const std::string& text, const std::string& caption,
                        Buttons buttons) {
  // Time passes while the box still covers its owner, so the owner's ticks that fall due in it are
  // skipped.
  if (answerTime_ > 0) advance(answerTime_);
  int first = buttons == Buttons::kOk ? kIdOk : kIdYes;
  int answer = first;
  // With no answer queued the box takes Ok or Yes; an answer it does not offer is used up,
  // reported and replaced by that same default.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
    bool offered = buttons == Buttons::kOk ? answer == kIdOk : answer == kIdYes || answer == kIdNo;
    if (!offered) {
      Failure() << "answer " << answer << " is not a button of the box \"" << text::toUtf8(text) << "\"";
      answer = first;
    }
  }
  boxes_.push_back({text::toUtf8(text), text::toUtf8(caption), buttons, &owner, answer});
  return answer;
}

void Session::timerSet(CDialog& dialog, int id) {
  due_[{&dialog, id}] = now_ + dialog.timers().at(id);
}

void Session::timerKilled(CDialog& dialog, int id) {
  due_.erase({&dialog, id});
}

void Session::startTimers(const CDialog& dialog) {
  for (const auto& [id, period] : dialog.timers()) due_[{&dialog, id}] = now_ + period;
}

// Each tick may set and kill timers, open and end dialogs, and move the
// clock itself (a modal run it starts): the next tick is looked for afresh
// after each one.
void Session::advance(int ms) {
  const long until = now_ + ms;
  for (;;) {
    CDialog* next = nullptr;
    int nextId = 0;
    // One past the end, so that the strict comparison still accepts a tick due exactly at `until`.
    // Of ticks due together, the first one found runs first.
    long at = until + 1;
    for (CDialog* dialog : open_windows::dialogs()) {
      for (const auto& timer : dialog->timers()) {
        auto due = due_.find({dialog, timer.first});
        if (due != due_.end() && due->second < at) {
          next = dialog;
          nextId = timer.first;
          at = due->second;
        }
      }
    }
    if (next == nullptr) break;
    // A nested advance() may have moved the clock past this tick, and it must not go back.
    now_ = std::max(now_, at);
    // Set before the handler runs, so that a SetTimer or KillTimer in it has the last word.
    // Counting from `at` avoids drift: from time 0, a period of 40 ticks at 40 and 80 within
    // advance(100) and is next due at 120.
    due_[{next, nextId}] = at + next->timers().at(nextId);
    next->timerDue(nextId);
  }
  now_ = std::max(now_, until);
}

OpenResult Session::openDocument(const std::string& path) {
  std::error_code error;
  // The error_code form reports no error by throwing; a folder or a missing path gives kNoFile
  // even when there is no viewer.
  if (!std::filesystem::is_regular_file(path, error)) return OpenResult::kNoFile;
  if (!viewer_) return OpenResult::kNoViewer;
  opened_.push_back(path);
  return OpenResult::kOpened;
}

namespace {

// The controls a test can reach, failing the test when it reaches for
// something the user could not.
template <typename T>
T* find(const CDialog& dialog, int id, bool mustBeEnabled) {
  Control* control = dialog.GetDlgItem(id);
  if (control == nullptr) {
    Failure() << "no control " << id;
    return nullptr;
  }
  auto* typed = dynamic_cast<T*>(control);
  if (typed == nullptr) {
    Failure() << "control " << id << " is not of the kind the action needs";
    return nullptr;
  }
  if (mustBeEnabled && !control->IsWindowEnabled()) {
    Failure() << "control " << id << " is disabled";
    return nullptr;
  }
  return typed;
}

std::vector<std::string> entriesOf(const Control& control) {
  std::vector<std::string> out;
  if (auto* combo = dynamic_cast<const ComboBox*>(&control)) {
    for (int i = 0; i < combo->GetCount(); ++i) out.push_back(combo->GetLBText(i));
  } else if (auto* list = dynamic_cast<const ListBox*>(&control)) {
    for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i));
  }
  return out;
}

int selectionOf(const Control& control) {
  if (auto* combo = dynamic_cast<const ComboBox*>(&control)) return combo->GetCurSel();
  if (auto* list = dynamic_cast<const ListBox*>(&control)) return list->GetCurSel();
  return -1;
}

bool isChoice(const Control& c) {
  return c.kind() == ControlKind::kComboBox || c.kind() == ControlKind::kListBox;
}

}  // namespace

bool User::chooseIndex(int id, int index) {
  Control* control = find<Control>(dialog_, id, true);
  if (control == nullptr) return false;
  if (!isChoice(*control)) {
    Failure() << "control " << id << " is neither a combo box nor a list box";
    return false;
  }
  // ComboBox::userSelect() ignores a bad index silently, so it is caught and reported here.
  if (index < 0 || index >= static_cast<int>(entriesOf(*control).size())) {
    Failure() << "control " << id << " has no entry " << index;
    return false;
  }
  // The focus moves before the selection, so a handler that runs finds the control focused.
  dialog_.userFocus(control);
  if (auto* combo = dynamic_cast<ComboBox*>(control))
    combo->userSelect(index);
  else
    static_cast<ListBox*>(control)->userSelect(index);
  return true;
}

bool User::choose(int id, const std::string& entry) {
  Control* control = find<Control>(dialog_, id, true);
  if (control == nullptr) return false;
  std::string wanted;
  // Entries are Windows-1251, so the UTF-8 name is converted first; one that cannot be converted
  // matches nothing. Among duplicates the first is chosen, and chooseIndex() reaches the others.
  if (text::fromUtf8(entry, wanted)) {
    auto entries = entriesOf(*control);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == wanted) return chooseIndex(id, static_cast<int>(i));
  }
  Failure() << "control " << id << " has no entry \"" << entry << "\"";
  return false;
}

// The text replaces what the field held and, in an edit, may be cut to the limit; the result is
// true even then.
bool User::type(int id, const std::string& text) {
  Control* control = find<Control>(dialog_, id, true);
  if (control == nullptr) return false;
  auto* edit = dynamic_cast<Edit*>(control);
  auto* combo = dynamic_cast<ComboBox*>(control);
  if (edit == nullptr && combo == nullptr) {
    Failure() << "control " << id << " takes no typing";
    return false;
  }
  // Refused as the screen refuses it, with nothing changed; not a test
  // failure, so a test can check the refusal.
  std::string cp1251;
  if (!text::fromUtf8(text, cp1251)) return false;
  if (edit != nullptr && edit->isReadOnly()) return false;
  dialog_.userFocus(control);
  if (edit != nullptr)
    edit->userSetText(cp1251);
  else
    combo->userType(cp1251);
  return true;
}

bool User::click(int id) {
  Control* control = find<Control>(dialog_, id, true);
  if (control == nullptr) return false;
  auto* button = dynamic_cast<Button*>(control);
  if (button == nullptr) {
    Failure() << "control " << id << " is not a button";
    return false;
  }
  dialog_.userFocus(button);
  // Returns once the handler is done, including any modal run or message box it opens.
  button->userClick();
  return true;
}

bool User::selectRows(int id, const std::vector<int>& rows) {
  auto* view = find<ListView>(dialog_, id, true);
  if (view == nullptr) return false;
  // Rows are counted as given, so {1, 1} is refused in a single-selection view.
  if (rows.size() > 1 && !view->multipleSelection()) {
    Failure() << "list view " << id << " selects one row at most";
    return false;
  }
  // The whole list is checked before the focus or the selection changes, so a bad row leaves the
  // dialog as it was.
  for (int row : rows) {
    if (row < 0 || row >= view->GetItemCount()) {
      Failure() << "list view " << id << " has no row " << row;
      return false;
    }
  }
  dialog_.userFocus(view);
  view->userSetSelection(rows);
  return true;
}

bool User::menu(int command) {
  const MenuTemplate* bar = dialog_.menu();
  bool found = false;
  if (bar != nullptr)
    for (const auto& popup : bar->popups)
      for (const auto& item : popup.items) found = found || item.command == command;
  if (!found) {
    Failure() << "the dialog's menu has no command " << command;
    return false;
  }
  dialog_.userCommand(command);
  return true;
}

bool User::sysCommand(unsigned command) {
  // The platform's own commands start at 0xF000; the low four bits of any
  // command are the platform's too.
  constexpr unsigned kFirstPlatformCommand = 0xF000;
  // 0xF063 becomes 0xF060 for the lookup, while userSysCommand() below gets the command unchanged.
  const unsigned wanted = command & 0xFFF0u;
  const SystemMenu* systemMenu = dialog_.GetSystemMenu();
  bool found = systemMenu != nullptr && wanted >= kFirstPlatformCommand;
  // An added item matches only if its own low four bits are 0. Items with command 0 are left out,
  // since a command such as 5 also masks to 0 and would match them.
  if (systemMenu != nullptr)
    for (const auto& item : systemMenu->items())
      found = found || (item.command != 0 && item.command == wanted);
  if (!found) {
    Failure() << "the dialog's system menu has no command " << command;
    return false;
  }
  dialog_.userSysCommand(command);
  return true;
}

bool User::focus(int id) {
  Control* control = find<Control>(dialog_, id, true);
  if (control == nullptr) return false;
  if (!control->isTabStop()) {
    Failure() << "control " << id << " cannot take the focus";
    return false;
  }
  dialog_.userFocus(control);
  return true;
}

void User::enter() {
  dialog_.userEnter();
}

void User::escape() {
  dialog_.userEscape();
}

void User::pressF1() {
  dialog_.userHelp();
}

void User::close() {
  dialog_.userClose();
}

std::string User::text(int id) const {
  // Reading works on a disabled control too, as its text can still be seen.
  Control* control = find<Control>(dialog_, id, false);
  if (control == nullptr) return {};
  if (auto* edit = dynamic_cast<Edit*>(control)) return text::toUtf8(edit->GetWindowText());
  if (auto* combo = dynamic_cast<ComboBox*>(control)) return text::toUtf8(combo->editText());
  return text::toUtf8(control->caption());
}

std::vector<std::string> User::entries(int id) const {
  std::vector<std::string> out;
  Control* control = find<Control>(dialog_, id, false);
  if (control == nullptr) return out;
  for (const auto& entry : entriesOf(*control)) out.push_back(text::toUtf8(entry));
  return out;
}

std::string User::selected(int id) const {
  Control* control = find<Control>(dialog_, id, false);
  if (control == nullptr) return {};
  int index = selectionOf(*control);
  return index < 0 ? std::string() : text::toUtf8(entriesOf(*control)[index]);
}

int User::selection(int id) const {
  Control* control = find<Control>(dialog_, id, false);
  return control == nullptr ? -1 : selectionOf(*control);
}

bool User::enabled(int id) const {
  Control* control = find<Control>(dialog_, id, false);
  return control != nullptr && control->IsWindowEnabled();
}

int User::limit(int id) const {
  auto* edit = find<Edit>(dialog_, id, false);
  return edit == nullptr ? 0 : edit->limitText();
}

int User::focusId() const {
  return dialog_.focus() == nullptr ? -1 : dialog_.focus()->id();
}

std::vector<std::vector<std::string>> User::rows(int id) const {
  std::vector<std::vector<std::string>> out;
  auto* view = find<ListView>(dialog_, id, false);
  if (view == nullptr) return out;
  // At least one cell is read per item, so a view without columns still lists its items.
  int columns = std::max<int>(1, static_cast<int>(view->columns().size()));
  for (int item = 0; item < view->GetItemCount(); ++item) {
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column)
      cells.push_back(text::toUtf8(view->GetItemText(item, column)));
    out.push_back(std::move(cells));
  }
  return out;
}

std::vector<int> User::selectedRows(int id) const {
  std::vector<int> out;
  auto* view = find<ListView>(dialog_, id, false);
  if (view == nullptr) return out;
  // Starting from -1 asks for the first selected row; a negative answer ends the walk.
  for (int i = view->GetNextSelected(-1); i >= 0; i = view->GetNextSelected(i)) out.push_back(i);
  return out;
}

}  // namespace ui::headless
