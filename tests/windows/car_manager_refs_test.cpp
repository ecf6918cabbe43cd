// The menu commands that run the reference dialogs, the reload and
// reselection after them, and Find.

#include "car_manager_fixture.h"

namespace car_manager_test {
namespace {

namespace refs = ids::refs;
using ui::headless::User;
using Strings = std::vector<std::string>;
using AfterDialogs = fixture::OnEachBackend<MainWindowTest>;

// The script given to onModal is set before the menu command, because the command runs the dialog
// to its end before it returns. The model list is refilled, while the chosen station and its cars
// stay as they were.
TEST_P(AfterDialogs, ModelsDialogRefillsOnlyTheModels) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  // Volvo is chosen so that the -1 below shows a selection lost in the refill, not one missing
  // from the start.
  ASSERT_TRUE(user->choose(m::Model, "Volvo"));
  session.onModal([](User& models) {
    ASSERT_TRUE(models.type(refs::Name, "BMW"));
    ASSERT_TRUE(models.click(refs::Add));
  });
  ASSERT_TRUE(user->menu(ids::ID_MODELS));
  EXPECT_EQ(session.modalRuns().size(), 1u);
  EXPECT_EQ(user->entries(m::Model), (Strings{"Audi", "BMW", "Volvo", "Лада"}));
  EXPECT_EQ(user->selection(m::Model), -1);
  EXPECT_EQ(user->selected(m::Station), "Депо");
  EXPECT_EQ(numbers(), (Strings{"B2", "A1"}));
}

TEST_P(AfterDialogs, DistrictsDialogPutsBackTheDistrictAndStation) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  // Meanwhile a car arrives at the station: the reselection lists it.
  session.onModal([](User&) {
    // The write replaces the whole table, so B2 is gone and Z1 is new at station 0. The expected
    // list is Z1, A1, newest first, and the count is 2.
    fixture::write(registry::carsTable(),
                   {{{"number", "A1"}, {"cid", "0"}}, {{"number", "Z1"}, {"cid", "0"}}});
  });
  ASSERT_TRUE(user->menu(ids::ID_DISTRICTS));
  EXPECT_EQ(user->selected(m::District), "Центр");
  EXPECT_EQ(user->entries(m::Station), (Strings{"Вокзал", "Депо"}));
  EXPECT_EQ(user->selected(m::Station), "Депо");
  EXPECT_EQ(numbers(), (Strings{"Z1", "A1"}));
  EXPECT_EQ(user->text(m::Status), "Base has 2 cars");
}

// The rename keeps the record, but the old name "Центр" is no longer in the list, so no district
// is chosen and the station and car lists come up empty. The count stays 4, since a rename touches
// no car.
TEST_P(AfterDialogs, RenamedDistrictIsNotChosenAgain) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  session.onModal([](User& districts) {
    ASSERT_TRUE(districts.choose(refs::List, "Центр"));
    ASSERT_TRUE(districts.type(refs::Name, "Центральный"));
    ASSERT_TRUE(districts.click(refs::Change));
  });
  ASSERT_TRUE(user->menu(ids::ID_DISTRICTS));
  EXPECT_EQ(user->entries(m::District), (Strings{"Север", "Центральный"}));
  EXPECT_EQ(user->selection(m::District), -1);
  EXPECT_TRUE(user->entries(m::Station).empty());
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");
}

TEST_P(AfterDialogs, EmptiedDistrictsRefreshTheStatusLineOnly) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  session.onModal([](User&) {
    fixture::write(registry::districtsTable(), {});
    // No district is left to list Z1 under, yet the status line goes from 4 to 1: the count comes
    // from the cars table, not from the rows shown.
    fixture::write(registry::carsTable(), {{{"number", "Z1"}, {"cid", "9"}}});
  });
  ASSERT_TRUE(user->menu(ids::ID_DISTRICTS));
  EXPECT_TRUE(user->entries(m::District).empty());
  EXPECT_TRUE(user->entries(m::Station).empty());
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_EQ(user->text(m::Status), "Base has 1 cars");
}

// The reselection scan ends whatever the district's sorted position and its
// number of stations.
TEST_P(AfterDialogs, DistrictsDialogReselectsAtEveryPosition) {
  writeRegistry();
  // Ids follow the order written: "Центр" 0, "Север" 1, "Южный" 2. Sorted, "Север" comes first,
  // "Центр" second and "Южный" last, with one, two and no stations, so the cases cover both ends
  // and the middle.
  fixture::write(registry::districtsTable(),
                 {{{"district", "Центр"}}, {{"district", "Север"}}, {{"district", "Южный"}}});
  struct Case {
    std::string district, station;
    Strings cars;
  };
  for (const Case& c :
       {Case{"Север", "Порт", {"D4"}}, Case{"Центр", "Вокзал", {"C3"}}, Case{"Южный", "", {}}}) {
    open();
    ASSERT_TRUE(user->choose(m::District, c.district));
    if (!c.station.empty()) {
      ASSERT_TRUE(user->choose(m::Station, c.station));
    }
    ASSERT_TRUE(user->menu(ids::ID_DISTRICTS));
    EXPECT_EQ(user->selected(m::District), c.district);
    EXPECT_EQ(user->selected(m::Station), c.station);
    EXPECT_EQ(numbers(), c.cars) << c.district;
  }
}

TEST_P(AfterDialogs, StationsDialogPutsBackTheStation) {
  writeRegistry();
  open();
  chooseStation("Центр", "Вокзал");
  ASSERT_TRUE(user->menu(ids::ID_STATIONS));
  EXPECT_EQ(user->selected(m::District), "Центр");
  EXPECT_EQ(user->selected(m::Station), "Вокзал");
  EXPECT_EQ(numbers(), (Strings{"C3"}));
}

TEST_P(AfterDialogs, DeletedStationIsNotChosenAgainAndTheStatusLineStays) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  session.onModal([](User& stations) {
    ASSERT_TRUE(stations.choose(refs::District, "Центр"));
    ASSERT_TRUE(stations.choose(refs::List, "Депо"));
    ASSERT_TRUE(stations.click(refs::Delete));  // its cars go too, once confirmed
  });
  // The answer is set ahead, because the question comes up while the menu command below is still
  // running.
  session.answer(ui::kIdYes);
  ASSERT_TRUE(user->menu(ids::ID_STATIONS));
  EXPECT_EQ(fixture::read(registry::carsTable()).size(), 2u);
  EXPECT_EQ(user->entries(m::Station), (Strings{"Вокзал"}));
  EXPECT_EQ(user->selection(m::Station), -1);
  EXPECT_TRUE(user->rows(m::CarList).empty());
  // The table holds 2 cars by now, but the line keeps the count from before the dialog in this
  // case, where the district still has the station "Вокзал". The next test leaves a district with
  // none, and there the count is read again.
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");
}

TEST_P(AfterDialogs, LastStationOfTheDistrictGoneRefreshesTheStatusLine) {
  writeRegistry();
  open();
  chooseStation("Север", "Порт");
  session.onModal([](User&) {
    // The one station left has sid 0, the id of "Центр". "Север" has id 1, so it stays chosen with
    // an empty station list.
    fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}}});
    fixture::write(registry::carsTable(), {{{"number", "A1"}, {"cid", "0"}}});
  });
  ASSERT_TRUE(user->menu(ids::ID_STATIONS));
  EXPECT_EQ(user->selected(m::District), "Север");
  EXPECT_TRUE(user->entries(m::Station).empty());
  EXPECT_TRUE(user->rows(m::CarList).empty());
  EXPECT_EQ(user->text(m::Status), "Base has 1 cars");
}

// The search dialog searches where the main window stands: "This district"
// and "This station" find nothing when nothing is chosen there.
TEST_P(AfterDialogs, FindSearchesTheChosenStationAndDistrict) {
  writeRegistry();
  struct Case {
    std::string district, station, owner, place, count;
  };
  // "Сидоров" gives 0 for the station "Депо" and 1 for its district "Центр", so his car stands at
  // the district's other station. That pair tells the two places apart.
  for (const Case& c : {Case{"", "", "Иванов", "This district", "0 cars finded"},
                        Case{"", "", "Иванов", "This station", "0 cars finded"},
                        Case{"Центр", "Депо", "Иванов", "This station", "1 cars finded"},
                        Case{"Центр", "Депо", "Сидоров", "This station", "0 cars finded"},
                        Case{"Центр", "Депо", "Сидоров", "This district", "1 cars finded"}}) {
    open();
    if (!c.district.empty()) chooseStation(c.district, c.station);
    // The count is copied out while the search dialog is open and compared after it. A failed
    // ASSERT in the script leaves only the script, so the count then stays empty and the
    // comparison fails too.
    std::string count;
    session.onModal([&](User& search) {
      ASSERT_TRUE(search.choose(ids::search::Kind, "By owner"));
      ASSERT_TRUE(search.type(ids::search::Owner, c.owner));
      ASSERT_TRUE(search.choose(ids::search::Place, c.place));
      ASSERT_TRUE(search.click(ids::search::Run));
      count = search.text(ids::search::Count);
    });
    ASSERT_TRUE(user->click(m::Find));
    EXPECT_EQ(count, c.count) << c.owner << " " << c.place << " " << c.station;
    EXPECT_EQ(user->selected(m::Station), c.station);
  }
}

INSTANTIATE_ON_EACH_BACKEND(AfterDialogs);

}  // namespace
}  // namespace car_manager_test
