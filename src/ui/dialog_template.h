#pragma once
// Dialog templates, menus and icons as plain data. Texts are Windows-1251;
// positions and sizes are dialog units.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {

enum class ControlKind {
  kPushButton,
  kDefPushButton,
  kStatic,
  kGroupBox,
  kEdit,
  kComboBox,
  kListBox,
  kIcon,
  kListView
};

// Style bits of a template control; only what the templates use.
enum Style : unsigned {
  kSorted = 1u << 0,  // combo and list box: the control orders its entries
  kNotify = 1u << 1,  // list box: reports selection changes
  kVScroll = 1u << 2,
  kAutoHScroll = 1u << 3,  // edit: scrolls horizontally
  kReadOnly = 1u << 4,     // edit
  kBorder = 1u << 5,
  kStaticEdge = 1u << 6,
  kNoBorder = 1u << 7,
  kDropDown = 1u << 8,  // combo: drop-down list with an edit field
  kNoIntegralHeight = 1u << 9,
  kFlat = 1u << 10,  // group box
};

struct IconImage;

struct ControlTemplate {
  ControlKind kind;
  int id;            // -1 for a control without an id (labels, group boxes)
  std::string text;  // Windows-1251
  Rect rect;         // dialog units
  unsigned style;
  const IconImage* icon = nullptr;  // an Icon control's image
};

struct DialogTemplate {
  int id;
  std::string caption;  // Windows-1251
  Rect rect;            // x, y ignored; w, h: the client size in dialog units
  std::string fontName;
  int fontSize;
  int menuId;  // 0: no menu
  bool showInTaskbar;
  std::vector<ControlTemplate> controls;  // in tab order
};

struct MenuItemTemplate {
  std::string text;  // Windows-1251
  int command;
};

struct PopupTemplate {
  std::string text;
  std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
  int id;
  std::vector<PopupTemplate> popups;
};

// A square RGBA image, row by row from the top.
struct IconImage {
  int size = 0;
  std::vector<uint32_t> rgba;  // 0xRRGGBBAA
};

}  // namespace ui
