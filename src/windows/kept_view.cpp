#include "windows/kept_view.h"

namespace kept_view {

std::set<std::string> selectedNumbers(const ui::ListView& list) {
  std::set<std::string> numbers;
  for (int item = list.GetNextSelected(-1); item >= 0; item = list.GetNextSelected(item))
    numbers.insert(list.GetItemText(item, 0));
  return numbers;
}

void selectNumbers(ui::ListView& list, const std::set<std::string>& numbers) {
  if (numbers.empty()) return;
  int topmost = -1;
  for (int row = 0; row < list.GetItemCount(); ++row) {
    const int item = list.itemAt(row);
    if (numbers.count(list.GetItemText(item, 0)) == 0) continue;
    list.SetItemState(item, true);
    if (topmost < 0) topmost = item;
  }
  if (topmost >= 0) list.EnsureVisible(topmost);
}

TypedTexts::TypedTexts(const ui::CDialog& dialog, std::vector<int> edits) : m_dialog(dialog) {
  for (int id : edits)
    if (auto* edit = dynamic_cast<ui::Edit*>(dialog.GetDlgItem(id))) m_texts.emplace_back(id, edit->GetWindowText());
}

void TypedTexts::restore() const {
  for (const auto& [id, text] : m_texts)
    if (auto* edit = dynamic_cast<ui::Edit*>(m_dialog.GetDlgItem(id))) {
      if (edit->GetWindowText() != text) edit->SetWindowText(text);
    }
}

void selectText(ui::ListBox& list, const std::string& text) {
  list.SetCurSel(-1);
  for (int entry = 0; entry < list.GetCount(); ++entry) {
    if (list.GetText(entry) != text) continue;
    list.SetCurSel(entry);
    return;
  }
}

}  // namespace kept_view
