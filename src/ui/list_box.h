#pragma once

#include <functional>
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

  // The entry shown at the top of the list, where the user scrolled it (0
  // after ResetContent). The program scrolls the list so that `index` shows
  // at its top, as far as the entries below it reach; -1 (LB_ERR) for an
  // index out of range, else 0.
  int GetTopIndex() const;
  int SetTopIndex(int index);
  // For backends: how the shown list tells its top entry (none: the last
  // one scrolled to), and the program's last request and their count: a
  // backend scrolls on each new one.
  void setTopIndexSource(std::function<int()> source) { topSource_ = std::move(source); }
  int topIndexRequested() const { return topRequest_; }
  unsigned topRequests() const { return topRequests_; }
  // The user scrolls the list so that `index` is at the top.
  void userScrollTo(int index);

 private:
  Entries entries_;
  int selection_ = -1;
  int scrolledTop_ = 0;
  int topRequest_ = -1;
  unsigned topRequests_ = 0;
  std::function<int()> topSource_;
};

}  // namespace ui
