#pragma once

#include <string>

#include "ui/control.h"
#include "ui/entries.h"

namespace ui {

class ListBox : public Control {
 public:
  using Control::Control;

  void ResetContent();
  // Sorted list boxes insert at the collation position (after equal
  // entries); returns the new entry's index.
  int AddString(const std::string& text);
  // Returns the number of entries left, or -1 for a bad index. A deleted
  // selected entry leaves no selection.
  int DeleteString(int index);
  int GetCount() const { return entries_.size(); }
  int GetCurSel() const { return selection_; }
  int SetCurSel(int index);  // program selection, no notification; -1 clears
  std::string GetText(int index) const;
  // Selects (without notification) the first entry after `startAfter`
  // (-1: from the top), wrapping round, that begins with `prefix`, letters
  // folded as the sort order folds them. Returns its index, or -1 with the
  // selection unchanged.
  int SelectString(int startAfter, const std::string& prefix);

  // The user picks entry `index`: the selection-change handler runs (the
  // list box notifies only with the Notify style).
  void userSelect(int index);
  // The user types `typed` (what they typed since their last pause) into
  // the focused list: the first entry from the top that begins with it is
  // selected as by userSelect. False, with nothing changed, when none does.
  bool userTypeAhead(const std::string& typed);
  // What a view mirrors: the entries, in the control's order.
  const Entries& entries() const { return entries_; }

 private:
  Entries entries_;
  int selection_ = -1;
};

}  // namespace ui
