#pragma once
// Sorted combo and list boxes show records by name.

#include <string>
#include <vector>

#include "ui/combo_box.h"

// Empties the control and adds the name of every record in file order; the
// control sorts them.
template <class Control, class Record>
void fillNames(Control& control, const std::vector<Record>& records) {
  control.ResetContent();
  for (const Record& record : records) control.AddString(record.name);
}

// The selected entry's text; empty without a selection.
inline std::string selectedText(const ui::ComboBox& combo) {
  const int selection = combo.GetCurSel();
  return selection < 0 ? std::string() : combo.GetLBText(selection);
}
