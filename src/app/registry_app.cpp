#include "app/registry_app.h"

#include <memory>
#include <utility>

#include "app/about_dlg.h"
#include "ui/backend.h"
#include "windows/car_manager_dlg.h"
#include "windows/help.h"
#include "windows/open_registry.h"

CRegistryApp::CRegistryApp(std::string location) : m_location(std::move(location)) {}

// No control container and no 3D control drawing are set up: the native
// controls draw themselves on every platform.
bool CRegistryApp::InitInstance() {
  // F1 opens the help in every window, as the Help command does.
  ui::setHelpHandler(showHelp);
  auto dlg = std::make_unique<CCarManagerDlg>();
  // A folder opens without a look at it; a server is reached now. Its box
  // comes before the main window shows, so it stands alone on the screen.
  if (!openRegistry(m_location, *dlg)) {
    m_exitStatus = 1;
    return false;
  }
  dlg->setAboutBox([] {
    CAboutDlg about;
    about.DoModal();
  });
  // Whether it ended with OK or Cancel makes no difference.
  dlg->DoModal();
  dlg.reset();
  return false;
}
