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

// Members are built in the order declared: dialog is made from tmpl and user from dialog, so their
// order must stay. The recorder hears of the new view although no test opens the dialog through
// it.
class ListViews : public ::testing::Test {
 protected:
  struct Recorder : ui::headless::Session {
    std::vector<const ui::Control*> added;
    void controlAdded(ui::CDialog&, ui::Control& control) override { added.push_back(&control); }
  };
  Recorder session;
  ui::DialogTemplate tmpl = carbook_test::dialogTemplate({carbook_test::ctl(ui::ControlKind::kEdit, 20)});
  carbook_test::TestDialog dialog{tmpl};
  ui::headless::User user{dialog};

  // The template's one control has id 20, so kView is free until now. Three columns make 0 to 2
  // the valid sub-item indexes and 3 the first refused one.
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
  EXPECT_EQ(view.kind(), ui::ControlKind::kListView);
  EXPECT_EQ(view.rect().w, 538);
  ASSERT_EQ(view.columns().size(), 3u);
  EXPECT_EQ(view.columns()[2].heading, "Model");
  EXPECT_EQ(view.columns()[2].width, 205);
}

TEST_F(ListViews, ItemsGoWhereTheyAreInsertedWithTheirSubItems) {
  ui::ListView& view = make(true);
  for (const char* number : {"A1", "B2", "C3"}) {
    // Each insert at 0 moves the earlier items down, so the index returned is good only until the
    // next insert and the owner is set at once.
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

TEST_F(ListViews, SubItemsSetInAnyOrderKeepTheOthers) {
  ui::ListView& view = make(false);
  int at = view.InsertItem(0, "A1");
  EXPECT_TRUE(view.SetItemText(at, 2, "Volvo"));  // past an empty cell
  EXPECT_EQ(user.rows(kView), (Rows{{"A1", "", "Volvo"}}));
  EXPECT_TRUE(view.SetItemText(at, 1, "Ivanov"));
  EXPECT_TRUE(view.SetItemText(at, 0, "B22"));
  // Emptying the last cell must keep it as an empty cell; the row still has one text for each of
  // the three columns.
  EXPECT_TRUE(view.SetItemText(at, 2, ""));
  EXPECT_EQ(user.rows(kView), (Rows{{"B22", "Ivanov", ""}}));
  // A text ends at its first zero byte, as the registry's texts do.
  EXPECT_TRUE(view.SetItemText(at, 1, std::string("Petrov\0tail", 11)));
  // Length 11 is 6 letters, the zero byte and 4 letters of tail. Without it the literal would end
  // at the zero before reaching the view, and the check would prove nothing.
  EXPECT_EQ(user.rows(kView), (Rows{{"B22", "Petrov", ""}}));
}

TEST_F(ListViews, NextSelectedWalksTheUsersSelection) {
  ui::ListView& view = make(true);
  for (int i = 0; i < 5; ++i) view.InsertItem(i, std::to_string(i));
  EXPECT_EQ(view.GetNextSelected(-1), -1);
  // Given as 3, 1 but walked by rising index: from -1 comes 1, from 1 comes 3, and from 3 comes -1
  // for no more.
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
  // The call goes straight to the view with two items. The first one named wins, so 2 stays though
  // 0 is lower.
  view.userSetSelection({2, 0});
  EXPECT_EQ(user.selectedRows(kView), std::vector<int>{2});
}

// The view's order, by the items' column 0 texts.
std::vector<std::string> shown(const ui::ListView& view) {
  std::vector<std::string> out;
  // itemAt turns a row on screen into an item index, which GetItemText takes. Passing the row
  // itself would give the insertion order whatever the sort.
  for (int row = 0; row < view.GetItemCount(); ++row) out.push_back(view.GetItemText(view.itemAt(row), 0));
  return out;
}

TEST_F(ListViews, HeadingClicksSortTheViewOnlyAndAReloadUndoesIt) {
  ui::ListView& view = make(true);
  // Model texts in the program's collation: symbols, digits, Latin, Cyrillic
  // with ё after е; case folded, capitals first among equals.
  const std::vector<std::string> models = {"\xB8\xEB\xEA\xE0", "Volvo", "\xC5\xC7", "2CV", "volvo", "-"};
  // N plus the insertion index names each item, so N5 first in the sorted view means the text "-",
  // followed by 2CV, Volvo, volvo and the two Cyrillic texts.
  for (size_t i = 0; i < models.size(); ++i) {
    int at = view.InsertItem(static_cast<int>(i), "N" + std::to_string(i));
    view.SetItemText(at, 2, models[i]);
  }
  ASSERT_TRUE(user.selectRows(kView, {1, 4}));  // Volvo and volvo

  view.userSortBy(2);
  EXPECT_EQ(view.sortColumn(), 2);
  EXPECT_TRUE(view.sortAscending());
  EXPECT_EQ(shown(view), (std::vector<std::string>{"N5", "N3", "N1", "N4", "N2", "N0"}));
  view.userSortBy(2);
  EXPECT_FALSE(view.sortAscending());
  EXPECT_EQ(shown(view), (std::vector<std::string>{"N0", "N2", "N4", "N1", "N3", "N5"}));
  view.userSortBy(0);
  EXPECT_TRUE(view.sortAscending()) << "another column starts ascending";

  // Items, texts and the selection are the program's as before.
  EXPECT_EQ(view.GetItemText(1, 2), "Volvo");
  // Still items 1 and 4, although under the ascending sort by model they stood in rows 2 and 3:
  // the selection is kept by item, not by row.
  EXPECT_EQ(view.GetNextSelected(-1), 1);
  EXPECT_EQ(view.GetNextSelected(1), 4);

  view.InsertItem(0, "new");
  EXPECT_EQ(view.sortColumn(), -1);
  EXPECT_EQ(view.itemAt(0), 0);
  view.userSortBy(0);
  unsigned resets = view.resets();
  view.DeleteAllItems();
  EXPECT_EQ(view.sortColumn(), -1);
  EXPECT_EQ(view.resets(), resets + 1);
  view.userSortBy(7);  // no such column
  EXPECT_EQ(view.sortColumn(), -1);
}

TEST_F(ListViews, SelectionCopiesAsTabSeparatedLinesInTheViewsOrder) {
  ui::ListView& view = make(true);
  EXPECT_EQ(view.selectionAsText(), "");
  const Rows cars = {
      {"B2", "\xCF\xE5\xF2\xF0\xEE\xE2", "Lada"}, {"A1", "Kim\tJr", "Volvo"}, {"C3", "", "Audi"}};
  for (size_t i = 0; i < cars.size(); ++i) {
    int at = view.InsertItem(static_cast<int>(i), cars[i][0]);
    view.SetItemText(at, 1, cars[i][1]);
    view.SetItemText(at, 2, cars[i][2]);
  }
  ASSERT_TRUE(user.selectRows(kView, {0, 1, 2}));
  // Each line ends with a newline, the empty owner keeps its place between two tabs, and the tab
  // inside the second owner becomes a space so that it can't pass for a column break.
  EXPECT_EQ(view.selectionAsText(), "B2\t\xCF\xE5\xF2\xF0\xEE\xE2\tLada\nA1\tKim Jr\tVolvo\nC3\t\tAudi\n");
  view.userSortBy(0);
  // The numbers are item indexes even now: the view shows A1, B2, C3, so as rows 0 and 2 they
  // would mean A1 and C3.
  ASSERT_TRUE(user.selectRows(kView, {0, 2}));  // items B2 and C3
  EXPECT_EQ(view.selectionAsText(), "B2\t\xCF\xE5\xF2\xF0\xEE\xE2\tLada\nC3\t\tAudi\n");
}

}  // namespace
