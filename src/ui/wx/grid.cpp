#include "ui/wx/grid.h"

#include <cmath>

namespace ui::wx {
namespace {

// Base units of the templates' font (Arial 10) on the screen where the
// program's pixel rectangles were drawn: a dialog unit was 7/4 px wide and
// 2 px high there, so the car list's right edge at 549 px met the group
// box's at 314 units, and the search results' at 522 px met theirs at 298.
constexpr int kDrawnBaseX = 7;
constexpr int kDrawnBaseY = 16;

int round(double v) {
  return static_cast<int>(std::lround(v));
}

}  // namespace

// The platform's own rule: the average of the 52 letters, rounded.
Grid::Grid(int alphabetWidth, int charHeight) : baseX_((alphabetWidth / 26 + 1) / 2), baseY_(charHeight) {}

void Grid::fit(int units, int pixels) {
  if (units <= 0) return;
  double need = pixels * 8.0 / (units * baseY_);
  if (need > yScale_) yScale_ = need;
}

int Grid::x(int units) const {
  return round(units * baseX_ / 4.0);
}

int Grid::y(int units) const {
  return round(units * baseY_ * yScale_ / 8.0);
}

Rect Grid::place(const Rect& u) const {
  return {x(u.x), y(u.y), x(u.x + u.w) - x(u.x), y(u.y + u.h) - y(u.y)};
}

Rect Grid::placePixels(const Rect& p) const {
  auto px = [this](int v) { return round(v * 1.0 * baseX_ / kDrawnBaseX); };
  auto py = [this](int v) { return round(v * baseY_ * yScale_ / kDrawnBaseY); };
  return {px(p.x), py(p.y), px(p.x + p.w) - px(p.x), py(p.y + p.h) - py(p.y)};
}

}  // namespace ui::wx
