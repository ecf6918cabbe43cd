#pragma once
// The About box: the program's icon, its name and version, and OK.

#include "ui/dialog.h"

class CAboutDlg : public ui::CDialog {
 public:
  CAboutDlg();
};
