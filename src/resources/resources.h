#pragma once
// The program's resources: dialog templates, the menu, the string table and
// the icon. Data only.

#include <string>

#include "ui/dialog_template.h"

namespace resources {

// The template of dialog 100, 102, 130, 131, 132 or 133.
const ui::DialogTemplate& dialog(int id);
// Menu 129.
const ui::MenuTemplate& menu(int id);
// String 101, Windows-1251; empty for an unknown id.
std::string string(int id);
// Icon 128: a 32 x 32 car.
const ui::IconImage& icon(int id);

}  // namespace resources
