#pragma once
// Sorted combo and list boxes show records by name.

#include <utility>
#include <vector>

#include "registry/status.h"

// The records read, or none when the table could not be read: a list
// filled from a table that another program holds past the wait comes up
// empty, and the next read fills it.
template <class Record>
std::vector<Record> readOrEmpty(registry::Result<std::vector<Record>> records) {
  return records ? std::move(*records) : std::vector<Record>();
}

// Empties the control and adds the name of every record in file order; the
// control sorts them.
template <class Control, class Record>
void fillNames(Control& control, const std::vector<Record>& records) {
  control.ResetContent();
  for (const Record& record : records) control.AddString(record.name);
}
