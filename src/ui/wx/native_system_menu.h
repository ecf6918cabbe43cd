#pragma once
// A dialog's system-menu items on its window's own system menu, where the
// platform gives a program one (Windows). Under GTK the window manager owns
// the title bar's menu and nothing is added.

#include <functional>

#include "ui/system_menu.h"

class wxTopLevelWindow;

namespace ui::wx {

// Whether windows of this platform carry a system menu of the program's.
bool platformHasSystemMenu();

// Appends `menu`'s separators and items to the window's system menu; choosing
// an item calls `chosen` with its command id.
void appendToSystemMenu(wxTopLevelWindow* window, const SystemMenu& menu,
                        const std::function<void(unsigned)>& chosen);

}  // namespace ui::wx
