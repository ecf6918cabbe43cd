#pragma once
// The backend without a display, for tests. A test acts as the user through
// User, scripts what the user does inside each modal run, answers and reads
// every message box, and moves the clock that the dialogs' timers run by.
// The driver speaks UTF-8, as a screen would; the controls keep
// Windows-1251.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/backend.h"
#include "ui/dialog.h"

namespace ui::headless {

struct MessageBoxRecord {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  Buttons buttons;
  const CDialog* owner;
  int answer;
};

class User;

// Where the failures of User's actions and of answers that fit no box go.
// Without one, each is a line on standard error; the tests' support library
// makes each a failure of the running test.
using FailureReporter = std::function<void(const std::string& message)>;
void setFailureReporter(FailureReporter report);

// Installs the headless backend for its lifetime; the backend installed
// before it comes back when it ends.
class Session : public Backend {
 public:
  Session();
  ~Session() override;

  // The next DoModal runs this script with a User on its dialog (one script
  // per modal run, in order; nested runs take the following ones). A dialog
  // still open when its script returns is closed as Cancel. A DoModal with
  // no script left is initialised and cancelled.
  void onModal(std::function<void(User&)> script);
  // Answers for the next message boxes, in order; without one, a box is
  // answered with its first button (OK or Yes).
  void answer(int id);
  // How long the user reads each box before answering: the clock moves
  // that far on while the box is open (0 unless set).
  void setAnswerTime(int ms) { answerTime_ = ms; }
  const std::vector<MessageBoxRecord>& boxes() const { return boxes_; }
  void clearBoxes() { boxes_.clear(); }
  // Captions (UTF-8) of the dialogs run modally, in the order they started.
  const std::vector<std::string>& modalRuns() const { return modalRuns_; }
  // Documents handed to the desktop's opener.
  const std::vector<std::string>& opened() const { return opened_; }
  // Whether the desktop has a viewer for documents; it has one unless a
  // test says otherwise. An existing file is opened only with a viewer.
  void setViewer(bool present) { viewer_ = present; }

  // Initialises the dialog as a modal run would and returns at once, so a
  // test can drive it step by step with User. It is open, as a modal run's
  // dialog is, until it ends.
  void open(CDialog& dialog);

  // The clock the timers run by, in milliseconds from the session's start.
  // It stands still until a test moves it: no test waits for real time.
  long now() const { return now_; }
  // Moves the clock `ms` on, and on the way gives each timer of an open
  // dialog the ticks that fall due, in the order they fall due.
  void advance(int ms);

  int runModal(CDialog& dialog) override;
  int messageBox(CDialog& owner, const std::string& text, const std::string& caption,
                 Buttons buttons) override;
  OpenResult openDocument(const std::string& path) override;
  bool hasSystemMenu() const override { return true; }
  void controlAdded(CDialog&, Control&) override {}
  void focusChanged(CDialog&, Control&) override {}
  void dialogEnded(CDialog&) override {}
  void timerSet(CDialog& dialog, int id) override;
  void timerKilled(CDialog& dialog, int id) override;

 private:
  // Every timer of the dialog starts its period now.
  void startTimers(const CDialog& dialog);

  Backend* previous_;
  std::deque<std::function<void(User&)>> scripts_;
  std::deque<int> answers_;
  std::vector<MessageBoxRecord> boxes_;
  std::vector<std::string> modalRuns_;
  std::vector<std::string> opened_;
  bool viewer_ = true;
  long now_ = 0;
  int answerTime_ = 0;
  // When each timer is due next, by dialog and id; looked up only for the
  // timers of open dialogs, so a dialog that went leaves nothing behind.
  std::map<std::pair<const CDialog*, int>, long> due_;
};

// Acts on one dialog as its user. Actions on a missing control, a disabled
// control or a missing entry are reported as failures and return false.
class User {
 public:
  explicit User(CDialog& dialog) : dialog_(dialog) {}
  CDialog& dialog() { return dialog_; }

  bool choose(int id, const std::string& entry);  // combo or list box entry by its text
  bool chooseIndex(int id, int index);
  bool type(int id, const std::string& text);  // an edit, or a combo's edit field
  bool click(int id);
  bool selectRows(int id, const std::vector<int>& rows);  // list view
  bool menu(int command);
  // A command of the platform's or one appended to the system menu.
  bool sysCommand(unsigned command);
  bool focus(int id);
  void enter();
  void escape();
  void close();
  void pressF1();

  // What the user sees.
  std::string text(int id) const;                  // edit text, combo edit field, or caption
  std::vector<std::string> entries(int id) const;  // combo or list box
  std::string selected(int id) const;              // the selected entry's text, or ""
  int selection(int id) const;                     // combo or list box; -1 for none
  bool enabled(int id) const;
  int limit(int id) const;                                   // an edit's typing limit
  int focusId() const;                                       // -1 when no control has the focus
  std::vector<std::vector<std::string>> rows(int id) const;  // list view cells
  std::vector<int> selectedRows(int id) const;
  bool ended() const { return dialog_.ended(); }
  int result() const { return dialog_.result(); }

 private:
  CDialog& dialog_;
};

}  // namespace ui::headless
