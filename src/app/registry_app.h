#pragma once
// The application: opens the registry it was given and runs the main window
// modally on it for the program's whole life.

#include <string>

#include "windows/open_registry.h"

class CRegistryApp {
 public:
  // `location`: a folder that holds the four tables, or a database
  // server's connection URI.
  explicit CRegistryApp(std::string location = kDefaultRegistry);

  // Runs the main window until it closes. When the registry cannot be
  // opened (a server that cannot be reached, or that holds no registry of
  // this program), a box says why and no window runs. Returns false: no
  // message loop follows, the program ends.
  bool InitInstance();
  // What the process ends with once InitInstance returned: 1 when the
  // registry could not be opened, else 0.
  int exitStatus() const { return m_exitStatus; }

 private:
  std::string m_location;
  int m_exitStatus = 0;
};
