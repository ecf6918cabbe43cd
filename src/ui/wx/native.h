#pragma once
// What wxWidgets does not reach on the native toolkit.

#include <wx/string.h>
#include <wx/window.h>

class wxDataViewColumn;
class wxDataViewCtrl;

#include <functional>
#include <string>

namespace ui::wx {

// Tightens the theme's padding so controls come near the rows of a dialog
// template. Once, after the toolkit started.
void tightenControls();

// The name screen readers announce for a control that has no text of its
// own (an edit or a combo named by its label).
void setAccessibleName(wxWindow* window, const wxString& name);

// No control of the window has the keyboard focus, until the user gives it
// one (Tab or a click).
void clearFocus(wxWindow* topLevel);

// Hands `pressed` the keys the window receives while no control has the
// focus, as wxWidgets key codes with whether a modifier was held; it
// returns whether it took the key.
void onUnfocusedKeys(wxWindow* topLevel, const std::function<bool(int, bool)>* pressed);

// The usual arrow in a column's heading: up for ascending, down for
// descending; none when `shown` is false.
void showSortArrow(wxDataViewColumn* column, bool shown, bool ascending);

// A cell whose text its column cuts shows the whole text as a tooltip when
// hovered; `text` gives a cell's text by row and column.
void tooltipCutCells(wxDataViewCtrl* view, const std::function<wxString(int, int)>* text);

// The list's row shown whole at its top.
int topRow(wxDataViewCtrl* view);
// Scrolls the list so that `row` (of `rows`) shows at its top, as far as the
// rows below it reach.
void scrollRowToTop(wxDataViewCtrl* view, unsigned row, unsigned rows);

// Puts text on the desktop's clipboard.
void copyToClipboard(const wxString& text);

// A menu is open (the menu bar's, or a combo's list): keys belong to it.
bool menuIsOpen();

// What a combo's open list reports: `chosen` with the entry's index each
// time the user picks an entry (Enter or a click), after the toolkit's own
// change event (which stays silent when the entry picked is the one shown);
// `typed` with what the user typed into the open list since their last
// pause, answering the entry to move to, or -1 to stay.
struct ListWatch {
  std::function<void(int)> chosen;
  std::function<int(const wxString&)> typed;
};
// Called each time the list opens: the toolkit may have made a new one.
void watchChoices(wxWindow* combo, const ListWatch* watch);

// A list of single selection without a selection gets none from taking
// the focus: Tab into it, or a click, selects only what the user picks, as
// on Windows. (GTK's tree view otherwise selects its first row.)
void focusSelectsNothing(wxDataViewCtrl* list);

// A cursor key in a list (a list box or a list view) without a selection
// selects the row the cursor lands on, also when it stays where it was
// (Home on the first row, any key in a list of one row), as on Windows;
// with Ctrl held it only moves the cursor.
void cursorKeysSelect(wxDataViewCtrl* list);

// Hands `typed` each character typed into the focused list, in place of
// the toolkit's own search.
void onTyped(wxDataViewCtrl* list, const std::function<void(const wxString&)>* typed);

// The column takes the whole width of its view, `width` pixels wide.
void fillWidth(wxDataViewColumn* column, int width);

// Puts `count` entries in a combo's list in place of its entries, entry i
// being `utf8(i)`, read only when the list shows it: no copy of the entries
// is made, and no view of the combo answers each row. The open list is at
// most `listHeight` pixels high and scrolls. The combo then counts, selects
// and reports entries by index as before.
void setComboEntries(wxWindow* combo, int count, const std::function<std::string(int)>& utf8, int listHeight);

// A combo takes one Tab stop, its edit field, as in the dialog template;
// its drop-down button stays a click or Alt+Down away.
void oneTabStop(wxWindow* combo);

}  // namespace ui::wx
