#pragma once
// The native mirror of each kind of control. A view brings its widget up
// to the control's state when the control changed, and hands what the user
// does to the control.

#include <memory>

#include "ui/control.h"
#include "ui/dialog_template.h"

class wxFont;
class wxImage;
class wxWindow;

namespace ui::wx {

class DialogWindow;
class Grid;

class View : public ControlView {
 public:
  View(DialogWindow& owner, Control& control);
  ~View() override;

  void refresh() override { dirty_ = true; }
  // Mirrors the control when it changed since the last sync.
  void sync();
  Control& control() const { return control_; }
  virtual wxWindow* window() const = 0;
  // The height in dialog units the template leaves the control; 0 when its
  // height is not bound by the template (a group box, an icon).
  virtual int rowUnits() const;
  virtual void place(const Grid& grid);
  // The user asked to copy (Ctrl+C) while this control had the focus;
  // false when it leaves that to the toolkit.
  virtual bool copy() { return false; }

 protected:
  virtual void apply();
  DialogWindow& owner_;
  Control& control_;
  bool dirty_ = true;
  int bestHeight_ = 0;
};

// `fromTemplate`: the control's template, for what the control does not
// keep itself (an icon's image); null for a control made by the program.
std::unique_ptr<View> makeView(DialogWindow& owner, Control& control, const ControlTemplate* fromTemplate,
                               wxWindow* parent, const wxFont& font);

// An image of the program's resources for a native icon or bitmap.
wxImage toImage(const IconImage& icon);

}  // namespace ui::wx
