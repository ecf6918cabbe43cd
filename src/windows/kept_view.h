#pragma once
// What the operator is doing in a window, kept across a reading of its
// lists that the operator did not ask for: the cars selected (by number),
// the list's scroll, the entries chosen (by record id).

#include <set>
#include <string>
#include <vector>

#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/list_view.h"

namespace kept_view {

// The numbers (column 0) of the selected items.
std::set<std::string> selectedNumbers(const ui::ListView& list);
// Selects the items of those numbers, a number no longer listed left out.
void selectNumbers(ui::ListView& list, const std::set<std::string>& numbers);

// Where the list is scrolled: the number of the car at the top of the view
// and its row.
struct TopRow {
  std::string number;
  int row = 0;
};
TopRow topRow(const ui::ListView& list);
// Scrolls the car of that number to the top again; when it is gone, the
// row it was at.
void scrollTo(ui::ListView& list, const TopRow& top);

// The id of the record named by the combo's chosen entry (the first of its
// name, as every lookup by text), -1 for none.
template <class Record>
int chosenId(const ui::ComboBox& combo, const std::vector<Record>& records) {
  const int selection = combo.GetCurSel();
  if (selection < 0) return -1;
  const std::string name = combo.GetLBText(selection);
  for (const Record& record : records)
    if (record.name == name) return record.id;
  return -1;
}

// Chooses the entry of the record of that id, under whatever name it has
// now; none when it is gone. Whether one is chosen.
template <class Record>
bool chooseId(ui::ComboBox& combo, const std::vector<Record>& records, int id) {
  combo.SetCurSel(-1);
  if (id < 0) return false;
  for (const Record& record : records) {
    if (record.id != id) continue;
    for (int entry = 0; entry < combo.GetCount(); ++entry) {
      if (combo.GetLBText(entry) != record.name) continue;
      combo.SetCurSel(entry);
      return true;
    }
  }
  return false;
}

inline std::string entryText(const ui::ComboBox& combo, int entry) {
  return combo.GetLBText(entry);
}
inline std::string entryText(const ui::ListBox& list, int entry) {
  return list.GetText(entry);
}

// Whether the control lists exactly the records' names: then it need not be
// filled again, and keeps its scroll.
template <class Control, class Record>
bool listsNames(const Control& control, const std::vector<Record>& records) {
  std::multiset<std::string> names, entries;
  for (const Record& record : records) names.insert(record.name);
  for (int entry = 0; entry < control.GetCount(); ++entry) entries.insert(entryText(control, entry));
  return names == entries;
}

// Fills the control with the records' names unless it lists them already.
template <class Control, class Record>
void refill(Control& control, const std::vector<Record>& records) {
  if (!listsNames(control, records)) {
    control.ResetContent();
    for (const Record& record : records) control.AddString(record.name);
  }
}

// Selects the list's first entry of exactly that text (none when it is
// gone); no notification.
void selectText(ui::ListBox& list, const std::string& text);

// Where a list box is scrolled: the text of the entry at its top, and its
// index.
struct TopEntry {
  std::string text;
  int index = 0;
};
TopEntry topEntry(const ui::ListBox& list);
// Scrolls the first entry of that text to the top again; when it is gone,
// the index it was at.
void scrollTo(ui::ListBox& list, const TopEntry& top);

}  // namespace kept_view
