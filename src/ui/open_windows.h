#pragma once
// What of this program is open on screen, in the order it opened: the
// dialogs in their modal run and the message boxes. A dialog is covered
// while anything that opened after it is open still; whatever covers it is
// modal, so only the innermost dialog takes the user's input, and its
// ticks (CDialog::SetTimer).

#include <vector>

namespace ui {

class CDialog;

namespace open_windows {

// A message box, open for this object's lifetime.
class Box {
 public:
  Box();
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
};

// The dialog is open from now until close(); opening it again changes
// nothing.
void open(CDialog& dialog);
// Done also when it was not open.
void close(const CDialog& dialog);
bool isOpen(const CDialog& dialog);
// Something that opened after the dialog is open still; false for a
// dialog that is not open.
bool isCovered(const CDialog& dialog);
// The open dialogs, in the order they opened.
std::vector<CDialog*> dialogs();

}  // namespace open_windows
}  // namespace ui
