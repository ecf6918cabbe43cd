#pragma once
// The base of every control. A control owns its state; a backend only
// mirrors it on screen (through a ControlView) and feeds the user's input
// back in through the user...() calls, which raise the notifications.

#include <string>

#include "ui/dialog_template.h"

namespace ui {

class CDialog;

// A backend's mirror of one control. refresh() is called after every change
// the program makes; the backend may defer the work until it next paints.
class ControlView {
 public:
  virtual ~ControlView() = default;
  virtual void refresh() = 0;
};

class Control {
 public:
  Control(CDialog& owner, ControlKind kind, int id, std::string text, Rect rect, unsigned style);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  int id() const { return id_; }
  ControlKind kind() const { return kind_; }
  unsigned style() const { return style_; }
  bool hasStyle(unsigned s) const { return (style_ & s) != 0; }
  const Rect& rect() const { return rect_; }  // dialog units; pixels for a list view
  CDialog& owner() const { return owner_; }

  // The caption of a button, label or group box.
  const std::string& caption() const { return caption_; }

  void EnableWindow(bool enable);
  bool IsWindowEnabled() const { return enabled_; }
  // Gives this control the keyboard focus.
  void SetFocus();
  // Takes part in Tab and in the initial focus.
  bool isTabStop() const;

  void setView(ControlView* view) { view_ = view; }
  ControlView* view() const { return view_; }

 protected:
  void changed();

 private:
  CDialog& owner_;
  ControlKind kind_;
  int id_;
  std::string caption_;
  Rect rect_;
  unsigned style_;
  bool enabled_ = true;
  ControlView* view_ = nullptr;
};

// Push buttons, labels, group boxes and icons have nothing beyond the base.
class Button : public Control {
 public:
  using Control::Control;
  // The user clicks it (or presses Enter or Space on it).
  void userClick();
};

}  // namespace ui
