#include "app/registry_app.h"
#include "ui/wx/wx_app.h"

// The one application object lives for the toolkit's whole run.
int main(int argc, char** argv) {
  CRegistryApp app;
  return ui::wx::runApplication(argc, argv, [&app] { app.InitInstance(); });
}
