/*
 * Runs the About box on the headless UI: each case's action is played inside the modal callback,
 * and DoModal's result is checked once the run is over. A separate test reads the initial focus.
 */
#include "app/about_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "resources/ids.h"
#include "ui/headless/headless.h"

namespace {

using ui::headless::Session;
using ui::headless::User;

struct CloseCase {
  const char* how;
  std::function<void(User&)> act;
  // What DoModal must return: kIdOk for Enter and OK, kIdCancel for Escape and the close box.
  int result;
};

class AboutClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(AboutClose, EndsTheBox) {
  Session session;
  // Starts false, so the check after the run also fails if the callback never ran.
  bool closed = false;
  session.onModal([&](User& user) {
    EXPECT_EQ(user.text(ids::about::Ok), "OK");
    GetParam().act(user);
    closed = user.ended();
  });
  CAboutDlg dlg;
  EXPECT_EQ(dlg.DoModal(), GetParam().result);
  EXPECT_TRUE(closed) << GetParam().how << " left the box open";
  EXPECT_EQ(session.modalRuns(), std::vector<std::string>{"About Carbook"});
  EXPECT_TRUE(session.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AboutClose,
    ::testing::Values(CloseCase{"Enter", [](User& u) { u.enter(); }, ui::kIdOk},
                      CloseCase{"Escape", [](User& u) { u.escape(); }, ui::kIdCancel},
                      CloseCase{"OK", [](User& u) { u.click(ids::about::Ok); }, ui::kIdOk},
                      CloseCase{"close box", [](User& u) { u.close(); }, ui::kIdCancel}));

// Enter on the focused OK closes it, whatever the default handling would do.
TEST(About, OpensWithOkFocused) {
  Session session;
  CAboutDlg dlg;
  session.open(dlg);
  // Attached with no input sent yet, so the focus read is the one the dialog opened with.
  User user(dlg);
  EXPECT_EQ(user.focusId(), ids::about::Ok);
}

}  // namespace
