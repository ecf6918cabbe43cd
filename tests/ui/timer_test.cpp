// Timers: ticks at their period on the session's clock, held while a
// dialog or a box of the program is open over their dialog, and gone with
// the dialog's run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_dialog.h"
#include "ui/headless/headless.h"

namespace {

using carbook_test::ctl;
using carbook_test::TestDialog;
using ui::ControlKind;

constexpr int kOpen = 30;  // a button that opens the inner dialog
constexpr int kAsk = 31;   // a button that opens a box
constexpr int kFast = 7;   // timer ids
constexpr int kSlow = 8;

class Timers : public ::testing::Test {
 protected:
  Timers()
      : outerTemplate(carbook_test::dialogTemplate(
            {ctl(ControlKind::kPushButton, kOpen, 0, "Open"), ctl(ControlKind::kPushButton, kAsk, 0, "Ask")},
            "Outer")),
        innerTemplate(carbook_test::dialogTemplate({}, "Inner")) {}

  // Each tick of `dialog`'s timer `id` is written down as "name@time".
  void record(TestDialog& dialog, int id, const std::string& name) {
    dialog.messageMap().onTimer(
        id, [this, name] { ticks.push_back(name + "@" + std::to_string(session.now())); });
  }

  ui::headless::Session session;
  ui::DialogTemplate outerTemplate, innerTemplate;
  std::vector<std::string> ticks;
};

TEST_F(Timers, TickAtTheirPeriodsInTheOrderTheyFallDue) {
  TestDialog dialog(outerTemplate);
  record(dialog, kFast, "fast");
  record(dialog, kSlow, "slow");
  dialog.init = [&] {
    dialog.SetTimer(kFast, 100);
    dialog.SetTimer(kSlow, 250);
    return true;
  };
  session.open(dialog);
  session.advance(99);
  EXPECT_TRUE(ticks.empty());
  session.advance(401);
  EXPECT_EQ(ticks, (std::vector<std::string>{"fast@100", "fast@200", "slow@250", "fast@300", "fast@400",
                                             "fast@500", "slow@500"}));

  ticks.clear();
  dialog.KillTimer(kFast);
  dialog.SetTimer(kSlow, 250);  // set again at 500: its period starts anew
  session.advance(400);
  EXPECT_EQ(ticks, std::vector<std::string>{"slow@750"});
  dialog.KillTimer(kSlow);
  dialog.KillTimer(kSlow);  // killing what is not set does nothing
  session.advance(1000);
  EXPECT_EQ(ticks, std::vector<std::string>{"slow@750"});
}

// The outer dialog opens the inner one, as the main window opens a
// reference list, and the user stays in it for a second.
TEST_F(Timers, ADialogOpenOverAnotherHoldsItsTicksTillItCloses) {
  TestDialog outer(outerTemplate);
  record(outer, kFast, "outer");
  outer.init = [&] {
    outer.SetTimer(kFast, 250);
    return true;
  };
  std::vector<bool> covered;
  outer.messageMap().onClick(kOpen, [&] {
    TestDialog inner(innerTemplate);
    record(inner, kSlow, "inner");
    inner.init = [&] {
      inner.SetTimer(kSlow, 400);
      return true;
    };
    inner.DoModal();
    EXPECT_TRUE(inner.timers().empty()) << "the timers end with the run";
  });
  session.onModal([&](ui::headless::User& user) {
    session.advance(250);
    user.click(kOpen);
    covered.push_back(outer.IsCovered());  // closed again
    session.advance(250);
  });
  session.onModal([&](ui::headless::User& user) {
    covered.push_back(outer.IsCovered());
    covered.push_back(user.dialog().IsCovered());
    session.advance(1000);
    user.enter();
  });

  outer.DoModal();
  EXPECT_EQ(covered, (std::vector<bool>{true, false, false}));
  // Held from 500 to 1250 while the inner dialog was open; the first tick
  // after it closed finds the outer one uncovered.
  EXPECT_EQ(ticks, (std::vector<std::string>{"outer@250", "inner@650", "inner@1050", "outer@1500"}));
  ticks.clear();
  session.advance(1000);
  EXPECT_TRUE(ticks.empty()) << "the outer dialog's run ended too";
}

// A tick whose handler opens a box, as a refresh that fails tells why: the
// user reads the box for a second, and no tick runs inside that handler.
TEST_F(Timers, ABoxOpenOverTheDialogHoldsItsTicksAndNoTickRunsInsideAnother) {
  TestDialog dialog(outerTemplate);
  int depth = 0, deepest = 0, ticked = 0;
  std::vector<bool> coveredInBox;
  dialog.messageMap().onTimer(kFast, [&] {
    ++ticked;
    deepest = std::max(deepest, ++depth);
    if (ticked == 1) dialog.MessageBox("The registry cannot be read");
    --depth;
  });
  dialog.messageMap().onClick(kAsk, [&] { dialog.MessageBox("Sure?", "Attention", ui::Buttons::kYesNo); });
  session.setAnswerTime(1000);
  dialog.init = [&] {
    dialog.SetTimer(kFast, 100);
    return true;
  };
  session.open(dialog);
  session.advance(100);  // the first tick opens the box at 100; it closes at 1100
  EXPECT_EQ(session.now(), 1100);
  EXPECT_EQ(ticked, 1);
  EXPECT_EQ(deepest, 1);
  session.advance(100);
  EXPECT_EQ(ticked, 2);

  ui::headless::User user(dialog);
  user.click(kAsk);  // a box the user opened: no tick for its second either
  EXPECT_EQ(ticked, 2);
  EXPECT_FALSE(dialog.IsCovered());
  session.advance(100);
  EXPECT_EQ(ticked, 3);
}

TEST_F(Timers, OnlyAnOpenDialogThatHasNotEndedTicks) {
  TestDialog dialog(outerTemplate);
  record(dialog, kFast, "early");
  dialog.SetTimer(kFast, 100);  // before the run: its period starts with the run
  session.advance(250);
  EXPECT_TRUE(ticks.empty());
  EXPECT_FALSE(dialog.IsCovered()) << "a dialog that is not open is covered by nothing";
  session.open(dialog);
  session.advance(100);
  EXPECT_EQ(ticks, std::vector<std::string>{"early@350"});

  dialog.EndDialog(ui::kIdOk);
  session.advance(1000);
  EXPECT_EQ(ticks, std::vector<std::string>{"early@350"});

  // A handler that ends its dialog gets no tick after.
  TestDialog ending(outerTemplate);
  int endingTicks = 0;
  ending.messageMap().onTimer(kFast, [&] {
    ++endingTicks;
    ending.EndDialog(ui::kIdCancel);
  });
  ending.init = [&] {
    ending.SetTimer(kFast, 10);
    return true;
  };
  session.onModal([&](ui::headless::User&) { session.advance(100); });
  EXPECT_EQ(ending.DoModal(), ui::kIdCancel);
  EXPECT_EQ(endingTicks, 1);
}

}  // namespace
