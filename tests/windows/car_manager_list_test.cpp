// Choosing a district and a station, and the car list they load.

#include <filesystem>
#include <fstream>

#include "car_manager_fixture.h"

namespace car_manager_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Selection = fixture::OnEachBackend<MainWindowTest>;
// Missing and damaged table files.
using SelectionFiles = MainWindowTest;

TEST_P(Selection, DistrictListsItsStationsSortedWithNoneChosen) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->choose(m::District, "Центр"));
  // The file has "Депо" before "Вокзал", so this order comes from sorting. No station is
  // preselected, hence no cars are loaded yet.
  EXPECT_EQ(user->entries(m::Station), (std::vector<std::string>{"Вокзал", "Депо"}));
  EXPECT_EQ(user->selection(m::Station), -1);
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");

  // The new district's stations replace the old entries instead of joining them.
  ASSERT_TRUE(user->choose(m::District, "Север"));
  EXPECT_EQ(user->entries(m::Station), (std::vector<std::string>{"Порт"}));
  EXPECT_TRUE(boxes().empty());
}

TEST_P(Selection, StationListsItsCarsNewestFirstAndCountsTheWholeTable) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  // A1 precedes B2 in the file, so the rows run in reverse record order. Each row is number,
  // owner, model.
  EXPECT_EQ(user->rows(m::CarList), (Rows{{"B2", "Петров", "Лада"}, {"A1", "Иванов", "Volvo"}}));
  // Four, not the two cars listed: the status line counts the table, not the chosen station.
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");

  ASSERT_TRUE(user->choose(m::Station, "Вокзал"));
  EXPECT_EQ(user->rows(m::CarList), (Rows{{"C3", "Сидоров", "Audi"}}));

  // Choosing a district again, even the same one, empties the list.
  ASSERT_TRUE(user->choose(m::District, "Центр"));
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_EQ(user->selection(m::Station), -1);
}

TEST_P(Selection, DistrictWithoutStationsLeavesTheStatusLineAsItWas) {
  writeRegistry();
  // "Пустой" becomes district 2, and the stations' sid values are only 0 and 1, so it has none.
  fixture::write(registry::districtsTable(),
                 {{{"district", "Центр"}}, {{"district", "Север"}}, {{"district", "Пустой"}}});
  open();
  chooseStation("Центр", "Депо");
  // A car added behind the window's back: only a car list load counts it.
  fixture::write(registry::carsTable(), {{{"number", "Z1"}, {"cid", "0"}}});
  ASSERT_TRUE(user->choose(m::District, "Пустой"));
  EXPECT_TRUE(user->entries(m::Station).empty());
  EXPECT_TRUE(user->rows(m::CarList).empty());
  // The table now holds one car, so a recount would have read "Base has 1 cars".
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");
}

// A car's cid is the position of its station record: A1 belongs to the first "Депо", B2 to the
// second. The chosen entry is resolved by name and the first match wins, so both entries list A1
// and B2 is not reachable here.
TEST_P(Selection, StationNameTwiceInADistrictMeansTheEarlierRecord) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
  fixture::write(registry::stationsTable(),
                 {{{"station", "Депо"}, {"sid", "0"}}, {{"station", "Депо"}, {"sid", "0"}}});
  fixture::write(registry::carsTable(), {{{"number", "A1"}, {"cid", "0"}}, {{"number", "B2"}, {"cid", "1"}}});
  open();
  ASSERT_TRUE(user->choose(m::District, "Центр"));
  ASSERT_EQ(user->entries(m::Station), (std::vector<std::string>{"Депо", "Депо"}));
  // Chosen by index, since the name cannot tell the two entries apart.
  for (int entry : {0, 1}) {
    ASSERT_TRUE(user->chooseIndex(m::Station, entry));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"A1"})) << entry;
  }
}

TEST_P(Selection, ChoosingAStationReplacesUntakenTypingInTheEdits) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->type(m::Number, "X9"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  chooseStation("Центр", "Депо");
  EXPECT_EQ(user->text(m::Number), "");
  EXPECT_EQ(user->text(m::Owner), "");
}

// A load that finds no table must leave the previous rows and count alone. "Вокзал" would have
// listed C3, yet the rows of "Депо" remain, and the attempt does not create the file again.
TEST_F(SelectionFiles, WithoutACarsTableAStationChangesNothingOnScreen) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  std::filesystem::remove(registry::carsTable().path());
  ASSERT_TRUE(user->choose(m::Station, "Вокзал"));
  EXPECT_EQ(numbers(), (std::vector<std::string>{"B2", "A1"}));
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");
  EXPECT_FALSE(fixture::fileExists(registry::carsTable()));
}

TEST_F(SelectionFiles, MissingOrDamagedStationsTableGivesNoStations) {
  for (bool damaged : {false, true}) {
    // Each pass gets its own work directory, so the damaged case does not start from what the
    // missing case left.
    fixture::WorkDir scratch;
    writeRegistry();
    std::filesystem::remove(registry::stationsTable().path());
    // Three bytes stand in for the whole table. The temporary stream closes with the statement, so
    // they are written out before the window opens.
    if (damaged) std::ofstream(registry::stationsTable().path(), std::ios::binary) << "XB\3";
    open();
    ASSERT_TRUE(user->choose(m::District, "Центр"));
    EXPECT_TRUE(user->entries(m::Station).empty()) << damaged;
    // A missing file reads as empty bytes here, and the damaged one must still hold its three
    // bytes: neither opening nor choosing rewrites it.
    EXPECT_EQ(fixture::bytes(registry::stationsTable()), damaged ? "XB\3" : "") << damaged;
    // A damaged table is named once, as the window opens.
    EXPECT_EQ(boxes(), damaged
                           ? std::vector<std::string>{"Attention: Файл повреждён, программа не читает и не "
                                                      "изменяет его:\n" +
                                                      registry::stationsTable().path()}
                           : std::vector<std::string>{})
        << damaged;
  }
}

TEST_P(Selection, LoadingEveryCarOrOnlyTheStatusLine) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  window->listAllCars();
  // Every car regardless of the chosen station, last record first.
  EXPECT_EQ(numbers(), (std::vector<std::string>{"D4", "C3", "B2", "A1"}));

  // Z1 is at station 0, the "Депо" still chosen, so a normal list load would show it. The empty
  // list below proves that only the count was refreshed, from four to one.
  fixture::write(registry::carsTable(), {{{"number", "Z1"}, {"cid", "0"}}});
  window->showCarCountOnly();
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_EQ(user->text(m::Status), "Base has 1 cars");
}

// Covers the Selection cases; those of SelectionFiles remove or damage table files and so stay on
// the folder.
INSTANTIATE_ON_EACH_BACKEND(Selection);

}  // namespace
}  // namespace car_manager_test
