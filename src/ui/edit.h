#pragma once

#include <string>

#include "ui/control.h"

namespace ui {

// A change the user made to an edit's text (Windows-1251, one byte a
// character), brought within the edit's limit.
struct FittedChange {
  std::string text;  // what the edit then holds
  size_t caret = 0;  // where what the user put in ends in it
  bool cut = false;  // whether some of what the user put in was left out
};

// What the change from `before` to `after` leaves within `limit`
// characters (0: no limit): of what the user put in, the part between what
// the two texts begin and end with alike, as much as fits, from its start.
// A change that does not make the text longer is kept whole.
FittedChange fitChange(const std::string& before, const std::string& after, int limit);

class Edit : public Control {
 public:
  using Control::Control;

  std::string GetWindowText() const { return text_; }
  void SetWindowText(const std::string& text);  // Windows-1251
  // Characters the user can type; 0 for no limit. The program's own
  // SetWindowText is not cut.
  void SetLimitText(int chars);
  int limitText() const { return limit_; }
  bool isReadOnly() const { return hasStyle(kReadOnly); }

  // The user's typing or pasting leaves this text (Windows-1251), cut to
  // the limit. Characters outside Windows-1251 never get this far: the
  // backend refuses them where they are typed.
  void userSetText(const std::string& text);

 private:
  std::string text_;
  int limit_ = 0;
};

}  // namespace ui
