// Sorted insertion, select-string and the notifications of combo and list
// boxes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_dialog.h"
#include "text/cp1251.h"
#include "ui/headless/headless.h"

namespace {

using carbook_test::ctl;
using carbook_test::TestDialog;
using ui::ControlKind;

constexpr int kSortedCombo = 10;
constexpr int kPlainCombo = 11;
constexpr int kNotifyList = 12;
constexpr int kSilentList = 13;

class SortedControls : public ::testing::Test {
 protected:
  ui::headless::Session session;
  ui::DialogTemplate tmpl = carbook_test::dialogTemplate({
      ctl(ControlKind::kComboBox, kSortedCombo, ui::kDropDown | ui::kSorted),
      ctl(ControlKind::kComboBox, kPlainCombo, ui::kDropDown),
      ctl(ControlKind::kListBox, kNotifyList, ui::kSorted | ui::kNotify),
      ctl(ControlKind::kListBox, kSilentList, ui::kSorted),
  });
  TestDialog dialog{tmpl};
  ui::headless::User user{dialog};
  std::vector<int> changes;  // ids whose selection-change handler ran

  void SetUp() override {
    // All four ids get a handler, the silent list too, so its absence from changes shows that the
    // control raised nothing, not that nobody listened. The id is captured by value since the loop
    // variable ends with its iteration.
    for (int id : {kSortedCombo, kPlainCombo, kNotifyList, kSilentList})
      dialog.messageMap().onSelChange(id, [this, id] { changes.push_back(id); });
    session.open(dialog);
  }
  // The caller must name the type that matches the id's kind; tests that loop over both kinds
  // choose between combo and list first.
  ui::ComboBox& combo(int id) { return dialog.item<ui::ComboBox>(id); }
  ui::ListBox& list(int id) { return dialog.item<ui::ListBox>(id); }
};

struct OrderCase {
  const char* name;
  std::vector<std::string> added;     // UTF-8, in this order
  std::vector<std::string> expected;  // UTF-8, as the control shows them
};

class SortedOrder : public SortedControls, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SortedOrder, ComboAndListBoxKeepTheCollationOrder) {
  for (int id : {kSortedCombo, kNotifyList}) {
    for (const auto& entry : GetParam().added) {
      // Entries go in and come back as CP1251 bytes, while user.entries gives UTF-8, so only the
      // former need converting.
      std::string cp = text::cp1251(entry);
      int at = id == kSortedCombo ? combo(id).AddString(cp) : list(id).AddString(cp);
      // The index returned is where the entry now stands.
      EXPECT_EQ(id == kSortedCombo ? combo(id).GetLBText(at) : list(id).GetText(at), cp) << entry;
    }
    EXPECT_EQ(user.entries(id), GetParam().expected) << "control " << id;
  }
}

// Two orders are easy to misjudge. Digits compare one by one, so 10 precedes 2 because 1 is below
// 2. And ё is a letter of its own after е: were the two folded together, ёж would stand before
// ель. The case names become test names, so they hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortedOrder,
    ::testing::Values(OrderCase{"LatinCaseFoldsUpperFirst", {"b", "A", "a", "B"}, {"A", "a", "B", "b"}},
                      OrderCase{"SymbolsDigitsLatinCyrillic",
                                {"Яблоко", "apple", "1st", "-x"},
                                {"-x", "1st", "apple", "Яблоко"}},
                      OrderCase{"DigitsByCharacterNotValue", {"9", "10", "2"}, {"10", "2", "9"}},
                      OrderCase{"CyrillicCaseFoldsUpperFirst",
                                {"борис", "Анна", "анна", "Борис"},
                                {"Анна", "анна", "Борис", "борис"}},
                      OrderCase{"YoComesRightAfterYe",
                                {"жук", "ёж", "ель", "Ёлка", "еда"},
                                {"еда", "ель", "ёж", "Ёлка", "жук"}},
                      OrderCase{"LatinLookalikeBeforeCyrillic", {"с", "c"}, {"c", "с"}},
                      OrderCase{"PrefixFirst", {"ab", "a", "abc"}, {"a", "ab", "abc"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SortedControls, AnEqualEntryGoesAfterTheOnesAlreadyThere) {
  for (int id : {kSortedCombo, kNotifyList}) {
    auto add = [&](const char* s) {
      return id == kSortedCombo ? combo(id).AddString(s) : list(id).AddString(s);
    };
    add("b");
    add("a");
    // The entries are a, b here. The new b lands after the old one at 2, then the new a after its
    // twin at 1, giving a, a, b, b.
    EXPECT_EQ(add("b"), 2);
    EXPECT_EQ(add("a"), 1);
  }
}

TEST_F(SortedControls, UnsortedComboKeepsTheOrderOfAdding) {
  for (const char* s : {"By number", "By owner", "By model"}) combo(kPlainCombo).AddString(s);
  EXPECT_EQ(user.entries(kPlainCombo), (std::vector<std::string>{"By number", "By owner", "By model"}));
}

TEST_F(SortedControls, SelectionStaysOnItsEntryWhenOthersComeAndGo) {
  ui::ListBox& l = list(kSilentList);
  for (const char* s : {"b", "d"}) l.AddString(s);
  l.SetCurSel(1);  // "d"
  // The new entry moves d from index 1 to 2 and the deletion moves it back, so the selection must
  // follow the entry and not its number.
  l.AddString("a");
  EXPECT_EQ(user.selected(kSilentList), "d");
  l.DeleteString(0);
  EXPECT_EQ(user.selected(kSilentList), "d");
  // Deleting the selected entry leaves nothing selected; the selection does not pass to b.
  EXPECT_EQ(l.DeleteString(1), 1);
  EXPECT_EQ(l.GetCurSel(), -1);
  EXPECT_EQ(l.DeleteString(5), -1);

  ui::ComboBox& c = combo(kSortedCombo);
  c.AddString("m");
  c.SetCurSel(0);
  c.AddString("a");
  EXPECT_EQ(user.selected(kSortedCombo), "m");
}

struct FindCase {
  int startAfter;
  const char* prefix;  // UTF-8
  int expected;
};

TEST_F(SortedControls, SelectStringFindsTheNextEntryByFoldedPrefixAndWraps) {
  ui::ListBox& l = list(kNotifyList);
  for (const char* s : {"борщ", "Ёлка", "abd", "Борис", "Abc"}) l.AddString(text::cp1251(s));
  ASSERT_EQ(user.entries(kNotifyList), (std::vector<std::string>{"Abc", "abd", "Борис", "борщ", "Ёлка"}));

  // The search begins just after startAfter, with -1 for the top, and wraps. From 3, бОр passes
  // Ёлка, Abc and abd and stops at Борис, 2. ЕЛ misses Ёлка because е and ё differ, and 7, past
  // the end, still finds abd.
  const FindCase cases[] = {
      {-1, "ab", 0}, {0, "ab", 1},  {1, "ab", 0},   {-1, "БОР", 2}, {2, "бор", 3},
      {3, "бОр", 2}, {-1, "ёл", 4}, {-1, "ЕЛ", -1}, {7, "abd", 1},
  };
  for (const auto& c : cases) {
    l.SetCurSel(0);
    int want = c.expected < 0 ? 0 : c.expected;  // a miss leaves the selection
    EXPECT_EQ(l.SelectString(c.startAfter, text::cp1251(c.prefix)), c.expected)
        << c.startAfter << " " << c.prefix;
    EXPECT_EQ(l.GetCurSel(), want) << c.startAfter << " " << c.prefix;
  }
  EXPECT_TRUE(changes.empty()) << "select-string is the program's selection";
}

TEST_F(SortedControls, OnlyTheUsersSelectionNotifies) {
  for (int id : {kSortedCombo, kNotifyList, kSilentList}) {
    auto& c = *dialog.GetDlgItem(id);
    if (c.kind() == ControlKind::kComboBox) {
      combo(id).AddString("one");
      combo(id).AddString("two");
      combo(id).SetCurSel(1);
    } else {
      list(id).AddString("one");
      list(id).AddString("two");
      list(id).SetCurSel(1);
      // This moves the selection back to one, so choosing two in each list later is a real change.
      list(id).SelectString(-1, "o");
    }
  }
  EXPECT_TRUE(changes.empty());

  // The handler sees the new selection.
  int seen = -1;
  // Registering again replaces the fixture's handler for this id, so the combo's choice does not
  // show up in changes below.
  dialog.messageMap().onSelChange(kSortedCombo, [&] { seen = combo(kSortedCombo).GetCurSel(); });
  EXPECT_TRUE(user.choose(kSortedCombo, "one"));
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(user.text(kSortedCombo), "one");

  EXPECT_TRUE(user.choose(kNotifyList, "two"));
  EXPECT_TRUE(user.choose(kSilentList, "two"));  // no Notify style: silent
  EXPECT_EQ(changes, std::vector<int>{kNotifyList});
  EXPECT_EQ(user.selected(kSilentList), "two");
}

TEST_F(SortedControls, TypingIntoAFocusedListBoxSelectsTheFirstEntryBeginningWithIt) {
  ui::ListBox& l = list(kNotifyList);
  for (const char* s : {"Центр", "вокзал", "Вокзальный", "Abc"}) l.AddString(text::cp1251(s));
  EXPECT_TRUE(l.userTypeAhead(text::cp1251("ВОКЗАЛЬ")));
  EXPECT_EQ(user.selected(kNotifyList), "Вокзальный");
  EXPECT_EQ(changes, std::vector<int>{kNotifyList}) << "the user's selection notifies";
  // The search runs from the top, not onward from the selected Вокзальный, so the shorter вокзал
  // above it is found.
  EXPECT_TRUE(l.userTypeAhead(text::cp1251("в")));
  EXPECT_EQ(user.selected(kNotifyList), "вокзал");
  // Drops the notifications of the two hits, so the last check covers the miss alone.
  changes.clear();
  EXPECT_FALSE(l.userTypeAhead(text::cp1251("ю")));
  EXPECT_EQ(user.selected(kNotifyList), "вокзал") << "a miss keeps the selection";
  EXPECT_TRUE(changes.empty());
}

TEST_F(SortedControls, TypingIntoAComboRaisesNothingAndKeepsTheSelection) {
  combo(kSortedCombo).AddString("one");
  ASSERT_TRUE(user.choose(kSortedCombo, "one"));
  changes.clear();
  EXPECT_TRUE(user.type(kSortedCombo, "typed"));
  EXPECT_EQ(user.text(kSortedCombo), "typed");
  // The edit text and the list selection are separate: the typed text matches no entry and the
  // chosen one stays.
  EXPECT_EQ(user.selected(kSortedCombo), "one");
  EXPECT_TRUE(changes.empty());

  // Emptying the combo clears the typed text along with the entries and the selection; with none
  // left, index 3 is refused with -1.
  combo(kSortedCombo).ResetContent();
  EXPECT_EQ(user.selection(kSortedCombo), -1);
  EXPECT_EQ(user.text(kSortedCombo), "");
  EXPECT_EQ(combo(kSortedCombo).SetCurSel(3), -1);
}

}  // namespace
