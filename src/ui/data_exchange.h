#pragma once
// Data exchange between a dialog's members and its controls, all bindings
// at once (CDialog::UpdateData runs DoDataExchange).

#include <string>

namespace ui {

class CDialog;
class Control;
class ComboBox;
class ListBox;
class ListView;
class Edit;

class CDataExchange {
 public:
  CDataExchange(CDialog& owner, bool save) : dialog(owner), saveAndValidate(save) {}
  CDialog& dialog;
  const bool saveAndValidate;  // true: controls to members
  bool failed = false;         // a validation failed; the rest is skipped
  Control* lastControl = nullptr;
};

// Binds the control with that id to a member pointer.
void DDX_Control(CDataExchange& dx, int id, ComboBox*& member);
void DDX_Control(CDataExchange& dx, int id, ListBox*& member);
void DDX_Control(CDataExchange& dx, int id, Edit*& member);
// An edit's text and a string member.
void DDX_Text(CDataExchange& dx, int id, std::string& value);
// Follows the DDX_Text of its edit: on a push the maximum becomes the
// edit's typing limit; on a pull a longer text shows the framework's message
// and fails the exchange.
void DDV_MaxChars(CDataExchange& dx, const std::string& value, int maxChars);

}  // namespace ui
