// The main window at start: combos, car list, status line, and the shell's
// commands it answers.

#include <sys/stat.h>

#include <fstream>

#include "car_manager_fixture.h"
#include "resources/resources.h"

namespace car_manager_test {
namespace {

using Init = fixture::OnEachBackend<MainWindowTest>;
// What only a folder has: missing tables, file permissions.
using InitFiles = MainWindowTest;

// Opened in a work directory with no table files, the window must come up empty and without
// complaint. The status line stays blank rather than showing a count of zero.
TEST_F(InitFiles, FirstStartWithoutTablesShowsNothingAndCreatesNothing) {
  open();
  for (int combo : {m::District, m::Station, m::Model}) EXPECT_TRUE(user->entries(combo).empty()) << combo;
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_EQ(user->text(m::Status), "");
  // Initialisation returned false: no control was given the focus.
  EXPECT_EQ(user->focusId(), -1);
  // Opening only reads: a table file present here would mean the start-up had written one as a
  // side effect.
  for (const auto* table : {&registry::districtsTable(), &registry::stationsTable(), &registry::modelsTable(),
                            &registry::carsTable()})
    EXPECT_FALSE(fixture::fileExists(*table)) << table->path();
  EXPECT_TRUE(boxes().empty());
}

TEST_P(Init, CountsEveryCarAndSortsTheCombosWhateverTheFileOrder) {
  writeRegistry();
  // Replaces the two districts written by writeRegistry. The records are deliberately out of
  // order, so the expected list can only come from sorting: Latin "Butovo" first, then the
  // Cyrillic names by alphabet.
  fixture::write(registry::districtsTable(), {{{"district", "Север"}},
                                              {{"district", "Академический"}},
                                              {{"district", "Центр"}},
                                              {{"district", "Butovo"}}});
  open();
  // The count covers the whole cars table, although no station is chosen and the car list is still
  // empty.
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");
  EXPECT_EQ(user->entries(m::District),
            (std::vector<std::string>{"Butovo", "Академический", "Север", "Центр"}));
  EXPECT_EQ(user->entries(m::Model), (std::vector<std::string>{"Audi", "Volvo", "Лада"}));
  // -1 means no entry is selected. With no district chosen there is nothing to fill the station
  // combo from, so it stays empty.
  for (int combo : {m::District, m::Station, m::Model}) EXPECT_EQ(user->selection(combo), -1) << combo;
  EXPECT_TRUE(user->entries(m::Station).empty());
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_NE(user->focusId(), -1);
  EXPECT_EQ(user->text(m::Number), "");
  EXPECT_EQ(user->limit(m::Number), 50);
  EXPECT_EQ(user->limit(m::Owner), 50);
}

// Counting must get by with read permission alone; opening the table for writing would be refused
// under mode 0444.
TEST_F(InitFiles, CountsTheCarsOfAReadOnlyTable) {
  writeRegistry();
  ASSERT_EQ(chmod(registry::carsTable().path().c_str(), 0444), 0);
  open();
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");
}

TEST_P(Init, CarListHasItsColumnsBetweenTheGroupBoxAndTheStatusLine) {
  open();
  auto* list = dynamic_cast<ui::ListView*>(window->GetDlgItem(m::CarList));
  ASSERT_NE(list, nullptr);
  const ui::Rect& r = list->rect();
  // The rectangle holds a position and a size, so it is turned into corners first: 549 - 11 gives
  // a width of 538 and 350 - 125 a height of 225. The three columns below take 175 + 150 + 205 =
  // 530 of that width.
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.x + r.w, r.y + r.h}), (std::vector<int>{11, 125, 549, 350}));
  EXPECT_TRUE(list->multipleSelection());
  EXPECT_EQ(list->GetExtendedStyle(), ui::kLvsExFullRowSelect | ui::kLvsExGridLines);
  // Asserted rather than expected, because the lines below index columns 0 to 2.
  ASSERT_EQ(list->columns().size(), 3u);
  EXPECT_EQ(list->columns()[0].heading, fixture::cp("Номер"));
  EXPECT_EQ(list->columns()[1].heading, fixture::cp("Владелец"));
  EXPECT_EQ(list->columns()[2].heading, fixture::cp("Марка"));
  EXPECT_EQ((std::vector<int>{list->columns()[0].width, list->columns()[1].width, list->columns()[2].width}),
            (std::vector<int>{175, 150, 205}));
}

// Typing puts text in a combo without choosing an entry, even when the text equals one. Add
// therefore stops at the missing district with a single box, no stations are loaded and the cars
// table keeps its four records.
TEST_P(Init, TextTypedIntoTheCombosCountsForNothing) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->type(m::District, "Центр"));
  ASSERT_TRUE(user->type(m::Station, "Депо"));
  ASSERT_TRUE(user->type(m::Model, "Volvo"));
  ASSERT_TRUE(user->type(m::Number, "X9"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Add));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Attention: Вы не указали район"}));
  EXPECT_TRUE(user->entries(m::Station).empty());
  EXPECT_EQ(fixture::read(registry::carsTable()).size(), 4u);
}

TEST_P(Init, AboutBoxFromTheMenuAndTheSystemMenuHelpAndIcons) {
  int abouts = 0;
  open();
  // Set after open(), which builds a new Window each time; the handler counts calls in place of
  // showing the box.
  window->setAboutBox([&] { ++abouts; });

  ui::SystemMenu* systemMenu = window->GetSystemMenu();
  ASSERT_NE(systemMenu, nullptr);
  ASSERT_EQ(systemMenu->items().size(), 2u);
  EXPECT_EQ(systemMenu->items()[0].command, 0u);
  EXPECT_EQ(systemMenu->items()[1].command, ids::IDM_ABOUTBOX);
  EXPECT_EQ(systemMenu->items()[1].text, resources::string(ids::IDS_ABOUTBOX));

  ASSERT_TRUE(user->menu(ids::ID_ABOUT));
  ASSERT_TRUE(user->sysCommand(ids::IDM_ABOUTBOX));
  ASSERT_TRUE(user->sysCommand(ids::IDM_ABOUTBOX | 0x3));  // the low four bits are the platform's
  // One from the menu and two from the system menu, the second with its low bits set.
  EXPECT_EQ(abouts, 3);

  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // help command looks for it.
  std::ofstream("Help.chm") << "ITSF";
  ASSERT_TRUE(user->menu(ids::ID_HELP));
  EXPECT_EQ(session.opened(), (std::vector<std::string>{"Help.chm"}));

  EXPECT_EQ(window->icon(true), &resources::icon(ids::IDR_MAINFRAME));
  EXPECT_EQ(window->icon(false), &resources::icon(ids::IDR_MAINFRAME));
  // Neither About nor Help ends the window, so the end seen below is due to Close.
  EXPECT_FALSE(user->ended());

  // Other system commands are the window's ordinary ones: Close ends it.
  ASSERT_TRUE(user->sysCommand(ui::kScClose));
  EXPECT_EQ(abouts, 3);
  EXPECT_TRUE(user->ended());
  EXPECT_EQ(user->result(), ui::kIdCancel);
}

TEST_P(Init, EnterInAnEditAndEscapeCloseTheWindow) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->focus(m::Number));
  user->enter();
  EXPECT_TRUE(user->ended());
  EXPECT_EQ(user->result(), ui::kIdOk);

  // The first window has already ended, so Escape is tried on a fresh window and user. The two
  // keys differ in the result: kIdOk for Enter, kIdCancel for Escape.
  open();
  user->escape();
  EXPECT_TRUE(user->ended());
  EXPECT_EQ(user->result(), ui::kIdCancel);
}

// Runs the TEST_P cases once per backend; the InitFiles cases are plain TEST_F and run on the
// folder alone.
INSTANTIATE_ON_EACH_BACKEND(Init);

}  // namespace
}  // namespace car_manager_test
