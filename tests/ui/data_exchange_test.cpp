// Data exchange: the binding of controls, the typing limit a push sets and
// the validation a pull runs.

#include <gtest/gtest.h>

#include <string>

#include "test_dialog.h"
#include "ui/backend.h"
#include "ui/headless/headless.h"

namespace {

using carbook_test::ctl;
using carbook_test::TestDialog;
using ui::ControlKind;

// Opens a small dialog in the headless session and checks how its exchange function moves data
// between controls and the fixture's variables. Opening the dialog pushes variables into the
// controls, so a test sets them before that; UpdateData(true) or a click on OK pulls them back.
// The same function serves both directions: a length check sets the typing limit on a push and
// tests the text on a pull.
constexpr int kName = 20;
constexpr int kCode = 21;
constexpr int kList = 30;
constexpr int kOk = 1;

class DataExchange : public ::testing::Test {
 protected:
  ui::headless::Session session;
  ui::DialogTemplate tmpl = carbook_test::dialogTemplate({
      ctl(ControlKind::kDefPushButton, kOk, 0, "OK"),
      ctl(ControlKind::kEdit, kName),
      ctl(ControlKind::kEdit, kCode),
      ctl(ControlKind::kListBox, kList),
  });
  // Members are built in the order they are declared, so the template must stay above the dialog,
  // and the dialog above its user.
  TestDialog dialog{tmpl};
  ui::headless::User user{dialog};
  std::string name;
  std::string code;
  ui::ListBox* list = nullptr;
  ui::Edit* wrongKind = nullptr;

  void SetUp() override {
    // Starts as a valid pointer, so finding it null after the exchange shows that the failed
    // binding cleared it.
    wrongKind = &dialog.item<ui::Edit>(kName);
    dialog.exchange = [this](ui::CDataExchange& dx) {
      ui::DDX_Control(dx, kList, list);
      ui::DDX_Control(dx, kList, wrongKind);  // a list box is no edit
      ui::DDX_Text(dx, kName, name);
      // The check is given no control id. It applies to the edit exchanged just before, so it has
      // to follow that edit's DDX_Text directly.
      ui::DDV_MaxChars(dx, name, 5);
      ui::DDX_Text(dx, kCode, code);
      ui::DDV_MaxChars(dx, code, 3);
    };
  }
};

TEST_F(DataExchange, BindsControlsByIdAndKind) {
  session.open(dialog);
  EXPECT_EQ(list, dialog.GetDlgItem(kList));
  EXPECT_EQ(wrongKind, nullptr);
}

TEST_F(DataExchange, PushWritesEveryEditAndSetsTheTypingLimits) {
  name = "abc";
  code = "xy";
  session.open(dialog);
  EXPECT_EQ(user.text(kName), "abc");
  EXPECT_EQ(user.text(kCode), "xy");
  EXPECT_EQ(user.limit(kName), 5);
  EXPECT_EQ(user.limit(kCode), 3);
}

TEST_F(DataExchange, TypingIsCutToTheLimitInCharactersNotBytes) {
  session.open(dialog);
  EXPECT_TRUE(user.type(kName, "abcdefgh"));
  EXPECT_EQ(user.text(kName), "abcde");
  // Two UTF-8 bytes each, one character each in the edit.
  EXPECT_TRUE(user.type(kName, "абвгдеж"));
  EXPECT_EQ(user.text(kName), "абвгд");
  ASSERT_TRUE(dialog.UpdateData(true));
  // The edit holds UTF-8, but the pulled variable holds Windows-1251: ten bytes become five.
  EXPECT_EQ(name, text::cp1251("абвгд"));
}

TEST_F(DataExchange, PullOfATooLongTextShowsTheMessageAndStops) {
  session.open(dialog);
  // The program's own text is not cut; the pull catches it.
  dialog.item<ui::Edit>(kName).SetWindowText("abcdefg");
  dialog.item<ui::Edit>(kCode).SetWindowText("xyz");
  // Focus starts on the other edit, so the last check can tell that the failed pull moved it.
  user.focus(kCode);

  EXPECT_FALSE(dialog.UpdateData(true));
  ASSERT_EQ(session.boxes().size(), 1u);
  const auto& box = session.boxes()[0];
  EXPECT_EQ(box.text, "Please enter no more than 5 characters.");
  EXPECT_EQ(box.caption, "carbook_ui_tests");
  EXPECT_EQ(box.buttons, ui::Buttons::kOk);
  EXPECT_EQ(box.owner, &dialog);
  EXPECT_EQ(code, "") << "the exchanges after the failure are skipped";
  EXPECT_EQ(user.focusId(), kName) << "the user is taken to the text to shorten";
}

TEST_F(DataExchange, OkDoesNotEndTheDialogWhileValidationFails) {
  session.open(dialog);
  // Four characters against a limit of 3: the pull behind OK fails and the dialog stays open.
  dialog.item<ui::Edit>(kCode).SetWindowText("long");
  user.click(kOk);
  EXPECT_FALSE(user.ended());
  ASSERT_EQ(session.boxes().size(), 1u);
  EXPECT_EQ(session.boxes()[0].text, "Please enter no more than 3 characters.");

  EXPECT_TRUE(user.type(kCode, "abc"));  // exactly the limit passes
  user.click(kOk);
  EXPECT_TRUE(user.ended());
  EXPECT_EQ(user.result(), ui::kIdOk);
  EXPECT_EQ(code, "abc");
}

}  // namespace
