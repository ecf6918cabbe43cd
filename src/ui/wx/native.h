#pragma once
// What wxWidgets does not reach on the native toolkit.

#include <wx/string.h>
#include <wx/window.h>

namespace ui::wx {

// Tightens the theme's padding so controls come near the rows of a dialog
// template. Once, after the toolkit started.
void tightenControls();

// The name screen readers announce for a control that has no text of its
// own (an edit or a combo named by its label).
void setAccessibleName(wxWindow* window, const wxString& name);

// A menu is open (the menu bar's, or a combo's list): keys belong to it.
bool menuIsOpen();

// A combo takes one Tab stop, its edit field, as in the dialog template;
// its drop-down button stays a click or Alt+Down away.
void oneTabStop(wxWindow* combo);

}  // namespace ui::wx
