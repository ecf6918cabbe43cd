#include "ui/data_exchange.h"

#include "text/cp1251.h"
#include "ui/dialog.h"

namespace ui {
namespace {

// A binding names a control of the wrong kind or a missing one: the member
// stays null, so the mistake shows at the first use.
template <typename T>
void bind(CDataExchange& dx, int id, T*& member) {
  if (dx.failed) return;
  Control* control = dx.dialog.GetDlgItem(id);
  member = dynamic_cast<T*>(control);
  dx.lastControl = member;
}

}  // namespace

void DDX_Control(CDataExchange& dx, int id, ComboBox*& member) {
  bind(dx, id, member);
}
void DDX_Control(CDataExchange& dx, int id, ListBox*& member) {
  bind(dx, id, member);
}
void DDX_Control(CDataExchange& dx, int id, Edit*& member) {
  bind(dx, id, member);
}

void DDX_Text(CDataExchange& dx, int id, std::string& value) {
  if (dx.failed) return;
  auto* edit = dynamic_cast<Edit*>(dx.dialog.GetDlgItem(id));
  dx.lastControl = edit;
  if (edit == nullptr) return;
  if (dx.saveAndValidate)
    value = edit->GetWindowText();
  else
    edit->SetWindowText(value);
}

void DDV_MaxChars(CDataExchange& dx, const std::string& value, int maxChars) {
  if (dx.failed) return;
  auto* edit = dynamic_cast<Edit*>(dx.lastControl);
  if (!dx.saveAndValidate) {
    if (edit != nullptr) edit->SetLimitText(maxChars);
    return;
  }
  // One byte is one character in Windows-1251.
  if (value.size() <= static_cast<size_t>(maxChars)) return;
  dx.dialog.MessageBox(
      text::cp1251("Please enter no more than " + std::to_string(maxChars) + " characters."));
  dx.failed = true;
  // The user is taken back to the text to shorten.
  if (edit != nullptr) dx.dialog.setFocus(edit);
}

}  // namespace ui
