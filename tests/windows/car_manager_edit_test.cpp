// Adding, changing and deleting cars: the checks in their order, what the
// file holds afterwards, and writes that fail.

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <filesystem>
#include <tuple>

#include "car_manager_fixture.h"
#include "store/fixture.h"

namespace car_manager_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Records = std::vector<fixture::Record>;
using Editing = fixture::OnEachBackend<MainWindowTest>;
// A missing or blocked cars table, and failures of the store's file calls.
using EditingFiles = MainWindowTest;

// Gives the values in the order the store tests compare them, all as strings, the ids too. The
// argument order differs from the record's: id comes last here and first in the record.
fixture::Record car(const std::string& model, const std::string& number, const std::string& owner,
                    const std::string& cid, const std::string& did, const std::string& id) {
  return {{"id", id}, {"model", model}, {"number", number}, {"owner", owner}, {"cid", cid}, {"did", did}};
}

// One press of Add, Change or Delete with some inputs left out. An empty string means the input is
// not touched at all, and message is the box's text without its "Attention: " caption.
struct CheckCase {
  const char* name;
  int button;
  std::string district, station, model, number, owner;
  std::string message;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

// On each backend, each case.
class Checks : public MainWindowTest,
               public ::testing::WithParamInterface<std::tuple<fixture::Backend, CheckCase>> {
 protected:
  // GetParam() is already set while the fixture is constructed, so the backend, the tuple's first
  // part, can be handed to the base before the test body runs.
  Checks() : MainWindowTest(std::get<0>(GetParam())) {}
};

// Only the first failing check is reported, and nothing is written.
TEST_P(Checks, ReportTheFirstMissingInputAndWriteNothing) {
  const CheckCase& c = std::get<1>(GetParam());
  writeRegistry();
  const std::string before = fixture::bytes(registry::carsTable());
  open();
  // The district is chosen before the station because the station list depends on the district.
  if (!c.district.empty()) {
    ASSERT_TRUE(user->choose(m::District, c.district));
  }
  if (!c.station.empty()) {
    ASSERT_TRUE(user->choose(m::Station, c.station));
  }
  if (!c.model.empty()) {
    ASSERT_TRUE(user->choose(m::Model, c.model));
  }
  if (!c.number.empty()) {
    ASSERT_TRUE(user->type(m::Number, c.number));
  }
  if (!c.owner.empty()) {
    ASSERT_TRUE(user->type(m::Owner, c.owner));
  }
  ASSERT_TRUE(user->click(c.button));
  // The whole list is compared, so a second box for a later missing input would fail the test as
  // well.
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Attention: " + c.message}));
  EXPECT_EQ(fixture::bytes(registry::carsTable()), before);
  // A refused command leaves the edits as typed; where the case typed nothing, c.number and
  // c.owner are empty and the edits must be too.
  EXPECT_EQ(user->text(m::Number), c.number);
  EXPECT_EQ(user->text(m::Owner), c.owner);
}

// Each backend runs each of the twelve cases. The cases that miss several inputs fix the order of
// the checks: Add goes district, station, model, number, owner, while Change starts with model,
// number, owner. ChangeNoDistrict has no car selected either, and it is the missing selection that
// gets reported.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, Checks,
    ::testing::Combine(
        ::testing::ValuesIn(fixture::backends()),
        ::testing::Values(
            CheckCase{"AddNothing", m::Add, "", "", "", "", "", "Вы не указали район"},
            CheckCase{"AddNoStation", m::Add, "Центр", "", "Volvo", "X9", "Орлов", "Вы не указали стоянку"},
            CheckCase{"AddNoModelBeforeTheEdits", m::Add, "Центр", "Депо", "", "", "",
                      "Вы не указали модель"},
            CheckCase{"AddNoNumber", m::Add, "Центр", "Депо", "Volvo", "", "Орлов", "Вы не указали номер"},
            CheckCase{"AddNoOwner", m::Add, "Центр", "Депо", "Volvo", "X9", "", "Вы не указали владельца"},
            CheckCase{"ChangeNoModelFirst", m::Change, "", "", "", "", "", "Вы не указали модель"},
            // Change looks at the district and station last, just before it writes.
            CheckCase{"ChangeNoDistrict", m::Change, "", "", "Volvo", "X9", "Орлов", "Вы ничего не выбрали"},
            CheckCase{"ChangeNoStation", m::Change, "Центр", "", "Volvo", "X9", "Орлов",
                      "Вы ничего не выбрали"},
            CheckCase{"ChangeNoNumberBeforeTheDistrict", m::Change, "", "", "Volvo", "", "Орлов",
                      "Вы не указали номер"},
            CheckCase{"ChangeNoOwnerBeforeTheStation", m::Change, "Центр", "", "Volvo", "X9", "",
                      "Вы не указали владельца"},
            CheckCase{"ChangeNoCarChosen", m::Change, "Центр", "Депо", "Volvo", "X9", "Орлов",
                      "Вы ничего не выбрали"},
            CheckCase{"DeleteNoCarChosen", m::Delete, "Центр", "Депо", "", "", "", "Вы ничего не выбрали"})),
    [](const auto& test) {
      // Names must be unique within the suite, so the case's name alone will not do: the same case
      // runs once per backend, and the backend's printed name tells the runs apart.
      return std::string(std::get<1>(test.param).name) + "_" +
             ::testing::PrintToString(std::get<0>(test.param));
    });

// Districts, stations and models exist, so everything can be filled in and the absent cars table
// is the one thing left to refuse.
TEST_F(EditingFiles, ChangeAndDeleteWithoutACarsTableSayItIsMissing) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
  fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}}});
  fixture::write(registry::modelsTable(), {{{"model", "Volvo"}}});
  open();
  ASSERT_TRUE(user->choose(m::Model, "Volvo"));
  ASSERT_TRUE(user->type(m::Number, "X9"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  // Before the district and station are looked at.
  ASSERT_TRUE(user->click(m::Change));
  // Reading the boxes also empties the list: the later check sees two messages, from the second
  // Change and the Delete, and not this one again.
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Attention: База не существует"}));
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->type(m::Number, "X9"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Change));
  ASSERT_TRUE(user->click(m::Delete));
  EXPECT_EQ(boxes(),
            (std::vector<std::string>{"Attention: База не существует", "Attention: База не существует"}));
  // Neither command may create the table as a side effect of looking for it; in these tests it is
  // Add that does so.
  EXPECT_FALSE(fixture::fileExists(registry::carsTable()));
}

// A car listed while no district or station is chosen: Change checks the
// number first, and refuses the missing district or station only then,
// just before it would write.
TEST_P(Editing, ChangeRefusesAMissingDistrictOrStationJustBeforeWriting) {
  writeRegistry();
  const std::string before = fixture::bytes(registry::carsTable());
  open();
  struct Case {
    const char* district;
    const char* number;
    std::string box;
  };
  // One window serves all the cases, so their order matters: the two without a district come
  // first, since the loop never takes a chosen district back. C3 belongs to another car, so its
  // refusal shows the number check running before the district check; X9 is free and gets past it.
  const Case cases[] = {
      {"", "C3", untitled("Машина c таким номером уже есть")},
      {"", "X9", "Attention: Вы не указали район"},
      {"Центр", "X9", "Attention: Вы не указали стоянку"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.district) + " " + c.number);
    if (*c.district != 0) {
      ASSERT_TRUE(user->choose(m::District, c.district));
    }
    // Lists cars regardless of district and station, which is how a row can be selected while
    // those combos are still empty.
    window->listAllCars();
    ASSERT_TRUE(user->selectRows(m::CarList, {0}));
    ASSERT_TRUE(user->choose(m::Model, "Audi"));
    ASSERT_TRUE(user->type(m::Number, c.number));
    ASSERT_TRUE(user->type(m::Owner, "Орлов"));
    ASSERT_TRUE(user->click(m::Change));
    EXPECT_EQ(boxes(), (std::vector<std::string>{c.box}));
    EXPECT_EQ(fixture::bytes(registry::carsTable()), before);
  }
}

// Another program deleted the chosen station or its district, or moved the
// station to another district, after the combos were filled: Add and Change
// store nothing, say which is gone, and show the districts and stations as
// the files have them, keeping what was typed.
TEST_P(Editing, AStationOrDistrictGoneMeanwhileIsToldAndTheCombosAreReadAgain) {
  const std::string stationGone = "Attention!: Произошла ошибка: такой стоянки нету";
  const std::string districtGone = "Attention!: Произошла ошибка: такого района нету";
  const std::vector<std::string> stationsLeft{"Вокзал"};
  // What another program does between the user's choices and the click, and what the window must
  // show after. meanwhile is a plain function pointer, so its lambdas can capture nothing.
  struct Case {
    const char* name;
    void (*meanwhile)();
    std::string box;
    std::string district;  // selected after the reload; "" for none
    std::vector<std::string> stations;
  };
  const Case cases[] = {
      {"the station deleted", [] { ASSERT_TRUE(registry::current().deleteStation(0)); }, stationGone, "Центр",
       stationsLeft},
      {"the station moved",
       [] {
         // Депо keeps its id 0 and only its district changes to 1, so a check that looked for the
         // station's id alone would still find it.
         ASSERT_EQ(registry::current().changeStation({0, fixture::cp("Депо"), 1}), registry::Outcome::kDone);
       },
       stationGone, "Центр", stationsLeft},
      {"the district deleted",
       [] {
         ASSERT_TRUE(registry::current().deleteDistrict({0, fixture::cp("Центр")}));
       },
       districtGone,
       "",
       {}},
  };
  for (const Case& c : cases) {
    for (int button : {m::Add, m::Change}) {
      SCOPED_TRACE(std::string(c.name) + (button == m::Add ? ", Add" : ", Change"));
      // Each pair of case and button gets a folder of its own, made before the registry is
      // written, so that one run's deletion does not reach the next.
      fixture::WorkDir scratch;
      writeRegistry();
      open();
      chooseStation("Центр", "Депо");
      // Change needs a chosen car to get as far as the station check. Add does not need one, but
      // the same steps serve both.
      ASSERT_TRUE(user->selectRows(m::CarList, {0}));
      ASSERT_TRUE(user->choose(m::Model, "Audi"));
      ASSERT_TRUE(user->type(m::Number, "X9"));
      ASSERT_TRUE(user->type(m::Owner, "Орлов"));
      c.meanwhile();
      // Taken after the other program's change and not before, so the comparison covers the
      // button's effect alone, whatever the deletion or move did to the cars table.
      const std::string cars = fixture::bytes(registry::carsTable());
      ASSERT_TRUE(user->click(button));
      EXPECT_EQ(boxes(), (std::vector<std::string>{c.box}));
      EXPECT_EQ(fixture::bytes(registry::carsTable()), cars);
      EXPECT_EQ(user->selected(m::District), c.district);
      EXPECT_EQ(user->entries(m::Station), c.stations);
      // The station combo is left with no selection, even where Вокзал is still there to pick, so
      // the next Add cannot go to a station the user did not choose.
      EXPECT_EQ(user->selection(m::Station), -1);
      EXPECT_TRUE(user->rows(m::CarList).empty());
      EXPECT_EQ(user->text(m::Number), "X9");
      EXPECT_EQ(user->text(m::Owner), "Орлов");
      EXPECT_EQ(user->selected(m::Model), "Audi");
    }
  }
}

TEST_P(Editing, AddOnFirstUseCreatesTheTableAndStoresTheCar) {
  // Ids that differ from the sorted positions: Центр is 0 at position 1, Депо 1 at 0.
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}, {{"district", "Север"}}});
  fixture::write(registry::stationsTable(),
                 {{{"station", "Порт"}, {"sid", "0"}}, {{"station", "Депо"}, {"sid", "0"}}});
  fixture::write(registry::modelsTable(), {{{"model", "Volvo"}}});
  open();
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->choose(m::Model, "Volvo"));
  ASSERT_TRUE(user->type(m::Number, "A1"));
  ASSERT_TRUE(user->type(m::Owner, "Иванов"));
  ASSERT_TRUE(user->click(m::Add));

  EXPECT_TRUE(boxes().empty());
  // The car must carry the ids, cid 1 for Депо and did 0 for Центр. Storing the combo positions
  // instead would give cid 0 and did 1, so the two mistakes cannot hide behind equal numbers.
  EXPECT_EQ(fixture::read(registry::carsTable()), (Records{car("Volvo", "A1", "Иванов", "1", "0", "0")}));
  EXPECT_EQ(user->rows(m::CarList), (Rows{{"A1", "Иванов", "Volvo"}}));
  EXPECT_EQ(user->text(m::Status), "Base has 1 cars");
  EXPECT_EQ(user->text(m::Number), "");
  EXPECT_EQ(user->text(m::Owner), "");
  // A successful Add empties the edits and moves the focus to the list, but keeps the station and
  // model, so another car of that model can be typed in at once.
  EXPECT_EQ(user->focusId(), m::CarList);
  EXPECT_EQ(user->selected(m::Station), "Депо");
  EXPECT_EQ(user->selected(m::Model), "Volvo");
}

TEST_P(Editing, AddedCarGoesOnTopAndNumbersCompareExactly) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  // Case and a trailing blank make a number new.
  for (const char* number : {"a1", "A1 "}) {
    ASSERT_TRUE(user->type(m::Number, number));
    ASSERT_TRUE(user->type(m::Owner, "Орлов"));
    ASSERT_TRUE(user->click(m::Add));
  }
  EXPECT_TRUE(boxes().empty());
  // The list shows the newest car first, the reverse of the file's order. The status counts the
  // whole registry: four cars at the start and two added make six, though only four are at this
  // station.
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1 ", "a1", "B2", "A1"}));
  EXPECT_EQ(user->text(m::Status), "Base has 6 cars");
  // The sixth car gets id 5 and keeps the trailing blank of its number in the file.
  EXPECT_EQ(fixture::read(registry::carsTable()).back(), car("Audi", "A1 ", "Орлов", "0", "0", "5"));
}

// The new car joins the list without the station's cars read again, and
// the list is what a reading would make it: the car on top, nothing
// selected, the top in view, the sort kept. A list that cannot be the
// station's before the add is read again.
TEST_P(Editing, AnAddedCarJoinsTheListAsAReadingWouldListIt) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  // Both rows are selected and the list is scrolled before the add, so that the cleared selection
  // and the top row of 0 checked below are a real change.
  selectShown({0, 1});
  carList().userScrollTo(1);
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  ASSERT_TRUE(user->type(m::Number, "E5"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Add));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(user->rows(m::CarList), (Rows{{"E5", "Орлов", "Audi"}, {"B2", "Петров", "Лада"}, {"A1", "Иванов", "Volvo"}}));
  EXPECT_TRUE(selectedNumbers().empty());
  EXPECT_EQ(carList().topRow(), 0);
  EXPECT_EQ(user->text(m::Status), "Base has 5 cars");

  // Sorts by the number column. A0 is the newest car but also the lowest number, and E5 was on top
  // before, so the expected order can come only from the sort.
  clickHeading(0);
  ASSERT_TRUE(user->type(m::Number, "A0"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Add));
  EXPECT_EQ(shownNumbers(), (std::vector<std::string>{"A0", "A1", "B2", "E5"}));
  // In the sorted list the added car ends up selected, whereas the add to the unsorted list above
  // left nothing selected.
  EXPECT_EQ(selectedNumbers(), (std::vector<std::string>{"A0"}));

  // The registry emptied behind the window: the add finds it holding one
  // car, and the list shows that one alone.
  ASSERT_EQ(registry::current().removeCars({"A0", "A1", "B2", "C3", "D4", "E5"}), registry::Outcome::kDone);
  ASSERT_TRUE(user->type(m::Number, "F6"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Add));
  // Adding F6 to the list as it stood would leave A0, A1, B2 and E5 beside it, so this fails
  // unless the station's cars are read again.
  EXPECT_EQ(numbers(), (std::vector<std::string>{"F6"}));
  EXPECT_EQ(user->text(m::Status), "Base has 1 cars");
}

// D4 is not among the chosen station's cars, so looking through the visible list would not find
// it: the number has to be unique over the whole registry.
TEST_P(Editing, AddRefusesANumberOfAnotherStationAndKeepsTheInput) {
  writeRegistry();
  const std::string before = fixture::bytes(registry::carsTable());
  open();
  chooseStation("Центр", "Вокзал");
  ASSERT_TRUE(user->choose(m::Model, "Лада"));
  ASSERT_TRUE(user->type(m::Number, "D4"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Add));
  EXPECT_EQ(boxes(), (std::vector<std::string>{untitled("Машина  таким номером уже есть")}));
  EXPECT_EQ(fixture::bytes(registry::carsTable()), before);
  EXPECT_EQ(user->text(m::Number), "D4");
  EXPECT_EQ(user->text(m::Owner), "Орлов");
  EXPECT_EQ(user->selected(m::Station), "Вокзал");
  EXPECT_EQ(user->selected(m::Model), "Лада");
}

// The number's check reads the whole cars table. Whichever call of the Add
// fails, a read of the check among them, the number taken is said or the
// failure is, and the car is never stored a second time.
TEST_F(EditingFiles, AddWhoseNumberCheckCannotReadSaysSoAndStoresNothing) {
  writeRegistry();
  const std::string before = fixture::bytes(registry::carsTable());
  // Fills in an Add that must be refused. An ASSERT inside a lambda returns from the lambda only,
  // and requires that it return void.
  auto typeTakenNumber = [this] {
    chooseStation("Центр", "Вокзал");
    ASSERT_TRUE(user->choose(m::Model, "Лада"));
    ASSERT_TRUE(user->type(m::Number, "D4"));
    ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  };
  open();
  typeTakenNumber();
  int calls = 0;
  {
    // A dry run with no fault set counts how many file calls one Add makes; the loop below then
    // fails each of them in turn. The scope puts the former file layer back before anything is
    // checked.
    storetest::FaultFiles counter(store::systemFileLayer());
    store::ScopedFileLayer layer(counter);
    ASSERT_TRUE(user->click(m::Add));
    calls = counter.calls();
  }
  ASSERT_EQ(boxes(), (std::vector<std::string>{untitled("Машина  таким номером уже есть")}));
  int readsFailed = 0;
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls));
    storetest::FaultFiles faults(store::systemFileLayer());
    faults.failCall(k);
    {
      store::ScopedFileLayer layer(faults);
      // Nothing is typed again between rounds: a refused Add keeps the input, so each click starts
      // from the same state and the calls fall in the same order.
      ASSERT_TRUE(user->click(m::Add));
    }
    const std::vector<std::string> shown = boxes();
    // The box must name the very call that was made to fail, so an error reported for some other
    // reason does not pass.
    const std::string failure = "Attention: Не удалось сохранить изменения\n" + registry::carsTable().path() +
                                ": injected failure of " + faults.failed();
    // Two outcomes are accepted. If the Add gets over the failed call, it still finds D4 taken;
    // otherwise it must report the failure. An empty list of boxes, as after a successful Add,
    // matches neither.
    if (shown != std::vector<std::string>{untitled("Машина  таким номером уже есть")}) {
      EXPECT_EQ(shown, std::vector<std::string>{failure});
      readsFailed += faults.failed() == "readAt";
    }
    EXPECT_EQ(fixture::bytes(registry::carsTable()), before);
    EXPECT_EQ(user->text(m::Number), "D4");
  }
  // Without this the test could pass with each round ending in the ordinary refusal and no read
  // failure ever having been reported.
  EXPECT_GT(readsFailed, 0) << "no read of the check failed";
}

// The number check must not count the car being changed: A1 keeps its own number and still gets a
// new model and owner.
TEST_P(Editing, ChangeKeepingTheNumberRewritesTheCarInPlace) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->selectRows(m::CarList, {1}));  // A1
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  ASSERT_TRUE(user->type(m::Number, "A1"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Change));

  EXPECT_TRUE(boxes().empty());
  // The record stays first in the file with id 0, so a change is no delete followed by an append.
  EXPECT_EQ(fixture::read(registry::carsTable()).front(), car("Audi", "A1", "Орлов", "0", "0", "0"));
  EXPECT_EQ(user->rows(m::CarList), (Rows{{"B2", "Петров", "Лада"}, {"A1", "Орлов", "Audi"}}));
  EXPECT_EQ(user->text(m::Number), "");
  EXPECT_EQ(user->text(m::Owner), "");
  EXPECT_EQ(user->focusId(), m::CarList);
}

// B2 is on top of the list and second in the file, so row 0 corresponds to record 1, and that
// record keeps its id of 1. A1, selected too, stays as it was.
TEST_P(Editing, ChangeRewritesOnlyTheTopmostChosenCar) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->selectRows(m::CarList, {0, 1}));  // B2 and A1
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  ASSERT_TRUE(user->type(m::Number, "F6"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Change));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(user->rows(m::CarList), (Rows{{"F6", "Орлов", "Audi"}, {"A1", "Иванов", "Volvo"}}));
  EXPECT_EQ(fixture::read(registry::carsTable())[1], car("Audi", "F6", "Орлов", "0", "0", "1"));
  EXPECT_EQ(fixture::read(registry::carsTable())[0], car("Volvo", "A1", "Иванов", "0", "0", "0"));
}

TEST_P(Editing, ChangeToAnotherCarsNumberIsRefusedAndEmptiesTheNumber) {
  writeRegistry();
  const std::string before = fixture::bytes(registry::carsTable());
  open();
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->selectRows(m::CarList, {1}));
  // A Change that succeeds moves the focus to the list. Starting from the owner edit makes the
  // last check of this test show that a refused one does not.
  ASSERT_TRUE(user->focus(m::Owner));
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  ASSERT_TRUE(user->type(m::Number, "D4"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Change));
  EXPECT_EQ(boxes(), (std::vector<std::string>{untitled("Машина c таким номером уже есть")}));
  EXPECT_EQ(fixture::bytes(registry::carsTable()), before);
  // Only the number is emptied, and the owner stays. This differs from Add, which keeps a number
  // it refuses.
  EXPECT_EQ(user->text(m::Number), "");
  EXPECT_EQ(user->text(m::Owner), "Орлов");
  EXPECT_EQ(numbers(), (std::vector<std::string>{"B2", "A1"}));
  EXPECT_NE(user->focusId(), m::CarList);
}

TEST_P(Editing, DeleteRemovesEveryChosenCarAndPutsBackThePulledEdits) {
  writeRegistry();
  // Replaces the cars from writeRegistry. C3 has the other station's id, so it is not listed, yet
  // it still counts in the status.
  fixture::write(registry::carsTable(), {{{"number", "A1"}, {"cid", "0"}},
                                         {{"number", "B2"}, {"cid", "0"}},
                                         {{"number", "C3"}, {"cid", "1"}},
                                         {{"number", "D4"}, {"cid", "0"}},
                                         {{"number", "E5"}, {"cid", "0"}}});
  open();
  chooseStation("Центр", "Депо");
  // A failing Add takes the edits into the window: "N1" is what it keeps.
  ASSERT_TRUE(user->choose(m::Model, "Volvo"));
  ASSERT_TRUE(user->type(m::Number, "N1"));
  ASSERT_TRUE(user->click(m::Add));
  ASSERT_EQ(boxes(), (std::vector<std::string>{"Attention: Вы не указали владельца"}));
  // N2 is only in the edit control. The window still holds N1 from the failed Add, and Delete does
  // not take the edits in first, so N1 is what comes back.
  ASSERT_TRUE(user->type(m::Number, "N2"));

  ASSERT_EQ(numbers(), (std::vector<std::string>{"E5", "D4", "B2", "A1"}));
  // Rows 0, 2 and 3 are E5, B2 and A1. The gap at row 1 shows that the selected rows are deleted
  // and not a run of them; D4 and the unlisted C3 remain, which makes two.
  ASSERT_TRUE(user->selectRows(m::CarList, {0, 2, 3}));
  ASSERT_TRUE(user->click(m::Delete));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(numbers(), (std::vector<std::string>{"D4"}));
  EXPECT_EQ(user->text(m::Status), "Base has 2 cars");
  EXPECT_EQ(fixture::read(registry::carsTable()).size(), 2u);
  EXPECT_EQ(user->text(m::Number), "N1");
  EXPECT_EQ(user->selected(m::Model), "Volvo");
}

// RLIMIT_FSIZE is POSIX's: Windows has no limit that fails a write this
// way, so these run where it exists.
#ifndef _WIN32
// Makes every write that grows or rewrites a file fail with EFBIG, as a full
// disk would; root is held to it too.
class NoRoomToWrite {
 public:
  // The signal is ignored before the limit is set, because by default SIGXFSZ ends the process and
  // the write would never return its error. Only the soft limit drops to 0; the hard one stays, so
  // the destructor may raise the soft limit again without privileges.
  NoRoomToWrite() {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit none = previous_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  // Undone in reverse: the limit goes first, so at no moment is it in force with the former signal
  // handler back in place.
  ~NoRoomToWrite() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

struct FailCase {
  const char* name;
  int button;
};
void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.name;
}

class FailedWrite : public MainWindowTest, public ::testing::WithParamInterface<FailCase> {};

// A write that fails is reported, the screen shows what the file holds, and
// what the user typed stays.
TEST_P(FailedWrite, IsReportedAndTheScreenShowsTheFile) {
  writeRegistry();
  const std::string before = fixture::bytes(registry::carsTable());
  open();
  chooseStation("Центр", "Депо");
  // Row 1 is A1, which Change and Delete need as their target; Add ignores the selection and uses
  // the free number X9.
  ASSERT_TRUE(user->selectRows(m::CarList, {1}));
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  ASSERT_TRUE(user->type(m::Number, "X9"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  // Another program adds a car: the reload after the failure shows it.
  fixture::write(
      registry::carsTable(),
      {{{"number", "A1"}, {"cid", "0"}}, {{"number", "B2"}, {"cid", "0"}}, {{"number", "Z1"}, {"cid", "0"}}});
  // The state the failed write must leave behind: it includes the other program's Z1, so the bytes
  // read at the start would be the wrong ones to compare with.
  const std::string stored = fixture::bytes(registry::carsTable());
  {
    // The limit holds for the whole process, so it covers the click alone and is lifted before the
    // checks.
    NoRoomToWrite full;
    ASSERT_TRUE(user->click(GetParam().button));
  }
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Attention: Не удалось сохранить изменения\ndatas/cars.bas: File too large"}));
  EXPECT_EQ(fixture::bytes(registry::carsTable()), stored);
  // Z1 was written after the window listed its cars, so it can appear here only if the list was
  // read again after the failure. The count of 3 in the status, down from 4, shows the same.
  EXPECT_EQ(numbers(), (std::vector<std::string>{"Z1", "B2", "A1"}));
  EXPECT_EQ(user->text(m::Status), "Base has 3 cars");
  EXPECT_EQ(user->text(m::Number), "X9");
  EXPECT_EQ(user->text(m::Owner), "Орлов");
  // Guards the test itself: had the other program's write changed nothing, the checks above could
  // not tell a reload from a screen left alone.
  EXPECT_NE(before, stored);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, FailedWrite,
                         ::testing::Values(FailCase{"Add", m::Add}, FailCase{"Change", m::Change},
                                           FailCase{"Delete", m::Delete}),
                         [](const auto& test) { return std::string(test.param.name); });

#endif  // _WIN32

TEST_F(EditingFiles, AddThatCannotCreateTheTableIsReported) {
  writeRegistry();
  fixture::block(registry::carsTable());
  open();
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->choose(m::Model, "Volvo"));
  ASSERT_TRUE(user->type(m::Number, "X9"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Add));
  const std::string cars = registry::carsTable().path();
  // The first box comes from opening the window and the second from the click on Add, which is
  // refused for the same path.
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Attention: Файл повреждён, программа не читает и не изменяет его:\n" + cars,
                         "Attention: Не удалось сохранить изменения\n" + cars +
                             " is damaged: it is not the registry's table, and is left as it is"}));
  EXPECT_TRUE(std::filesystem::is_directory(registry::carsTable().path()));
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_EQ(user->text(m::Number), "X9");
  EXPECT_EQ(user->text(m::Owner), "Орлов");
}

// Supplies the backends for the Editing tests, which are parameterised and have none to run on
// without it; the EditingFiles tests are plain ones and do not depend on this.
INSTANTIATE_ON_EACH_BACKEND(Editing);

}  // namespace
}  // namespace car_manager_test
