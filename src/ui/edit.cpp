#include "ui/edit.h"

namespace ui {

void Edit::SetWindowText(const std::string& text) {
  text_ = text;
  changed();
}

void Edit::SetLimitText(int chars) {
  limit_ = chars < 0 ? 0 : chars;
  changed();
}

void Edit::userSetText(const std::string& text) {
  if (isReadOnly()) return;
  // One byte is one character in Windows-1251.
  text_ = limit_ > 0 && text.size() > static_cast<size_t>(limit_) ? text.substr(0, limit_) : text;
  changed();
}

}  // namespace ui
