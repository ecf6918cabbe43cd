/*
 * Holds the items of a report view and, apart from them, the order in which its rows show them.
 * Sorting fills only order_, a row-to-item table, so item indices and selection flags stay put;
 * itemAt and rowOf translate between the two numberings, and an empty table means they coincide.
 * Inserting an item or deleting all of them drops the table. Scroll requests are stored with
 * counters that a backend compares to notice new ones.
 */
#include "ui/list_view.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "text/compare.h"

namespace ui {

ListView::ListView(CDialog& owner, int id, Rect pixels, bool multipleSelection)
    : Control(owner, ControlKind::kListView, id, {}, pixels, kBorder), multiple_(multipleSelection) {}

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

namespace {

// The text up to its first zero byte.
std::string_view cut(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

}  // namespace

int ListView::InsertItem(int index, std::string_view text) {
  index = std::clamp(index, 0, GetItemCount());
  // order_ holds one entry per item; kept at its old length, it would make itemAt read past its
  // end for the last row.
  unsort();
  Item item;
  item.cells = cut(text);
  items_.insert(items_.begin() + index, std::move(item));
  changed();
  return index;
}

// Rebuilds the item's packed string around the one changed cell. With cells "a", "b" and column 3,
// the walk stops at column 1 with missing = 2, so two zero bytes are added and column 2 reads as
// empty. A sorted view keeps its present row order until it is sorted again.
bool ListView::SetItemText(int item, int column, std::string_view text) {
  if (item < 0 || item >= GetItemCount() || column < 0) return false;
  // While no columns exist, texts may be set for any column from 0 up.
  if (!columns_.empty() && column >= static_cast<int>(columns_.size())) return false;
  // The cells before `column` (empty ones added up to it), the text, the
  // cells after: made at its final size, so an item takes no more memory
  // than its texts.
  const std::string& cells = items_[item].cells;
  std::size_t begin = 0;
  int missing = 0;
  for (int at = 0; at < column; ++at) {
    const std::size_t zero = cells.find('\0', begin);
    if (zero == std::string::npos) {
      missing = column - at;
      begin = cells.size();
      break;
    }
    begin = zero + 1;
  }
  // The last cell has no zero byte after it, so the failed search is capped to the string's
  // length.
  const std::size_t end = missing > 0 ? cells.size() : std::min(cells.find('\0', begin), cells.size());
  const std::string_view value = cut(text);
  std::string out;
  out.reserve(begin + static_cast<std::size_t>(missing) + value.size() + (cells.size() - end));
  out.append(cells, 0, begin);
  out.append(static_cast<std::size_t>(missing), '\0');
  out.append(value);
  out.append(cells, end, std::string::npos);
  items_[item].cells = std::move(out);
  changed();
  return true;
}

// Skips one zero byte per column; a cell never stored reads as empty. The result points into the
// item's string and is good only until that string changes.
std::string_view ListView::cellOf(const Item& item, int column) {
  std::string_view cells = item.cells;
  for (; column > 0; --column) {
    const std::size_t zero = cells.find('\0');
    if (zero == std::string_view::npos) return {};
    cells.remove_prefix(zero + 1);
  }
  return cut(cells);
}

std::string ListView::GetItemText(int item, int column) const {
  if (item < 0 || item >= GetItemCount() || column < 0) return {};
  return std::string(cellOf(items_[item], column));
}

void ListView::DeleteAllItems() {
  items_.clear();
  unsort();
  visibleItem_ = -1;  // a request for an item gone is void
  topRequest_ = -1;
  scrolledTop_ = 0;
  ++resets_;
  changed();
}

// Searches in item order, not in the order of a sorted view. Passing each result back as `after`
// walks the whole selection.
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
    // Reached only after a valid index: in single selection, {-1, 3, 5} selects item 3.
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

int ListView::topRow() const {
  return topSource_ ? topSource_() : scrolledTop_;
}

void ListView::ScrollToTopRow(int row) {
  if (row < 0 || row >= GetItemCount()) return;
  topRequest_ = row;
  scrolledTop_ = row;
  // Counted even when the row is the same as before, so a repeated request is still seen as new.
  ++topRequests_;
  changed();
}

void ListView::userScrollTo(int row) {
  if (row >= 0 && row < GetItemCount()) scrolledTop_ = row;
}

void ListView::userSortBy(int column) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  SortItems(column, column == sortColumn_ ? !ascending_ : true);
  // Runs after the sort, so rows are walked in their new order; EnsureVisible takes an item, hence
  // itemAt.
  for (int row = 0; row < GetItemCount(); ++row) {
    if (items_[itemAt(row)].selected) {
      EnsureVisible(itemAt(row));
      break;
    }
  }
}

void ListView::SortItems(int column, bool ascending) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  // Set before sorting because the comparison reads ascending_.
  ascending_ = ascending;
  sortColumn_ = column;
  order_.resize(items_.size());
  // Starting from the items' own order each time keeps an earlier sort from deciding ties. Texts
  // "b", "a", "c" give {1, 0, 2} ascending and {2, 0, 1} descending.
  std::iota(order_.begin(), order_.end(), 0);
  // Stable, so equal texts keep the items' own order in either direction.
  std::stable_sort(order_.begin(), order_.end(), [this, column](int a, int b) {
    int c = text::collate(cellOf(items_[a], column), cellOf(items_[b], column));
    return ascending_ ? c < 0 : c > 0;
  });
  changed();
}

int ListView::itemAt(int row) const {
  if (row < 0 || row >= GetItemCount()) return -1;
  return order_.empty() ? row : order_[static_cast<size_t>(row)];
}

// The inverse of itemAt, found by a linear search while sorted: with order_ {2, 0, 1}, item 0 is
// at row 1.
int ListView::rowOf(int item) const {
  if (item < 0 || item >= GetItemCount()) return -1;
  if (order_.empty()) return item;
  return static_cast<int>(std::find(order_.begin(), order_.end(), item) - order_.begin());
}

std::string ListView::selectionAsText() const {
  std::string out;
  // At least one column, so column 0 is copied even when no columns were inserted.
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

// With sortColumn_ at -1, the next heading click matches no sorted column and sorts ascending.
// Callers call changed() themselves.
void ListView::unsort() {
  order_.clear();
  sortColumn_ = -1;
  ascending_ = true;
}

}  // namespace ui
