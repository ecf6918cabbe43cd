#include "ui/list_view.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "text/compare.h"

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
  unsort();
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
  unsort();
  visibleItem_ = -1;  // a request for an item gone is void
  ++resets_;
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

bool ListView::SetItemState(int item, bool selected) {
  if (item < 0 || item >= GetItemCount()) return false;
  items_[item].selected = selected;
  changed();
  return true;
}

bool ListView::EnsureVisible(int item) {
  if (item < 0 || item >= GetItemCount()) return false;
  visibleItem_ = item;
  ++visibleRequests_;
  changed();
  return true;
}

void ListView::userSortBy(int column) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  SortItems(column, column == sortColumn_ ? !ascending_ : true);
  for (int row = 0; row < GetItemCount(); ++row) {
    if (items_[itemAt(row)].selected) {
      EnsureVisible(itemAt(row));
      break;
    }
  }
}

void ListView::SortItems(int column, bool ascending) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  ascending_ = ascending;
  sortColumn_ = column;
  order_.resize(items_.size());
  std::iota(order_.begin(), order_.end(), 0);
  // Stable, so equal texts keep the items' own order in either direction.
  std::stable_sort(order_.begin(), order_.end(), [this, column](int a, int b) {
    int c = text::collate(GetItemText(a, column), GetItemText(b, column));
    return ascending_ ? c < 0 : c > 0;
  });
  changed();
}

int ListView::itemAt(int row) const {
  if (row < 0 || row >= GetItemCount()) return -1;
  return order_.empty() ? row : order_[static_cast<size_t>(row)];
}

int ListView::rowOf(int item) const {
  if (item < 0 || item >= GetItemCount()) return -1;
  if (order_.empty()) return item;
  return static_cast<int>(std::find(order_.begin(), order_.end(), item) - order_.begin());
}

std::string ListView::selectionAsText() const {
  std::string out;
  int columns = std::max<int>(1, static_cast<int>(columns_.size()));
  for (int row = 0; row < GetItemCount(); ++row) {
    int item = itemAt(row);
    if (!items_[item].selected) continue;
    for (int column = 0; column < columns; ++column) {
      if (column > 0) out += '\t';
      for (char ch : GetItemText(item, column)) out += ch == '\t' || ch == '\n' || ch == '\r' ? ' ' : ch;
    }
    out += '\n';
  }
  return out;
}

void ListView::unsort() {
  order_.clear();
  sortColumn_ = -1;
  ascending_ = true;
}

}  // namespace ui
