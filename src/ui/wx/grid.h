#pragma once
// Dialog units to pixels. A dialog unit is a quarter of the dialog font's
// average character width and an eighth of its height, as on the platform
// the templates were drawn for. GTK's controls are taller than the rows
// those templates leave them, so the vertical unit grows until every
// control fits its row; positions and widths stay as drawn.

#include "ui/types.h"

namespace ui::wx {

class Grid {
 public:
  // `alphabetWidth`: the extent of "A..Za..z" in the dialog font.
  Grid(int alphabetWidth, int charHeight);

  // Stretches the vertical unit so that `units` dialog units hold `pixels`.
  void fit(int units, int pixels);

  int x(int units) const;
  int y(int units) const;
  Rect place(const Rect& units) const;
  // A rectangle the program gives in pixels of the screen its layout was
  // drawn on, where this font measured the same as here.
  Rect placePixels(const Rect& pixels) const;

 private:
  int baseX_;
  int baseY_;
  double yScale_ = 1.0;
};

}  // namespace ui::wx
