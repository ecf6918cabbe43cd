#include "app/registry_app.h"

#include <memory>

#include "app/about_dlg.h"
#include "ui/backend.h"
#include "windows/car_manager_dlg.h"
#include "windows/help.h"

// No control container and no 3D control drawing are set up: the native
// controls draw themselves on every platform.
bool CRegistryApp::InitInstance() {
  // F1 opens the help in every window, as the Help command does.
  ui::setHelpHandler(showHelp);
  auto dlg = std::make_unique<CCarManagerDlg>();
  dlg->setAboutBox([] {
    CAboutDlg about;
    about.DoModal();
  });
  // Whether it ended with OK or Cancel makes no difference.
  dlg->DoModal();
  dlg.reset();
  return false;
}
