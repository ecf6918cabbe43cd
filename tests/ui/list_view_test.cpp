// The list view a dialog makes at initialisation: columns, items at a
// position, sub-items and the selection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_dialog.h"
#include "ui/headless/headless.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

constexpr int kView = 1;

class ListViews : public ::testing::Test {
 protected:
  struct Recorder : ui::headless::Session {
    std::vector<const ui::Control*> added;
    void controlAdded(ui::CDialog&, ui::Control& control) override { added.push_back(&control); }
  };
  Recorder session;
  ui::DialogTemplate tmpl = carbook_test::dialogTemplate({carbook_test::ctl(ui::ControlKind::Edit, 20)});
  carbook_test::TestDialog dialog{tmpl};
  ui::headless::User user{dialog};

  ui::ListView& make(bool multiple) {
    ui::ListView* view = dialog.CreateListView(kView, {11, 125, 538, 225}, multiple);
    view->SetExtendedStyle(ui::kLvsExFullRowSelect | ui::kLvsExGridLines);
    view->InsertColumn(0, "Number", 175);
    view->InsertColumn(1, "Owner", 150);
    view->InsertColumn(2, "Model", 205);
    return *view;
  }
};

TEST_F(ListViews, JoinsTheDialogAfterItsTemplateControls) {
  ui::ListView& view = make(true);
  EXPECT_EQ(dialog.GetDlgItem(kView), &view);
  EXPECT_EQ(dialog.controls().back().get(), &view);
  EXPECT_EQ(session.added, std::vector<const ui::Control*>{&view});
  EXPECT_EQ(view.kind(), ui::ControlKind::ListView);
  EXPECT_EQ(view.rect().w, 538);
  ASSERT_EQ(view.columns().size(), 3u);
  EXPECT_EQ(view.columns()[2].heading, "Model");
  EXPECT_EQ(view.columns()[2].width, 205);
}

TEST_F(ListViews, ItemsGoWhereTheyAreInsertedWithTheirSubItems) {
  ui::ListView& view = make(true);
  for (const char* number : {"A1", "B2", "C3"}) {
    int at = view.InsertItem(0, number);  // newest first, as the car list fills
    EXPECT_TRUE(view.SetItemText(at, 1, std::string("owner of ") + number));
  }
  EXPECT_EQ(view.InsertItem(99, "Z9"), 3);  // past the end: appended
  EXPECT_FALSE(view.SetItemText(3, 3, "no such column"));
  EXPECT_FALSE(view.SetItemText(4, 0, "no such item"));
  EXPECT_EQ(
      user.rows(kView),
      (Rows{
          {"C3", "owner of C3", ""}, {"B2", "owner of B2", ""}, {"A1", "owner of A1", ""}, {"Z9", "", ""}}));
  EXPECT_EQ(view.GetItemText(1, 1), "owner of B2");
  EXPECT_EQ(view.GetItemText(7, 0), "");

  view.DeleteAllItems();
  EXPECT_EQ(view.GetItemCount(), 0);
  EXPECT_TRUE(user.rows(kView).empty());
}

TEST_F(ListViews, NextSelectedWalksTheUsersSelection) {
  ui::ListView& view = make(true);
  for (int i = 0; i < 5; ++i) view.InsertItem(i, std::to_string(i));
  EXPECT_EQ(view.GetNextSelected(-1), -1);
  ASSERT_TRUE(user.selectRows(kView, {3, 1}));
  EXPECT_EQ(view.GetNextSelected(-1), 1);
  EXPECT_EQ(view.GetNextSelected(1), 3);
  EXPECT_EQ(view.GetNextSelected(3), -1);
  ASSERT_TRUE(user.selectRows(kView, {4}));  // replaces the selection
  EXPECT_EQ(user.selectedRows(kView), std::vector<int>{4});
  view.InsertItem(0, "new");
  EXPECT_EQ(user.selectedRows(kView), std::vector<int>{5}) << "the selection stays with its item";
}

TEST_F(ListViews, SingleSelectionKeepsOneItem) {
  ui::ListView& view = make(false);
  for (int i = 0; i < 3; ++i) view.InsertItem(i, std::to_string(i));
  view.userSetSelection({2, 0});
  EXPECT_EQ(user.selectedRows(kView), std::vector<int>{2});
}

}  // namespace
