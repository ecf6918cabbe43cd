// Dialogs: the first focus, Enter, Escape and close, menus, system
// commands, message boxes and nested modal runs through the headless
// backend.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_dialog.h"
#include "ui/backend.h"
#include "ui/headless/headless.h"

namespace {

using carbook_test::ctl;
using carbook_test::TestDialog;
using ui::ControlKind;

// Drives dialogs without a screen: a Session acts as the platform, recording message boxes and
// modal runs, and a User plays the person at the keyboard and mouse. A test usually builds a
// template, makes a TestDialog on it, registers handlers, opens it through the session and then
// acts through a User. Modal runs work the other way round: scripts and answers are queued in the
// session first, because DoModal and MessageBox return only when they are over. Misuse by a User
// is reported as a test failure, which some tests expect on purpose.
constexpr int kLabel = -1;
constexpr int kEdit = 20;
constexpr int kOther = 21;
constexpr int kButton = 30;
// Not ui::kIdOk, so clicking this button runs its handler and does not end the dialog.
constexpr int kDefault = 1026;

// Has no default button, so Enter in an edit means OK. The label and the group box come first to
// show that the first focus passes over them.
ui::DialogTemplate plainTemplate() {
  return carbook_test::dialogTemplate({
      ctl(ControlKind::kStatic, kLabel, 0, "Label"),
      ctl(ControlKind::kGroupBox, kLabel, 0, "Group"),
      ctl(ControlKind::kEdit, kEdit),
      ctl(ControlKind::kEdit, kOther),
      ctl(ControlKind::kPushButton, kButton, 0, "Do"),
  });
}

// Here Enter in the edit clicks the default button instead of ending the dialog.
ui::DialogTemplate withDefaultTemplate() {
  return carbook_test::dialogTemplate({
      ctl(ControlKind::kDefPushButton, kDefault, 0, "OK"),
      ctl(ControlKind::kEdit, kEdit),
      ctl(ControlKind::kPushButton, kButton, 0, "Do"),
  });
}

// Dialogs are not handed the session, yet they reach it: their message boxes and modal runs are
// recorded there.
class Dialogs : public ::testing::Test {
 protected:
  ui::headless::Session session;
};

TEST_F(Dialogs, FirstFocusGoesToTheFirstEnabledTabStopOnlyWhenInitReturnsTrue) {
  auto tmpl = plainTemplate();
  TestDialog first(tmpl);
  session.open(first);
  EXPECT_EQ(ui::headless::User(first).focusId(), kEdit);

  TestDialog disabled(tmpl);
  // The edit is disabled during initialisation, and the focus still lands on the next one, so the
  // first focus is chosen after init has run.
  disabled.init = [&] {
    disabled.GetDlgItem(kEdit)->EnableWindow(false);
    return true;
  };
  session.open(disabled);
  EXPECT_EQ(ui::headless::User(disabled).focusId(), kOther);

  TestDialog none(tmpl);
  // Returning false means that init took care of the focus itself. It set none, hence -1.
  none.init = [] { return false; };
  session.open(none);
  EXPECT_EQ(ui::headless::User(none).focusId(), -1);
}

// One row of the key table: the starting state, the action and what must follow. The result is
// compared only when the dialog is expected to end, so the 0 in the other rows is never looked at.
struct KeyCase {
  const char* name;
  bool withDefault;  // the template has a default push button with a handler
  int focus;         // control focused before the key, -1 for none
  void (*act)(ui::headless::User&);
  std::vector<int> clicked;  // buttons whose handler ran
  bool ended;
  int result;
};

class Keys : public Dialogs, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, EndTheDialogAsTheirButtonsDo) {
  const KeyCase& c = GetParam();
  auto tmpl = c.withDefault ? withDefaultTemplate() : plainTemplate();
  TestDialog dialog(tmpl);
  // Both handlers write to one list, so a click on the wrong button, or a second click, fails the
  // comparison as well.
  std::vector<int> clicked;
  dialog.messageMap().onClick(kButton, [&] { clicked.push_back(kButton); });
  dialog.messageMap().onClick(kDefault, [&] { clicked.push_back(kDefault); });
  session.open(dialog);
  ui::headless::User user(dialog);
  if (c.focus >= 0) {
    ASSERT_TRUE(user.focus(c.focus));
  }
  c.act(user);
  EXPECT_EQ(clicked, c.clicked);
  EXPECT_EQ(user.ended(), c.ended);
  if (c.ended) {
    EXPECT_EQ(user.result(), c.result);
  }
}

void enter(ui::headless::User& u) {
  u.enter();
}
void escape(ui::headless::User& u) {
  u.escape();
}
void close(ui::headless::User& u) {
  u.close();
}
// The added 2 must not hide the command: close has to be recognised without its low bits.
void sysClose(ui::headless::User& u) {
  u.sysCommand(ui::kScClose + 2);
}  // low bits are the platform's
void sysMove(ui::headless::User& u) {
  u.sysCommand(0xF010);
}

// The lambda at the end makes each name part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(KeyCase{"EnterInAnEditIsOk", false, kEdit, enter, {}, true, ui::kIdOk},
                      KeyCase{"EnterOnAButtonClicksIt", false, kButton, enter, {kButton}, false, 0},
                      KeyCase{
                          "EnterInAnEditClicksTheDefaultButton", true, kEdit, enter, {kDefault}, false, 0},
                      KeyCase{"EnterOnAButtonBeatsTheDefault", true, kButton, enter, {kButton}, false, 0},
                      KeyCase{"EscapeIsCancel", true, kEdit, escape, {}, true, ui::kIdCancel},
                      KeyCase{"CloseBoxIsCancel", false, -1, close, {}, true, ui::kIdCancel},
                      KeyCase{"SystemCloseIsCancel", false, -1, sysClose, {}, true, ui::kIdCancel},
                      KeyCase{"OtherSystemCommandsLeaveItOpen", false, -1, sysMove, {}, false, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Dialogs, CancelGoesThroughAHandlerOfIdTwo) {
  auto tmpl = plainTemplate();
  TestDialog dialog(tmpl);
  int handled = 0;
  // A handler for the cancel id takes the place of the default ending. Escape and the close box
  // both reach it, so it counts 2 and the dialog stays open.
  dialog.messageMap().onClick(ui::kIdCancel, [&] { ++handled; });
  session.open(dialog);
  ui::headless::User user(dialog);
  user.escape();
  user.close();
  EXPECT_EQ(handled, 2);
  EXPECT_FALSE(user.ended());
}

TEST_F(Dialogs, SystemCommandHandlerSeesEveryCommandAndPassesOnTheRest) {
  auto tmpl = plainTemplate();
  TestDialog dialog(tmpl);
  std::vector<unsigned> seen;
  dialog.messageMap().onSysCommand([&](unsigned command) {
    seen.push_back(command);
    // The low four bits are masked off before the comparison. Without the call to
    // DefaultSysCommand for the other commands, close would be swallowed here and the dialog would
    // never end.
    if ((command & 0xFFF0u) != 0x0010) dialog.DefaultSysCommand(command);
  });
  session.open(dialog);
  // The item has to be on the menu before the user picks it; picking a command that is not there
  // is reported as a failure.
  dialog.GetSystemMenu()->AppendItem(0x0010, "About");
  ui::headless::User user(dialog);
  ASSERT_TRUE(user.sysCommand(0x0010));
  EXPECT_FALSE(user.ended());
  // The close box arrives as a system command too: the handler sees kScClose, passes it on, and
  // the dialog cancels once.
  user.close();
  EXPECT_EQ(seen, (std::vector<unsigned>{0x0010, ui::kScClose}));
  EXPECT_TRUE(user.ended());
  EXPECT_EQ(dialog.cancels, 1);
}

TEST_F(Dialogs, MenuCommandsRunTheirHandlers) {
  auto tmpl = plainTemplate();
  ui::MenuTemplate menu{129, {{"File", {{"Open", 2000}, {"Help", 9}}}}};
  TestDialog dialog(tmpl, &menu);
  std::vector<int> ran;
  dialog.messageMap().onCommand(2000, [&] { ran.push_back(2000); });
  session.open(dialog);
  ui::headless::User user(dialog);
  EXPECT_TRUE(user.menu(2000));
  EXPECT_TRUE(user.menu(9));  // on the menu, no handler: nothing
  // An id missing from the menu is a mistake in the test, so the User reports it as a failure,
  // unlike an item that merely has no handler.
  EXPECT_NONFATAL_FAILURE(user.menu(4), "no command 4");
  EXPECT_EQ(ran, std::vector<int>{2000});
}

TEST_F(Dialogs, MessageBoxesCarryTheirCaptionOrTheApplicationName) {
  EXPECT_EQ(ui::appName(), "carbook_ui_tests");
  auto tmpl = plainTemplate();
  TestDialog dialog(tmpl);
  // Queued for the next box only: the first box takes this answer, and the two after it fall back
  // to their first button.
  session.answer(ui::kIdNo);
  EXPECT_EQ(dialog.MessageBox(text::cp1251("Удалить?"), text::cp1251("Attention!"), ui::Buttons::kYesNo),
            ui::kIdNo);
  EXPECT_EQ(dialog.MessageBox(text::cp1251("Такая модель уже есть")), ui::kIdOk);
  EXPECT_EQ(dialog.MessageBox("Sure?", "Attention", ui::Buttons::kYesNo),
            ui::kIdYes);  // unanswered: first button

  ASSERT_EQ(session.boxes().size(), 3u);
  // The box was given Windows-1251 text, but the session records it as UTF-8.
  EXPECT_EQ(session.boxes()[0].text, "Удалить?");
  EXPECT_EQ(session.boxes()[0].caption, "Attention!");
  EXPECT_EQ(session.boxes()[1].caption, "carbook_ui_tests");
  EXPECT_EQ(session.boxes()[1].buttons, ui::Buttons::kOk);
  EXPECT_EQ(session.boxes()[2].answer, ui::kIdYes);
  for (const auto& box : session.boxes()) EXPECT_EQ(box.owner, &dialog);

  session.answer(ui::kIdNo);  // not a button of an OK box
  EXPECT_NONFATAL_FAILURE(dialog.MessageBox("x"), "is not a button");
}

// A dialog whose button runs another dialog modally, as the main window runs
// the reference lists.
TEST_F(Dialogs, ModalRunsNestAndEachTakesTheNextScript) {
  auto outerTmpl = carbook_test::dialogTemplate({ctl(ControlKind::kPushButton, kButton, 0, "Open")}, "Outer");
  auto innerTmpl = carbook_test::dialogTemplate({ctl(ControlKind::kEdit, kEdit)}, "Внутренний");
  auto endingTmpl = carbook_test::dialogTemplate({}, "Ends at once");
  TestDialog outer(outerTmpl);
  std::vector<int> innerResults;
  std::string typed;
  // Each click runs two dialogs and adds two results, so the outer script's two clicks give four.
  outer.messageMap().onClick(kButton, [&] {
    TestDialog ending(endingTmpl);
    ending.init = [&] {
      ending.EndDialog(ui::kIdCancel);  // ends in its initialisation: takes no script
      return false;
    };
    innerResults.push_back(ending.DoModal());
    TestDialog inner(innerTmpl);
    // Enter ends the inner dialog as OK, which pulls the edit into this variable; it outlives the
    // dialog because it belongs to the test.
    inner.exchange = [&](ui::CDataExchange& dx) { ui::DDX_Text(dx, kEdit, typed); };
    innerResults.push_back(inner.DoModal());
  });

  // Scripts are taken in the order they are queued, by runs that get past their initialisation.
  // The outer dialog takes this one, and the first inner dialog takes the next.
  session.onModal([](ui::headless::User& user) {
    user.click(kButton);
    user.click(kButton);  // its second inner run has no script left
  });
  session.onModal([](ui::headless::User& user) {
    EXPECT_TRUE(user.type(kEdit, "номер"));
    user.enter();
  });

  EXPECT_EQ(outer.DoModal(), ui::kIdCancel);  // its script left it open
  // First click: the dialog that ends at once gives cancel, the scripted inner one OK. Second
  // click: cancel again, then cancel for the inner dialog that finds no script.
  EXPECT_EQ(innerResults, (std::vector<int>{ui::kIdCancel, ui::kIdOk, ui::kIdCancel, ui::kIdCancel}));
  EXPECT_EQ(typed, text::cp1251("номер"));
  EXPECT_EQ(session.modalRuns(),
            (std::vector<std::string>{"Outer", "Ends at once", "Внутренний", "Ends at once", "Внутренний"}));
}

TEST_F(Dialogs, TypingRefusesCharactersOutsideWindows1251) {
  auto tmpl = withDefaultTemplate();
  TestDialog dialog(tmpl);
  session.open(dialog);
  ui::headless::User user(dialog);
  ASSERT_TRUE(user.type(kEdit, "Ёж №5 €"));  // all in the code page
  EXPECT_EQ(user.text(kEdit), "Ёж №5 €");
  // Refusal is all or nothing: "abc✓" has three characters that would fit, yet none of them is
  // typed.
  for (const char* refused : {"日本", "abc✓", "Ł"}) {
    EXPECT_FALSE(user.type(kEdit, refused)) << refused;
    EXPECT_EQ(user.text(kEdit), "Ёж №5 €") << "nothing changes";
  }
}

TEST_F(Dialogs, TheUserCannotReachWhatIsNotThere) {
  auto tmpl = withDefaultTemplate();
  TestDialog dialog(tmpl);
  int clicks = 0;
  dialog.messageMap().onClick(kButton, [&] { ++clicks; });
  session.open(dialog);
  ui::headless::User user(dialog);
  dialog.GetDlgItem(kButton)->EnableWindow(false);
  // The outer macro wants exactly one failure, the one the User reports. If the click also
  // returned true, the inner EXPECT_FALSE would add a second and the test would fail.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(user.click(kButton)), "disabled");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(user.click(999)), "no control 999");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(user.choose(kEdit, "x")), "no entry");
  // The message gives the id in decimal: 0x0020 is 32.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(user.sysCommand(0x0020)), "system menu has no command 32");
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(user.ended());
}

TEST_F(Dialogs, SystemMenuOnlyWhereThePlatformHasOne) {
  auto tmpl = plainTemplate();
  TestDialog dialog(tmpl);
  ui::SystemMenu* menu = dialog.GetSystemMenu();
  ASSERT_NE(menu, nullptr);
  menu->AppendSeparator();
  menu->AppendItem(0x0010, "&About");
  // A second call returns the same menu, and the separator counts as an item.
  EXPECT_EQ(dialog.GetSystemMenu()->items().size(), 2u);

  struct NoSystemMenu : ui::headless::Session {
    bool hasSystemMenu() const override { return false; }
  };
  // Made while the fixture's session is still alive, this one takes over, so the dialog created
  // next finds no system menu.
  NoSystemMenu bare;
  TestDialog other(tmpl);
  EXPECT_EQ(other.GetSystemMenu(), nullptr);
  ui::headless::User user(other);
  // Without a system menu even close is refused as a system command.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(user.sysCommand(ui::kScClose)), "system menu has no command");
}

TEST_F(Dialogs, ControlsTellTheirViewOfEveryChange) {
  struct Counter : ui::ControlView {
    int refreshes = 0;
    void refresh() override { ++refreshes; }
  };
  auto tmpl = plainTemplate();
  TestDialog dialog(tmpl);
  Counter view;
  auto& edit = dialog.item<ui::Edit>(kEdit);
  edit.setView(&view);
  edit.SetWindowText("a");
  edit.EnableWindow(false);
  // One refresh for the new text and one for disabling; attaching the view does not count as a
  // change.
  EXPECT_EQ(view.refreshes, 2);
}

}  // namespace
