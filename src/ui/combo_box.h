#pragma once
// A drop-down combo box with an edit field. Only the selected entry counts;
// text typed into the edit field is shown but read by nothing.

#include <string>

#include "ui/control.h"
#include "ui/entries.h"

namespace ui {

class ComboBox : public Control {
 public:
  using Control::Control;

  void ResetContent();
  // Sorted combos insert at the collation position (after equal entries);
  // returns the new entry's index.
  int AddString(const std::string& text);
  int GetCount() const { return entries_.size(); }
  // -1 when nothing is selected.
  int GetCurSel() const { return selection_; }
  // Selects from the program (no notification); -1 clears. Returns the
  // index, or -1 when it is out of range (the selection is then cleared).
  int SetCurSel(int index);
  std::string GetLBText(int index) const;
  // What the edit field shows: the selected entry, or what the user typed.
  const std::string& editText() const { return editText_; }
  // What a view mirrors: the entries, in the control's order.
  const Entries& entries() const { return entries_; }

  // The user picks entry `index`: the selection-change handler runs.
  void userSelect(int index);
  // The user types into the edit field: no handler runs, the selection
  // stays.
  void userType(const std::string& text);

 private:
  Entries entries_;
  int selection_ = -1;
  std::string editText_;
};

}  // namespace ui
