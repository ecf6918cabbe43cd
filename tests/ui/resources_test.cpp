// The program's resources as the windows and backends read them.

#include "resources/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/ids.h"
#include "text/cp1251.h"
#include "ui/dialog.h"
#include "ui/headless/headless.h"

namespace {

using ui::ControlKind;

struct Row {
  ControlKind kind;
  int id;
  std::string text;  // UTF-8
  ui::Rect rect;
  unsigned style;
};

std::vector<Row> rowsOf(const ui::DialogTemplate& d) {
  std::vector<Row> out;
  for (const auto& c : d.controls) out.push_back({c.kind, c.id, text::toUtf8(c.text), c.rect, c.style});
  return out;
}

void expectRows(const ui::DialogTemplate& d, const std::vector<Row>& expected) {
  auto rows = rowsOf(d);
  ASSERT_EQ(rows.size(), expected.size()) << "dialog " << d.id;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("dialog " + std::to_string(d.id) + " row " + std::to_string(i));
    EXPECT_EQ(rows[i].kind, expected[i].kind);
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].text, expected[i].text);
    EXPECT_EQ(rows[i].rect.x, expected[i].rect.x);
    EXPECT_EQ(rows[i].rect.y, expected[i].rect.y);
    EXPECT_EQ(rows[i].rect.w, expected[i].rect.w);
    EXPECT_EQ(rows[i].rect.h, expected[i].rect.h);
    EXPECT_EQ(rows[i].style, expected[i].style);
  }
}

constexpr unsigned kPicker = ui::DropDown | ui::Sorted | ui::VScroll;
constexpr unsigned kNames = ui::Sorted | ui::Notify | ui::VScroll | ui::NoIntegralHeight | ui::StaticEdge;
constexpr ControlKind Btn = ControlKind::PushButton;
constexpr ControlKind Def = ControlKind::DefPushButton;
constexpr ControlKind Lbl = ControlKind::Static;

struct Frame {
  int id;
  const char* caption;
  int w, h;
  const char* font;
  int size;
};

TEST(Resources, DialogFramesHaveTheirCaptionsSizesAndFonts) {
  const Frame frames[] = {
      {ids::IDD_ABOUTBOX, "About Carbook", 235, 55, "MS Sans Serif", 8},
      {ids::IDD_CARMANAGER, "Carbook v 1.0", 321, 195, "Arial", 10},
      {ids::IDD_MODELS, "Models' list", 260, 153, "Arial", 10},
      {ids::IDD_DISTRICTS, "Districts' list", 277, 147, "Arial", 10},
      {ids::IDD_STATIONS, "Stations' list", 335, 189, "Arial", 10},
      {ids::IDD_SEARCH, "Search", 305, 188, "Arial", 10},
  };
  for (const auto& f : frames) {
    const auto& d = resources::dialog(f.id);
    SCOPED_TRACE(f.id);
    EXPECT_EQ(d.id, f.id);
    EXPECT_EQ(text::toUtf8(d.caption), f.caption);
    EXPECT_EQ(d.rect.w, f.w);
    EXPECT_EQ(d.rect.h, f.h);
    EXPECT_EQ(d.fontName, f.font);
    EXPECT_EQ(d.fontSize, f.size);
    EXPECT_EQ(d.menuId, f.id == ids::IDD_CARMANAGER ? ids::IDR_MENU : 0);
    EXPECT_EQ(d.showInTaskbar, f.id == ids::IDD_CARMANAGER);
  }
}

TEST(Resources, MainWindowControlsInTabOrder) {
  using namespace ids::main;
  constexpr unsigned kEdit = ui::AutoHScroll | ui::StaticEdge;
  expectRows(
      resources::dialog(ids::IDD_CARMANAGER),
      {
          {ControlKind::ComboBox, District, "", {37, 7, 106, 139}, kPicker},
          {ControlKind::ComboBox, Station, "", {179, 7, 134, 133}, kPicker},
          {Lbl, -1, "District", {10, 9, 25, 8}, 0},
          {Lbl, -1, "Station", {148, 9, 28, 8}, 0},
          {Lbl, -1, "Model", {9, 34, 21, 8}, 0},
          {Lbl, -1, "Number", {109, 34, 27, 8}, 0},
          {Lbl, -1, "Owner", {208, 34, 22, 8}, 0},
          {ControlKind::GroupBox, -1, "Car manager", {7, 21, 307, 39}, ui::Flat},
          {ControlKind::Edit, Number, "", {137, 32, 68, 12}, kEdit},
          {ControlKind::Edit, Owner, "", {232, 32, 78, 12}, kEdit},
          {Btn, Add, "Add into base", {12, 47, 59, 9}, 0},
          {Btn, Delete, "Delete from base", {190, 47, 65, 9}, 0},
          {Btn, Change, "Change information about car ", {77, 47, 108, 9}, 0},
          {ControlKind::ComboBox, Model, "", {34, 32, 71, 126}, kPicker},
          {Btn, Find, "Find car", {261, 47, 47, 9}, 0},
          {ControlKind::Edit, Status, "", {7, 176, 102, 12}, ui::ReadOnly | ui::AutoHScroll | ui::NoBorder},
      });
}

TEST(Resources, ReferenceListsControlsInTabOrder) {
  using namespace ids::refs;
  constexpr unsigned kEdit = ui::AutoHScroll | ui::StaticEdge;
  expectRows(resources::dialog(ids::IDD_MODELS),
             {
                 {Def, Ok, "OK", {7, 134, 246, 11}, 0},
                 {ControlKind::ListBox, List, "", {7, 7, 246, 83}, kNames},
                 {ControlKind::Edit, Name, "", {7, 104, 246, 12}, kEdit},
                 {Lbl, -1, "Марка машины", {7, 92, 57, 8}, 0},
                 {Btn, Add, "Добавить", {7, 121, 82, 9}, 0},
                 {Btn, Delete, "Удалить", {171, 121, 82, 9}, 0},
                 {Btn, Change, "Изменить", {94, 121, 74, 9}, 0},
             });
  expectRows(resources::dialog(ids::IDD_DISTRICTS),
             {
                 {Def, Ok, "OK", {7, 131, 263, 10}, 0},
                 {Btn, Add, "Добавить", {7, 116, 84, 11}, 0},
                 {Btn, Delete, "Удалить", {185, 116, 85, 11}, 0},
                 {ControlKind::ListBox, List, "", {7, 7, 263, 81}, kNames},
                 {Lbl, -1, "Название района", {7, 90, 67, 8}, 0},
                 {ControlKind::Edit, Name, "", {7, 101, 263, 12}, kEdit},
                 {Btn, Change, "Изменить", {103, 116, 73, 11}, 0},
             });
  expectRows(resources::dialog(ids::IDD_STATIONS),
             {
                 {Def, Ok, "OK", {7, 172, 321, 10}, 0},
                 {ControlKind::ListBox, List, "", {7, 33, 321, 90}, kNames},
                 {ControlKind::ComboBox, District, "", {7, 17, 321, 112}, kPicker},
                 {Lbl, -1, "Выберите название района", {7, 7, 94, 8}, 0},
                 {Btn, Add, "Добавить", {7, 157, 111, 10}, 0},
                 {Btn, Delete, "Удалить", {218, 157, 110, 10}, 0},
                 {ControlKind::Edit, Name, "", {7, 138, 321, 14}, ui::Border | ui::AutoHScroll},
                 {Lbl, -1, "Название стоянки", {7, 127, 64, 8}, 0},
                 {Btn, Change, "Изменить", {121, 157, 94, 10}, 0},
             });
}

TEST(Resources, SearchAndAboutControlsInTabOrder) {
  using namespace ids::search;
  constexpr unsigned kEdit = ui::Border | ui::AutoHScroll;
  constexpr unsigned kFixed = ui::DropDown | ui::VScroll;  // the fixed lists keep their order
  expectRows(
      resources::dialog(ids::IDD_SEARCH),
      {
          {Def, Ok, "OK", {122, 177, 50, 8}, 0},
          {Lbl, -1, "Number", {111, 18, 26, 8}, 0},
          {Lbl, -1, "Model", {111, 29, 25, 8}, 0},
          {Lbl, -1, "Owner", {197, 17, 22, 8}, 0},
          {ControlKind::Edit, Number, "", {139, 16, 55, 12}, kEdit},
          {ControlKind::Edit, Owner, "", {221, 16, 74, 12}, kEdit},
          {ControlKind::GroupBox, -1, "Search", {6, 7, 292, 38}, ui::Flat},
          {ControlKind::ComboBox, Model, "", {139, 29, 81, 104}, kPicker},
          {Btn, ids::search::Run, "Search", {221, 30, 74, 10}, 0},
          {ControlKind::ComboBox, Kind, "", {30, 16, 78, 47}, kFixed},
          {Lbl, -1, "Kind", {9, 18, 16, 8}, 0},
          {Lbl, -1, "Place", {9, 31, 20, 8}, 0},
          {ControlKind::ComboBox, Place, "", {30, 30, 78, 60}, kFixed},
          {ControlKind::Edit, Count, "", {8, 172, 90, 12}, ui::ReadOnly | ui::NoBorder | ui::AutoHScroll},
      });
  const auto& about = resources::dialog(ids::IDD_ABOUTBOX);
  expectRows(about, {
                        {ControlKind::Icon, -1, "", {11, 17, 20, 20}, 0},
                        {Lbl, -1, "Carbook Version 1.0", {40, 10, 119, 8}, 0},
                        {Def, ids::about::Ok, "OK", {178, 7, 50, 14}, 0},
                    });
  EXPECT_EQ(about.controls[0].icon, &resources::icon(ids::IDR_MAINFRAME));
}

TEST(Resources, EachDialogsFirstFocusIsItsFirstTabStop) {
  ui::headless::Session session;
  const std::pair<int, int> firstFocus[] = {
      {ids::IDD_ABOUTBOX, ids::about::Ok}, {ids::IDD_CARMANAGER, ids::main::District},
      {ids::IDD_MODELS, ids::refs::Ok},    {ids::IDD_DISTRICTS, ids::refs::Ok},
      {ids::IDD_STATIONS, ids::refs::Ok},  {ids::IDD_SEARCH, ids::search::Ok},
  };
  for (auto [dialogId, focusId] : firstFocus) {
    ui::CDialog dialog(resources::dialog(dialogId));
    session.open(dialog);
    ui::headless::User user(dialog);
    EXPECT_EQ(user.focusId(), focusId) << dialogId;
  }
}

TEST(Resources, MenuStringAndIcon) {
  const auto& menu = resources::menu(ids::IDR_MENU);
  EXPECT_EQ(menu.id, ids::IDR_MENU);
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> seen;
  for (const auto& popup : menu.popups) {
    seen.push_back({text::toUtf8(popup.text), {}});
    for (const auto& item : popup.items)
      seen.back().second.push_back({text::toUtf8(item.text), item.command});
  }
  EXPECT_EQ(seen, (decltype(seen){
                      {"Управление", {{"Районы", 2002}, {"Стоянки", 2001}, {"Модели машин", 2000}}},
                      {"Помощь", {{"Help", 9}, {"About", 101}}},
                  }));

  EXPECT_EQ(text::toUtf8(resources::string(ids::IDS_ABOUTBOX)), "&About Carbook...");
  EXPECT_EQ(resources::string(999), "");

  const auto& icon = resources::icon(ids::IDR_MAINFRAME);
  ASSERT_EQ(icon.size, 32);
  ASSERT_EQ(icon.rgba.size(), 32u * 32u);
  auto alpha = [&](int x, int y) { return icon.rgba[y * 32 + x] & 0xFFu; };
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
    EXPECT_EQ(alpha(x, y), 0u) << "see-through corners";
  int opaque = 0;
  for (uint32_t px : icon.rgba) opaque += (px & 0xFFu) == 0xFFu;
  EXPECT_GT(opaque, 200) << "a car, not a speck";
}

}  // namespace
