#pragma once
// Small values shared by the framework, the windows and the backends.

namespace ui {

// Dialog results and message-box answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Message-box buttons. No icon is ever shown.
enum class Buttons { Ok, YesNo };

// System command ids (the low four bits are the platform's own).
constexpr unsigned SC_CLOSE = 0xF060;

// A rectangle in dialog units (templates) or pixels (list views).
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace ui
