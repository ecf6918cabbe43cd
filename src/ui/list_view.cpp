#include "ui/list_view.h"

#include <algorithm>
#include <utility>

namespace ui {

ListView::ListView(CDialog& owner, int id, Rect pixels, bool multipleSelection)
    : Control(owner, ControlKind::ListView, id, {}, pixels, Border), multiple_(multipleSelection) {}

void ListView::SetExtendedStyle(unsigned styles) {
  extendedStyle_ = styles;
  changed();
}

int ListView::InsertColumn(int index, const std::string& heading, int widthPixels) {
  index = std::clamp(index, 0, static_cast<int>(columns_.size()));
  columns_.insert(columns_.begin() + index, Column{heading, widthPixels});
  changed();
  return index;
}

int ListView::InsertItem(int index, std::string text) {
  index = std::clamp(index, 0, GetItemCount());
  Item item;
  item.cells.reserve(std::max<std::size_t>(1, columns_.size()));
  item.cells.push_back(std::move(text));
  items_.insert(items_.begin() + index, std::move(item));
  changed();
  return index;
}

bool ListView::SetItemText(int item, int column, std::string text) {
  if (item < 0 || item >= GetItemCount() || column < 0) return false;
  if (!columns_.empty() && column >= static_cast<int>(columns_.size())) return false;
  auto& cells = items_[item].cells;
  if (cells.size() <= static_cast<size_t>(column)) cells.resize(column + 1);
  cells[column] = std::move(text);
  changed();
  return true;
}

std::string ListView::GetItemText(int item, int column) const {
  if (item < 0 || item >= GetItemCount() || column < 0) return {};
  const auto& cells = items_[item].cells;
  return static_cast<size_t>(column) < cells.size() ? cells[column] : std::string();
}

void ListView::DeleteAllItems() {
  items_.clear();
  changed();
}

int ListView::GetNextSelected(int after) const {
  for (int i = std::max(after + 1, 0); i < GetItemCount(); ++i)
    if (items_[i].selected) return i;
  return -1;
}

bool ListView::isSelected(int item) const {
  return item >= 0 && item < GetItemCount() && items_[item].selected;
}

void ListView::userSetSelection(const std::vector<int>& items) {
  for (auto& item : items_) item.selected = false;
  for (int i : items) {
    if (i < 0 || i >= GetItemCount()) continue;
    items_[i].selected = true;
    if (!multiple_) break;
  }
  changed();
}

}  // namespace ui
