/*
 * Turns a picture written as text into the program's one icon. Each character of the picture
 * becomes one 32-bit colour through colour(), draw() collects the colours row by row from the top
 * left, and icon() keeps the finished image for its callers. To change the icon, edit the rows
 * and, for a new letter, the switch in colour().
 */
#include <cstdlib>

#include "resources/ids.h"
#include "resources/resources.h"

namespace resources {
namespace {

// Icon 128, a car seen from the side, one character a pixel.
constexpr int kSize = 32;
// clang-format off
constexpr const char* kCar[kSize] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "...........kkkkkkkkkkk..........",
    "..........kRRRRRRRRRRRk.........",
    ".........kRWWWWWkWWWWWRk........",
    "........kRWWWWWWkWWWWWWRk.......",
    ".......kRWWWWWWWkWWWWWWWRk......",
    "......kRWWWWWWWWkWWWWWWWWRk.....",
    "..kkkkRRRRRRRRRRRRRRRRRRRRRkkk..",
    ".kRRRRRRRRRRRRRRRRRRRRRRRRRRRRk.",
    "kORRRRRRRRRRRRRkRRRRRRRRRRRRRRYk",
    "kORRRRRRRRRRRRRkRRRRRRRRRRRRRRYk",
    "kRRRRRRRRRRRRRRkRRRRRRRRRRRRRRRk",
    "kRRRRRkkkkkRRRRRRRRRRRkkkkkRRRRk",
    "kRRRRkKKKKKkRRRRRRRRRkKKKKKkRRRk",
    ".kkkkKKKKKKKkkkkkkkkkKKKKKKKkkk.",
    "....KKKGGGKKK.......KKKGGGKKK...",
    "....KKGGGGGKK.......KKGGGGGKK...",
    "....KKKGGGKKK.......KKKGGGKKK...",
    ".....KKKKKKK.........KKKKKKK....",
    "......KKKKK...........KKKKK.....",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
// clang-format on

uint32_t colour(char c) {
  // Red is in the top byte, then green, blue and opacity: 'R' gives C8, 1E, 1E and FF, a solid
  // red.
  switch (c) {
    case 'k':
      return 0x3C0A0AFFu;  // outline
    case 'R':
      return 0xC81E1EFFu;  // body
    case 'W':
      return 0xAAD7F5FFu;  // windows
    case 'K':
      return 0x191919FFu;  // tyres
    case 'G':
      return 0xAAAAAAFFu;  // hubs
    case 'Y':
      return 0xFFE650FFu;  // headlight
    case 'O':
      return 0xFF8C00FFu;  // tail light
    default:
      return 0;  // transparent
  }
}

ui::IconImage draw() {
  ui::IconImage image;
  image.size = kSize;
  // The inner loop reads kSize characters without looking for the end of the string, so no row may
  // be shorter than 32.
  for (const char* row : kCar)
    for (int x = 0; x < kSize; ++x) image.rgba.push_back(colour(row[x]));
  return image;
}

}  // namespace

const ui::IconImage& icon(int id) {
  if (id != ids::IDR_MAINFRAME) std::abort();  // the program has one icon
  // Drawn at the first call and kept until the program ends, so the about box's template can hold
  // a pointer to it.
  static const ui::IconImage car = draw();
  return car;
}

}  // namespace resources
