/*
 * Builds the six dialog templates, the menu and the one string from literals in the code. Small
 * helpers convert the texts and fill in the common values, one builder function lays out each
 * dialog, and the public functions at the end choose by id. Templates and menu are built once,
 * kept in function statics and handed out by reference, while the string is made anew for each
 * call. An id the program does not have ends the program for a dialog or a menu, but gives an
 * empty string for a text.
 */
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "resources/ids.h"
#include "resources/resources.h"
#include "text/cp1251.h"

namespace resources {
namespace {

using ui::ControlKind;
using ui::ControlTemplate;
using ui::DialogTemplate;

// Shared by the labels, group boxes and the icon, so it cannot pick out one control. A control
// that code must reach needs an id of its own.
constexpr int kNoId = -1;

// Texts are written here in UTF-8 and kept as Windows-1251.
ControlTemplate control(ControlKind kind, int id, std::string_view text, int x, int y, int w, int h,
                        unsigned style = 0) {
  // The rectangle is left, top, width and height, not left, top, right and bottom: 7, 104, 246, 12
  // ends at x 253 and y 116.
  return ControlTemplate{kind, id, text::cp1251(text), {x, y, w, h}, style};
}

// Labels take no styles and no id, so their text stays as the template gives it.
ControlTemplate label(std::string_view text, int x, int y, int w, int h) {
  return control(ControlKind::kStatic, kNoId, text, x, y, w, h);
}

DialogTemplate dialogOf(int id, std::string_view caption, int w, int h,
                        std::vector<ControlTemplate> controls) {
  // Position, font, menu and taskbar values are the same for the dialogs made here. One that
  // differs changes the returned template, as carManager() does, or is written out whole, as
  // about() is.
  return DialogTemplate{id, text::cp1251(caption), {0, 0, w, h}, "Arial", 10, 0, false, std::move(controls)};
}

// Sorted, so an item's place in the list follows from its text and not from the order of adding.
// Code that fills such a combo must not take the position for an index into its own data.
constexpr unsigned kPickerCombo = ui::kDropDown | ui::kSorted | ui::kVScroll;
// Shared by the lists of models, districts and stations, so a change here alters all three
// dialogs. These lists are sorted too.
constexpr unsigned kNameList =
    ui::kSorted | ui::kNotify | ui::kVScroll | ui::kNoIntegralHeight | ui::kStaticEdge;

// Written out without dialogOf() because it uses another font, MS Sans Serif at 8 instead of Arial
// at 10.
DialogTemplate about() {
  ControlTemplate icon = control(ControlKind::kIcon, kNoId, "", 11, 17, 20, 20);
  // Only the address is stored. It stays good in each copy of the template because icon() returns
  // a static image.
  icon.icon = &resources::icon(ids::IDR_MAINFRAME);
  return DialogTemplate{ids::IDD_ABOUTBOX,
                        text::cp1251("About Carbook"),
                        {0, 0, 235, 55},
                        "MS Sans Serif",
                        8,
                        0,
                        false,
                        {
                            icon,
                            label("Carbook Version 1.0", 40, 10, 119, 8),
                            control(ControlKind::kDefPushButton, ids::about::Ok, "OK", 178, 7, 50, 14),
                        }};
}

// The width follows from the group box, which ends at 7 + 307 = 314, plus a margin of 7: 321. The
// height follows from the status field, which ends at 176 + 12 = 188, plus 7: 195. Moving either
// control means working these out again.
DialogTemplate carManager() {
  using namespace ids::main;
  constexpr unsigned kEdit = ui::kAutoHScroll | ui::kStaticEdge;
  // The size is the controls' extent with the margins they keep on the left
  // and the top; the car list below the group box is made at initialisation.
  DialogTemplate d =
      dialogOf(ids::IDD_CARMANAGER, "Carbook v 1.0", 321, 195,
               {
                   control(ControlKind::kComboBox, District, "", 37, 7, 106, 139, kPickerCombo),
                   control(ControlKind::kComboBox, Station, "", 179, 7, 134, 133, kPickerCombo),
                   label("District", 10, 9, 25, 8),
                   label("Station", 148, 9, 28, 8),
                   label("Model", 9, 34, 21, 8),
                   label("Number", 109, 34, 27, 8),
                   label("Owner", 208, 34, 22, 8),
                   control(ControlKind::kGroupBox, kNoId, "Car manager", 7, 21, 307, 39, ui::kFlat),
                   control(ControlKind::kEdit, Number, "", 137, 32, 68, 12, kEdit),
                   control(ControlKind::kEdit, Owner, "", 232, 32, 78, 12, kEdit),
                   control(ControlKind::kPushButton, Add, "Add into base", 12, 47, 59, 9),
                   control(ControlKind::kPushButton, Delete, "Delete from base", 190, 47, 65, 9),
                   control(ControlKind::kPushButton, Change, "Change information about car ", 77, 47, 108, 9),
                   control(ControlKind::kComboBox, Model, "", 34, 32, 71, 126, kPickerCombo),
                   control(ControlKind::kPushButton, Find, "Find car", 261, 47, 47, 9),
                   control(ControlKind::kEdit, Status, "", 7, 176, 102, 12,
                           ui::kReadOnly | ui::kAutoHScroll | ui::kNoBorder),
               });
  // Only the menu's id is kept here; the menu itself comes from menu().
  d.menuId = ids::IDR_MENU;
  d.showInTaskbar = true;
  return d;
}

// The using directive stays inside each builder because the id namespaces repeat names with
// different values: Number is 1007 in the main window and 1001 in the search. The widest controls
// end at 7 + 246 = 253, which leaves 7 of the 260 as the right margin.
DialogTemplate models() {
  using namespace ids::refs;
  return dialogOf(
      ids::IDD_MODELS, "Models' list", 260, 153,
      {
          control(ControlKind::kDefPushButton, Ok, "OK", 7, 134, 246, 11),
          control(ControlKind::kListBox, List, "", 7, 7, 246, 83, kNameList),
          control(ControlKind::kEdit, Name, "", 7, 104, 246, 12, ui::kAutoHScroll | ui::kStaticEdge),
          label("Марка машины", 7, 92, 57, 8),
          control(ControlKind::kPushButton, Add, "Добавить", 7, 121, 82, 9),
          control(ControlKind::kPushButton, Delete, "Удалить", 171, 121, 82, 9),
          control(ControlKind::kPushButton, Change, "Изменить", 94, 121, 74, 9),
      });
}

// Uses the same control ids as models() and stations(), so an id tells controls apart only within
// one dialog.
DialogTemplate districts() {
  using namespace ids::refs;
  return dialogOf(
      ids::IDD_DISTRICTS, "Districts' list", 277, 147,
      {
          control(ControlKind::kDefPushButton, Ok, "OK", 7, 131, 263, 10),
          control(ControlKind::kPushButton, Add, "Добавить", 7, 116, 84, 11),
          control(ControlKind::kPushButton, Delete, "Удалить", 185, 116, 85, 11),
          control(ControlKind::kListBox, List, "", 7, 7, 263, 81, kNameList),
          label("Название района", 7, 90, 67, 8),
          control(ControlKind::kEdit, Name, "", 7, 101, 263, 12, ui::kAutoHScroll | ui::kStaticEdge),
          control(ControlKind::kPushButton, Change, "Изменить", 103, 116, 73, 11),
      });
}

DialogTemplate stations() {
  using namespace ids::refs;
  // The combo's height of 112 counts its opened list. From y 17 it reaches 129, over the list box
  // that starts at 33, but closed it takes up only its top line.
  return dialogOf(ids::IDD_STATIONS, "Stations' list", 335, 189,
                  {
                      control(ControlKind::kDefPushButton, Ok, "OK", 7, 172, 321, 10),
                      control(ControlKind::kListBox, List, "", 7, 33, 321, 90, kNameList),
                      control(ControlKind::kComboBox, District, "", 7, 17, 321, 112, kPickerCombo),
                      label("Выберите название района", 7, 7, 94, 8),
                      control(ControlKind::kPushButton, Add, "Добавить", 7, 157, 111, 10),
                      control(ControlKind::kPushButton, Delete, "Удалить", 218, 157, 110, 10),
                      control(ControlKind::kEdit, Name, "", 7, 138, 321, 14, ui::kBorder | ui::kAutoHScroll),
                      label("Название стоянки", 7, 127, 64, 8),
                      control(ControlKind::kPushButton, Change, "Изменить", 121, 157, 94, 10),
                  });
}

DialogTemplate search() {
  using namespace ids::search;
  constexpr unsigned kEdit = ui::kBorder | ui::kAutoHScroll;
  // Not sorted, unlike kPickerCombo: items keep the order in which they are added.
  constexpr unsigned kFixedCombo = ui::kDropDown | ui::kVScroll;
  // The results list is not in this template, since it is made at initialisation. The group box
  // ends at 7 + 38 = 45 and the count field starts at 172, which leaves the space between for it.
  return dialogOf(ids::IDD_SEARCH, "Search", 305, 188,
                  {
                      control(ControlKind::kDefPushButton, Ok, "OK", 122, 177, 50, 8),
                      label("Number", 111, 18, 26, 8),
                      label("Model", 111, 29, 25, 8),
                      label("Owner", 197, 17, 22, 8),
                      control(ControlKind::kEdit, Number, "", 139, 16, 55, 12, kEdit),
                      control(ControlKind::kEdit, Owner, "", 221, 16, 74, 12, kEdit),
                      control(ControlKind::kGroupBox, kNoId, "Search", 6, 7, 292, 38, ui::kFlat),
                      control(ControlKind::kComboBox, Model, "", 139, 29, 81, 104, kPickerCombo),
                      control(ControlKind::kPushButton, Run, "Search", 221, 30, 74, 10),
                      control(ControlKind::kComboBox, Kind, "", 30, 16, 78, 47, kFixedCombo),
                      label("Kind", 9, 18, 16, 8),
                      label("Place", 9, 31, 20, 8),
                      control(ControlKind::kComboBox, Place, "", 30, 30, 78, 60, kFixedCombo),
                      control(ControlKind::kEdit, Count, "", 8, 172, 90, 12,
                              ui::kReadOnly | ui::kNoBorder | ui::kAutoHScroll),
                  });
}

ui::MenuTemplate mainMenu() {
  // Pairs a text with the command id that tells the items apart, so texts can be reworded without
  // touching the code that handles the commands.
  auto item = [](std::string_view text, int command) {
    return ui::MenuItemTemplate{text::cp1251(text), command};
  };
  return ui::MenuTemplate{
      ids::IDR_MENU,
      {
          {text::cp1251("Управление"),
           {item("Районы", ids::ID_DISTRICTS), item("Стоянки", ids::ID_STATIONS),
            item("Модели машин", ids::ID_MODELS)}},
          {text::cp1251("Помощь"), {item("Help", ids::ID_HELP), item("About", ids::ID_ABOUT)}},
      }};
}

}  // namespace

// Built on first use: the conversions must not run before main.
const ui::DialogTemplate& dialog(int id) {
  // The first call builds all six, whichever id it asks for, and later calls only choose. The
  // references stay good until the program ends.
  static const DialogTemplate aboutBox = about();
  static const DialogTemplate carManagerBox = carManager();
  static const DialogTemplate modelsBox = models();
  static const DialogTemplate districtsBox = districts();
  static const DialogTemplate stationsBox = stations();
  static const DialogTemplate searchBox = search();
  switch (id) {
    case ids::IDD_ABOUTBOX:
      return aboutBox;
    case ids::IDD_CARMANAGER:
      return carManagerBox;
    case ids::IDD_MODELS:
      return modelsBox;
    case ids::IDD_DISTRICTS:
      return districtsBox;
    case ids::IDD_STATIONS:
      return stationsBox;
    case ids::IDD_SEARCH:
      return searchBox;
    default:
      std::abort();  // a template the program does not have
  }
}

const ui::MenuTemplate& menu(int id) {
  if (id != ids::IDR_MENU) std::abort();  // the program has one menu
  static const ui::MenuTemplate bar = mainMenu();
  return bar;
}

std::string string(int id) {
  // Returned by value, so the caller owns its copy.
  return id == ids::IDS_ABOUTBOX ? text::cp1251("&About Carbook...") : std::string();
}

}  // namespace resources
