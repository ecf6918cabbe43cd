#pragma once

#include <string>

#include "ui/control.h"

namespace ui {

class Edit : public Control {
 public:
  using Control::Control;

  std::string GetWindowText() const { return text_; }
  void SetWindowText(const std::string& text);  // Windows-1251
  // Characters the user can type; 0 for no limit. The program's own
  // SetWindowText is not cut.
  void SetLimitText(int chars);
  int limitText() const { return limit_; }
  bool isReadOnly() const { return hasStyle(ReadOnly); }

  // The user's typing or pasting leaves this text (Windows-1251), cut to
  // the limit. Characters outside Windows-1251 never get this far: the
  // backend refuses them where they are typed.
  void userSetText(const std::string& text);

 private:
  std::string text_;
  int limit_ = 0;
};

}  // namespace ui
