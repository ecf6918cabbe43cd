/*
 * Takes down selection and scroll before a list is refilled and puts them back afterwards. Entries
 * are matched by text because their indexes may shift between the two readings.
 */
#include "windows/kept_view.h"

#include <algorithm>

namespace kept_view {

std::set<std::string> selectedNumbers(const ui::ListView& list) {
  std::set<std::string> numbers;
  for (int item = list.GetNextSelected(-1); item >= 0; item = list.GetNextSelected(item))
    numbers.insert(list.GetItemText(item, 0));
  return numbers;
}

void selectNumbers(ui::ListView& list, const std::set<std::string>& numbers) {
  if (numbers.empty()) return;
  for (int item = 0; item < list.GetItemCount(); ++item)
    if (numbers.count(list.GetItemText(item, 0)) != 0) list.SetItemState(item, true);
}

TopRow topRow(const ui::ListView& list) {
  // A row is a place on screen and an item an index in the list, so itemAt() translates before the
  // number is read.
  const int row = list.topRow();
  return TopRow{list.GetItemText(list.itemAt(row), 0), row};
}

void scrollTo(ui::ListView& list, const TopRow& top) {
  const int rows = list.GetItemCount();
  if (rows == 0 || (top.row == 0 && top.number.empty())) return;
  for (int row = 0; row < rows; ++row) {
    if (list.GetItemText(list.itemAt(row), 0) != top.number) continue;
    if (row > 0) list.ScrollToTopRow(row);
    return;
  }
  // The car is gone: a view that began at row 8 of a list now 5 rows long goes to row 4.
  if (top.row > 0) list.ScrollToTopRow(std::min(top.row, rows - 1));
}

void selectText(ui::ListBox& list, const std::string& text) {
  list.SetCurSel(-1);
  for (int entry = 0; entry < list.GetCount(); ++entry) {
    if (list.GetText(entry) != text) continue;
    list.SetCurSel(entry);
    return;
  }
}

TopEntry topEntry(const ui::ListBox& list) {
  const int index = list.GetTopIndex();
  return TopEntry{list.GetText(index), index};
}

void scrollTo(ui::ListBox& list, const TopEntry& top) {
  const int entries = list.GetCount();
  // A list at its top stays there, even when new entries now sort above the remembered one.
  if (entries == 0 || top.index == 0) return;
  for (int entry = 0; entry < entries; ++entry) {
    if (list.GetText(entry) != top.text) continue;
    list.SetTopIndex(entry);
    return;
  }
  list.SetTopIndex(std::min(top.index, entries - 1));
}

}  // namespace kept_view
