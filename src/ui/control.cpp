/*
 * Holds the state common to controls and passes changes to the attached view, focus requests to
 * the owning dialog and button clicks to the dialog's notify().
 */
#include "ui/control.h"

#include <utility>

#include "ui/dialog.h"

namespace ui {

Control::Control(CDialog& owner, ControlKind kind, int id, std::string text, Rect rect, unsigned style)
    : owner_(owner), kind_(kind), id_(id), caption_(std::move(text)), rect_(rect), style_(style) {}

void Control::EnableWindow(bool enable) {
  // Setting the state it already has refreshes nothing.
  if (enabled_ == enable) return;
  enabled_ = enable;
  changed();
}

void Control::SetFocus() {
  owner_.setFocus(this);
}

bool Control::isTabStop() const {
  switch (kind_) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
    case ControlKind::kEdit:
    case ControlKind::kComboBox:
    case ControlKind::kListBox:
    case ControlKind::kListView:
      return enabled_;
    default:
      return false;
  }
}

void Control::changed() {
  // A control works without a view, so its state can change before one is attached.
  if (view_ != nullptr) view_->refresh();
}

void Button::userClick() {
  if (IsWindowEnabled()) owner().notify(id(), Event::kClick);
}

}  // namespace ui
