/*
 * Keeps the selection and the edit text in step as entries are added, picked or typed over, and
 * calls changed() so an attached view is refreshed.
 */
#include "ui/combo_box.h"

#include "ui/dialog.h"

namespace ui {

void ComboBox::ResetContent() {
  entries_.clear();
  selection_ = -1;
  editText_.clear();
  changed();
}

int ComboBox::AddString(const std::string& text) {
  int index = entries_.insert(text, hasStyle(kSorted));
  // An entry put at or before the selected one pushes it down: selection 2 and an insert at 2 give
  // 3, while -1 is below any index and stays.
  if (selection_ >= index) ++selection_;
  changed();
  return index;
}

int ComboBox::SetCurSel(int index) {
  if (index < 0 || index >= GetCount()) {
    selection_ = -1;
    editText_.clear();
    changed();
    return -1;
  }
  selection_ = index;
  editText_ = std::string(entries_.at(index));
  changed();
  return index;
}

std::string ComboBox::GetLBText(int index) const {
  return index >= 0 && index < GetCount() ? std::string(entries_.at(index)) : std::string();
}

void ComboBox::userSelect(int index) {
  if (index < 0 || index >= GetCount()) return;
  SetCurSel(index);
  owner().notify(id(), Event::kSelChange);
}

void ComboBox::userType(const std::string& text) {
  editText_ = text;
  changed();
}

}  // namespace ui
