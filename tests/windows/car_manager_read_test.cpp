// Reads that fail (another program holds a table past the wait): the main
// window says so in one box per action, with the reason, and shows what it
// showed before; a choice whose records cannot be read is taken back.

// The table's holder is another process: POSIX only.
#ifndef _WIN32

#include <optional>

#include "car_manager_fixture.h"
#include "support/held_table.h"

namespace car_manager_test {
namespace {

using fixture::HeldTable;
using Rows = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;
using ReadFailure = MainWindowTest;

std::string unread(const registry::TableSchema& table) {
  return "Attention: Не удалось прочитать базу\n" + fixture::heldReason(table);
}

// Every table held as the window opens: one box, for the first read.
TEST_F(ReadFailure, AtStartTheFirstTableThatCannotBeReadIsToldAlone) {
  writeRegistry();
  {
    HeldTable models(registry::modelsTable()), districts(registry::districtsTable()),
        cars(registry::carsTable());
    open();
  }
  EXPECT_EQ(boxes(), Strings{unread(registry::modelsTable())});
  EXPECT_TRUE(user->entries(m::District).empty());
  EXPECT_TRUE(user->entries(m::Model).empty());
  EXPECT_EQ(user->text(m::Status), "");
  // The next reload reads them.
  ASSERT_TRUE(user->menu(ids::ID_DISTRICTS));
  EXPECT_EQ(user->entries(m::District), (Strings{"Север", "Центр"}));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ReadFailure, ADistrictOrStationWhoseRecordsCannotBeReadIsTakenBack) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  const Rows depot = user->rows(m::CarList);
  {
    HeldTable stations(registry::stationsTable());
    ASSERT_TRUE(user->choose(m::District, "Север"));
  }
  EXPECT_EQ(boxes(), Strings{unread(registry::stationsTable())});
  EXPECT_EQ(user->selected(m::District), "Центр");
  EXPECT_EQ(user->entries(m::Station), (Strings{"Вокзал", "Депо"}));
  EXPECT_EQ(user->selected(m::Station), "Депо");
  EXPECT_EQ(user->rows(m::CarList), depot);
  {
    HeldTable cars(registry::carsTable());
    ASSERT_TRUE(user->choose(m::Station, "Вокзал"));
  }
  EXPECT_EQ(boxes(), Strings{unread(registry::carsTable())});
  EXPECT_EQ(user->selected(m::Station), "Депо");
  EXPECT_EQ(user->rows(m::CarList), depot);
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");

  // Let go, the same choices list their records.
  chooseStation("Север", "Порт");
  EXPECT_EQ(numbers(), Strings{"D4"});
  EXPECT_TRUE(boxes().empty());
}

// The tables held while a reference list is open: the reload after it says
// so once, and the main window shows what it showed.
TEST_F(ReadFailure, AReloadAfterADialogThatCannotReadKeepsTheWindowAsItWas) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  const Rows depot = user->rows(m::CarList);
  for (int command : {ids::ID_DISTRICTS, ids::ID_STATIONS, ids::ID_MODELS}) {
    SCOPED_TRACE(command);
    std::optional<HeldTable> districts, stations, models, cars;
    session.onModal([&](ui::headless::User&) {
      districts.emplace(registry::districtsTable());
      stations.emplace(registry::stationsTable());
      models.emplace(registry::modelsTable());
      cars.emplace(registry::carsTable());
    });
    ASSERT_TRUE(user->menu(command));
    const registry::TableSchema& first = command == ids::ID_MODELS     ? registry::modelsTable()
                                         : command == ids::ID_STATIONS ? registry::stationsTable()
                                                                       : registry::districtsTable();
    EXPECT_EQ(boxes(), Strings{unread(first)});
    EXPECT_EQ(user->entries(m::District), (Strings{"Север", "Центр"}));
    EXPECT_EQ(user->selected(m::District), "Центр");
    EXPECT_EQ(user->selected(m::Station), "Депо");
    EXPECT_EQ(user->selected(m::Model), "Audi");
    EXPECT_EQ(user->rows(m::CarList), depot);
  }
}

// A write whose list cannot be read afterwards: the write is told, and the
// failed read after it adds no second box.
TEST_F(ReadFailure, AFailedWriteAndTheReadAfterItMakeOneBox) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->selectRows(m::CarList, {0}));
  {
    HeldTable cars(registry::carsTable());
    ASSERT_TRUE(user->click(m::Delete));
  }
  EXPECT_EQ(boxes(), Strings{"Attention: Не удалось сохранить изменения\n" +
                             fixture::heldReason(registry::carsTable())});
  EXPECT_EQ(numbers(), (Strings{"B2", "A1"}));
}

}  // namespace
}  // namespace car_manager_test

#endif  // _WIN32
