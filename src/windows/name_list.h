#pragma once
// Sorted combo and list boxes show records by name.

#include <vector>

// Empties the control and adds the name of every record in file order; the
// control sorts them.
template <class Control, class Record>
void fillNames(Control& control, const std::vector<Record>& records) {
  control.ResetContent();
  for (const Record& record : records) control.AddString(record.name);
}
