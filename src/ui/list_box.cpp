/*
 * Keeps a list box's entries, selected index and scroll state, calling changed() after the
 * program's edits. The user's picks and type-ahead go through the same SetCurSel the program
 * calls, with the notification added on top. Program scrolling is a stored request with a running
 * count for a backend to act on.
 */
#include "ui/list_box.h"

#include "text/compare.h"
#include "ui/dialog.h"

namespace ui {

void ListBox::ResetContent() {
  entries_.clear();
  selection_ = -1;
  scrolledTop_ = 0;
  topRequest_ = -1;  // a request for an entry gone is void
  changed();
}

int ListBox::AddString(const std::string& text) {
  int index = entries_.insert(text, hasStyle(kSorted));
  // The selection follows its entry: with entry 2 selected, an insert at 1 makes it 3.
  if (selection_ >= index) ++selection_;
  changed();
  return index;
}

int ListBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return -1;
  entries_.erase(index);
  if (selection_ == index)
    selection_ = -1;
  else if (selection_ > index)
    --selection_;
  changed();
  return GetCount();
}

int ListBox::SetCurSel(int index) {
  selection_ = index >= 0 && index < GetCount() ? index : -1;
  changed();
  return selection_;
}

std::string ListBox::GetText(int index) const {
  return index >= 0 && index < GetCount() ? std::string(entries_.at(index)) : std::string();
}

int ListBox::SelectString(int startAfter, const std::string& prefix) {
  int count = GetCount();
  int start = startAfter >= 0 && startAfter < count ? startAfter + 1 : 0;
  for (int i = 0; i < count; ++i) {
    // The entry at startAfter is tried last: of 5 entries, startAfter 3 tries 4, 0, 1, 2, 3.
    int index = (start + i) % count;
    if (text::startsWithFolded(entries_.at(index), prefix)) return SetCurSel(index);
  }
  return -1;
}

void ListBox::userSelect(int index) {
  // SetCurSel would take a bad index as a request to clear the selection.
  if (index < 0 || index >= GetCount()) return;
  SetCurSel(index);
  if (hasStyle(kNotify)) owner().notify(id(), Event::kSelChange);
}

bool ListBox::userTypeAhead(const std::string& typed) {
  int index = entries_.firstStartingWith(typed);
  if (index < 0) return false;
  userSelect(index);
  return true;
}

int ListBox::GetTopIndex() const {
  return topSource_ ? topSource_() : scrolledTop_;
}

int ListBox::SetTopIndex(int index) {
  if (index < 0 || index >= GetCount()) return -1;
  topRequest_ = index;
  scrolledTop_ = index;
  ++topRequests_;
  changed();
  return 0;
}

void ListBox::userScrollTo(int index) {
  if (index >= 0 && index < GetCount()) scrolledTop_ = index;
}

}  // namespace ui
