#pragma once
// A list view in report view. Its items live here; a backend shows them
// through a virtual list, so the number of items costs nothing to show.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"

namespace ui {

// Extended styles.
constexpr unsigned kLvsExGridLines = 0x1;
constexpr unsigned kLvsExFullRowSelect = 0x20;

class ListView : public Control {
 public:
  struct Column {
    std::string heading;  // Windows-1251
    int width;            // pixels
  };

  // `multipleSelection`: the user may select several items at once.
  ListView(CDialog& owner, int id, Rect pixels, bool multipleSelection);

  void SetExtendedStyle(unsigned styles);
  unsigned GetExtendedStyle() const { return extendedStyle_; }
  // Left-aligned column inserted at `index`; returns its index.
  int InsertColumn(int index, const std::string& heading, int widthPixels);
  const std::vector<Column>& columns() const { return columns_; }

  // Inserts an item (its column 0 text) at `index` (clamped to the end);
  // returns its index. A text ends at its first zero byte, as every text
  // of the registry does: an item keeps its texts side by side in one
  // string, so 65,535 items of three cells take one allocation each.
  int InsertItem(int index, std::string_view text);
  bool SetItemText(int item, int column, std::string_view text);
  std::string GetItemText(int item, int column) const;
  void DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  // The first selected item after `after` (-1: from the top), or -1.
  int GetNextSelected(int after) const;
  bool isSelected(int item) const;
  bool multipleSelection() const { return multiple_; }

  // The user selects exactly these items (one at most without multiple
  // selection).
  void userSetSelection(const std::vector<int>& items);
  // The program selects or deselects one item; no notification.
  bool SetItemState(int item, bool selected);
  // The program asks the backend to scroll the item's row into view.
  bool EnsureVisible(int item);
  // The item last asked to be in view, and how many times that was asked: a
  // backend scrolls on each new request.
  int visibleItem() const { return visibleItem_; }
  unsigned visibleRequests() const { return visibleRequests_; }
  // The row of the view shown at its top, where the user scrolled it (0
  // after a reload). The program scrolls the view so that `row` shows at
  // its top, as far as the rows below it reach; a reload voids the request.
  int topRow() const;
  void ScrollToTopRow(int row);
  int topRowRequested() const { return topRequest_; }
  unsigned topRequests() const { return topRequests_; }
  // For backends: how the shown view tells its top row (none: the last
  // row scrolled to).
  void setTopRowSource(std::function<int()> source) { topSource_ = std::move(source); }
  // The user scrolls the view so that `row` is at the top.
  void userScrollTo(int row);

  // The user clicks a column's heading: the view shows the items sorted by
  // that column in the collation order of sorted controls, a second click
  // on it reverses the order, and the topmost selected row is scrolled into
  // view. Only the view changes: item indices, texts and the selection stay
  // as they are. Deleting all items or inserting one returns the view to the
  // items' own order.
  void userSortBy(int column);
  // The program sorts the view as heading clicks leave it: by `column`,
  // ascending or not. A later click on that column reverses it.
  void SortItems(int column, bool ascending);
  // -1 while the items show in their own order.
  int sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return ascending_; }
  // The item shown at `row` of the view (row and item are the same number
  // while nothing is sorted), and the row that shows `item`; -1 for none.
  int itemAt(int row) const;
  int rowOf(int item) const;

  // The selected rows as the user sees them, for the clipboard: one line a
  // row in the view's order, cells separated by tabs (a tab or line break
  // inside a cell becomes a blank, so each cell stays one cell); empty when
  // nothing is selected.
  std::string selectionAsText() const;

  // Counts the times all items were deleted: a backend shows each reload
  // from its first row.
  unsigned resets() const { return resets_; }

 private:
  struct Item {
    std::string cells;  // each cell's text, a zero byte after each but the last
    bool selected = false;
  };
  static std::string_view cellOf(const Item& item, int column);
  std::vector<Column> columns_;
  void unsort();

  std::deque<Item> items_;
  unsigned extendedStyle_ = 0;
  bool multiple_;
  std::vector<int> order_;  // row to item while sorted; empty otherwise
  int sortColumn_ = -1;
  bool ascending_ = true;
  unsigned resets_ = 0;
  int visibleItem_ = -1;
  unsigned visibleRequests_ = 0;
  int scrolledTop_ = 0;
  int topRequest_ = -1;
  unsigned topRequests_ = 0;
  std::function<int()> topSource_;
};

}  // namespace ui
