#include "ui/wx/native_system_menu.h"

#include <wx/menu.h>
#include <wx/toplevel.h>

#include "ui/wx/wx_text.h"

namespace ui::wx {

#ifdef __WXMSW__

bool platformHasSystemMenu() {
  return true;
}

// wxWidgets turns a WM_SYSCOMMAND for an item it appended into a menu event
// of the window; the system's own commands (Move, Minimize, Close) stay the
// system's.
void appendToSystemMenu(wxTopLevelWindow* window, const SystemMenu& menu,
                        const std::function<void(unsigned)>& chosen) {
  if (menu.items().empty()) return;
  wxMenu* native = window->MSWGetSystemMenu();
  if (native == nullptr) return;
  for (const SystemMenu::Item& item : menu.items()) {
    if (item.command == 0) {
      native->AppendSeparator();
      continue;
    }
    const unsigned command = item.command;
    native->Append(static_cast<int>(command), toWx(item.text));
    window->Bind(
        wxEVT_MENU, [chosen, command](wxCommandEvent&) { chosen(command); }, static_cast<int>(command));
  }
}

#else

bool platformHasSystemMenu() {
  return false;
}

void appendToSystemMenu(wxTopLevelWindow*, const SystemMenu&, const std::function<void(unsigned)>&) {}

#endif

}  // namespace ui::wx
