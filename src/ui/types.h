#pragma once
// Small values shared by the framework, the windows and the backends. Their
// names are our own, never a platform header's macro names, so any include
// order builds on every platform.

namespace ui {

// Dialog results and message-box answers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Message-box buttons. No icon is ever shown.
enum class Buttons { kOk, kYesNo };

// System command ids (the low four bits are the platform's own).
constexpr unsigned kScClose = 0xF060;

// A rectangle in dialog units (templates) or pixels (list views).
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace ui
