#pragma once
// The application: runs the main window modally for the program's whole
// life.

class CRegistryApp {
 public:
  // Runs the main window until it closes. Returns false: no message loop
  // follows, the program ends.
  bool InitInstance();
};
