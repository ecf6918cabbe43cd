// The program's resources as the windows and backends read them.

#include "resources/resources.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "resources/ids.h"
#include "text/cp1251.h"
#include "ui/dialog.h"
#include "ui/headless/headless.h"

namespace {

using ui::ControlKind;

// The geometry and menu tests walk this list, so a new dialog is checked by them only once it is
// added here.
constexpr int kDialogs[] = {ids::IDD_ABOUTBOX,  ids::IDD_CARMANAGER, ids::IDD_MODELS,
                            ids::IDD_DISTRICTS, ids::IDD_STATIONS,   ids::IDD_SEARCH};

// A drop-down combo's rectangle includes its open list; closed, it is one
// line high.
constexpr int kClosedComboHeight = 12;

// Overlap is tested on what shows while the lists are closed. Without the cut, a combo's open list
// could count as covering the controls below it; a combo without kDropDown keeps its full
// rectangle.
ui::Rect closedRect(const ui::ControlTemplate& c) {
  ui::Rect r = c.rect;
  if (c.kind == ControlKind::kComboBox && (c.style & ui::kDropDown)) r.h = kClosedComboHeight;
  return r;
}

bool overlap(const ui::Rect& a, const ui::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Position of a control in the tab order, or -1.
int tabIndex(const ui::DialogTemplate& d, int id) {
  for (std::size_t i = 0; i < d.controls.size(); ++i)
    if (d.controls[i].id == id) return static_cast<int>(i);
  return -1;
}

struct Bound {
  int dialog;
  int control;
  ControlKind kind;
};

// Every control a window binds or acts on, with the kind its code takes it as.
TEST(Resources, EveryControlTheWindowsUseExistsOnceWithItsKind) {
  namespace m = ids::main;
  namespace r = ids::refs;
  namespace s = ids::search;
  constexpr auto Combo = ControlKind::kComboBox;
  constexpr auto Edit = ControlKind::kEdit;
  constexpr auto Button = ControlKind::kPushButton;
  constexpr auto Default = ControlKind::kDefPushButton;
  std::vector<Bound> bound = {
      {ids::IDD_ABOUTBOX, ids::about::Ok, Default},
      {ids::IDD_CARMANAGER, m::District, Combo},
      {ids::IDD_CARMANAGER, m::Station, Combo},
      {ids::IDD_CARMANAGER, m::Model, Combo},
      {ids::IDD_CARMANAGER, m::Number, Edit},
      {ids::IDD_CARMANAGER, m::Owner, Edit},
      {ids::IDD_CARMANAGER, m::Status, Edit},
      {ids::IDD_CARMANAGER, m::Add, Button},
      {ids::IDD_CARMANAGER, m::Change, Button},
      {ids::IDD_CARMANAGER, m::Delete, Button},
      {ids::IDD_CARMANAGER, m::Find, Button},
      {ids::IDD_STATIONS, r::District, Combo},
      {ids::IDD_SEARCH, s::Ok, Default},
      {ids::IDD_SEARCH, s::Kind, Combo},
      {ids::IDD_SEARCH, s::Place, Combo},
      {ids::IDD_SEARCH, s::Model, Combo},
      {ids::IDD_SEARCH, s::Number, Edit},
      {ids::IDD_SEARCH, s::Owner, Edit},
      {ids::IDD_SEARCH, s::Count, Edit},
      {ids::IDD_SEARCH, s::Run, Button},
  };
  // The three reference dialogs share one set of control ids, so each is checked for the same six;
  // the stations dialog's extra combo is in the table above.
  for (int list : {ids::IDD_MODELS, ids::IDD_DISTRICTS, ids::IDD_STATIONS})
    for (Bound b : std::vector<Bound>{{list, r::List, ControlKind::kListBox},
                                      {list, r::Name, Edit},
                                      {list, r::Add, Button},
                                      {list, r::Change, Button},
                                      {list, r::Delete, Button},
                                      {list, r::Ok, Default}})
      bound.push_back(b);

  for (const Bound& b : bound) {
    const ui::DialogTemplate& d = resources::dialog(b.dialog);
    // Counting goes on after a match, so a missing control (0) and a doubled id (2) both fail, and
    // a twin's kind is checked as well.
    int found = 0;
    for (const auto& c : d.controls) {
      if (c.id != b.control) continue;
      ++found;
      EXPECT_EQ(c.kind, b.kind) << "dialog " << b.dialog << " control " << b.control;
    }
    EXPECT_EQ(found, 1) << "dialog " << b.dialog << " control " << b.control;
  }
  // The list views are made at initialisation: their ids are free.
  EXPECT_EQ(tabIndex(resources::dialog(ids::IDD_CARMANAGER), m::CarList), -1);
  EXPECT_EQ(tabIndex(resources::dialog(ids::IDD_SEARCH), s::Results), -1);
}

TEST(Resources, ControlsStayInsideTheirDialogAndNoTwoOverlap) {
  for (int id : kDialogs) {
    const ui::DialogTemplate& d = resources::dialog(id);
    EXPECT_EQ(d.id, id);
    EXPECT_FALSE(d.caption.empty()) << id;
    std::set<int> ids;
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
      const ui::ControlTemplate& a = d.controls[i];
      const ui::Rect ra = closedRect(a);
      // Id -1 may repeat: the || stops before it reaches the set. For any other id, insert reports
      // false in second when the id was there already.
      EXPECT_TRUE(a.id == -1 || ids.insert(a.id).second) << "dialog " << id << ": two controls " << a.id;
      // Control rectangles count from the dialog's own corner, so only the dialog's width and
      // height matter here; ending exactly on its edge is allowed.
      EXPECT_TRUE(ra.x >= 0 && ra.y >= 0 && ra.x + ra.w <= d.rect.w && ra.y + ra.h <= d.rect.h)
          << "dialog " << id << ": control " << i << " leaves the dialog";
      // A group box frames the controls inside it.
      if (a.kind == ControlKind::kGroupBox) continue;
      // Starting at i + 1 takes each pair once. Frames are skipped again inside, because one may
      // come later in the template than a control it surrounds.
      for (std::size_t j = i + 1; j < d.controls.size(); ++j) {
        const ui::ControlTemplate& b = d.controls[j];
        if (b.kind == ControlKind::kGroupBox) continue;
        EXPECT_FALSE(overlap(ra, closedRect(b)))
            << "dialog " << id << ": controls " << i << " and " << j << " overlap";
      }
    }
  }
}

// The main window is used from the keyboard in the order of adding a car.
TEST(Resources, TabOrderFollowsTheStepsOfTheWindows) {
  namespace m = ids::main;
  const ui::DialogTemplate& main = resources::dialog(ids::IDD_CARMANAGER);
  // Only the relative order is checked: other controls, such as the model combo, may stand between
  // these steps.
  const int path[] = {m::District, m::Station, m::Number, m::Owner, m::Add};
  for (std::size_t i = 1; i < std::size(path); ++i)
    EXPECT_LT(tabIndex(main, path[i - 1]), tabIndex(main, path[i])) << path[i - 1] << " before " << path[i];
}

TEST(Resources, EachDialogsFirstFocusIsItsFirstTabStop) {
  ui::headless::Session session;
  const std::pair<int, int> firstFocus[] = {
      {ids::IDD_ABOUTBOX, ids::about::Ok}, {ids::IDD_CARMANAGER, ids::main::District},
      {ids::IDD_MODELS, ids::refs::Ok},    {ids::IDD_DISTRICTS, ids::refs::Ok},
      {ids::IDD_STATIONS, ids::refs::Ok},  {ids::IDD_SEARCH, ids::search::Ok},
  };
  for (auto [dialogId, focusId] : firstFocus) {
    // A plain CDialog made from the resource alone runs no code of the window's own class, so the
    // focus found comes from the template and the opening.
    ui::CDialog dialog(resources::dialog(dialogId));
    session.open(dialog);
    ui::headless::User user(dialog);
    EXPECT_EQ(user.focusId(), focusId) << dialogId;
  }
}

// Every menu command the main window handles is on its menu, once; only the
// main window has a menu and a taskbar entry.
TEST(Resources, MenuStringAndIcon) {
  for (int id : kDialogs) {
    EXPECT_EQ(resources::dialog(id).menuId, id == ids::IDD_CARMANAGER ? ids::IDR_MENU : 0) << id;
    EXPECT_EQ(resources::dialog(id).showInTaskbar, id == ids::IDD_CARMANAGER) << id;
  }
  const auto& menu = resources::menu(ids::IDR_MENU);
  EXPECT_EQ(menu.id, ids::IDR_MENU);
  for (int command : {ids::ID_MODELS, ids::ID_STATIONS, ids::ID_DISTRICTS, ids::ID_HELP, ids::ID_ABOUT}) {
    // An item adds 1 only if it has the command and a text, so a blank entry counts as missing.
    int found = 0;
    for (const auto& popup : menu.popups)
      for (const auto& item : popup.items) found += item.command == command && !item.text.empty();
    EXPECT_EQ(found, 1) << "command " << command;
  }

  EXPECT_FALSE(resources::string(ids::IDS_ABOUTBOX).empty());
  // An unknown id gives an empty text, so the check above also shows that its string exists.
  EXPECT_EQ(resources::string(999), "");

  const auto& icon = resources::icon(ids::IDR_MAINFRAME);
  ASSERT_EQ(icon.size, 32);
  // Assertions, not expectations: the code below indexes up to 31 * 32 + 31 = 1023 without a check
  // of its own.
  ASSERT_EQ(icon.rgba.size(), 32u * 32u);
  // Pixels lie row by row with alpha in the lowest byte.
  auto alpha = [&](int x, int y) { return icon.rgba[y * 32 + x] & 0xFFu; };
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
    EXPECT_EQ(alpha(x, y), 0u) << "see-through corners";
  int opaque = 0;
  // Partly transparent pixels are left out; over 200 of the 1024 must be fully opaque.
  for (uint32_t px : icon.rgba) opaque += (px & 0xFFu) == 0xFFu;
  EXPECT_GT(opaque, 200) << "a car, not a speck";
}

}  // namespace
