#include "app/about_dlg.h"

#include "resources/ids.h"
#include "resources/resources.h"

// Nothing of its own: OK, Enter and Escape close it as any dialog.
CAboutDlg::CAboutDlg() : CDialog(resources::dialog(ids::IDD_ABOUTBOX)) {}
