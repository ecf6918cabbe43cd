// What another workstation changes shows in the open windows by itself, a
// quarter second later, keeping what the operator is doing; nothing moves
// while a box or another window is over a window, and a workstation does
// not read its own change twice.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>

#include "car_manager_fixture.h"
#include "registry/location.h"
#include "support/results.h"
#include "watched_registry.h"

namespace live_test {
namespace {

namespace m = ids::main;
namespace refs = ids::refs;
using car_manager_test::MainWindowTest;
using Strings = std::vector<std::string>;
using ui::headless::User;

class LiveRefresh : public MainWindowTest {
 protected:
  explicit LiveRefresh(fixture::Backend backend = fixture::Backend::kFolder) : MainWindowTest(backend) {}

  void SetUp() override {
    car_manager_test::writeRegistry();
    auto wrapped = std::make_unique<WatchedRegistry>(valueOf(registry::open(location())));
    watched = wrapped.get();
    registry::use(std::move(wrapped));
    other = valueOf(registry::open(location()));
    open();
  }

  // A tick and more: on the server after the time a notification takes to
  // come (the folder's stamps are there at once).
  void tick(int ms = 300) {
    if (!fixture::onFolder()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session.advance(ms);
  }

  std::string location() const { return fixture::onFolder() ? registry::kDefaultLocation : dir.database(); }

  // The operator at work: a station chosen, a model chosen, two cars
  // selected, the list sorted by number, a new car half typed.
  void busyOperator() {
    chooseStation("Центр", "Депо");
    ASSERT_TRUE(user->choose(m::Model, "Лада"));
    while (carList().sortColumn() != 0 || !carList().sortAscending()) clickHeading(0);
    selectShown({0, 1});
    ASSERT_TRUE(user->type(m::Number, "Z9"));
    ASSERT_TRUE(user->type(m::Owner, "Смирнов"));
  }

  WatchedRegistry* watched = nullptr;
  std::unique_ptr<registry::Registry> other;  // another workstation on the same registry
};

class LiveRefreshOnEach : public fixture::OnEachBackend<LiveRefresh> {};

TEST_P(LiveRefreshOnEach, AnotherWorkstationsCarShowsKeepingChoicesSelectionScrollSortAndTypedTexts) {
  busyOperator();
  carList().userScrollTo(1);  // B2 at the top
  ASSERT_EQ(other->addCar({-1, "Audi", "AA7", fixture::cp("Орлов"), 0, 0}), registry::Outcome::kDone);
  tick(300);
  EXPECT_EQ(shownNumbers(), (Strings{"A1", "AA7", "B2"}));
  EXPECT_EQ(carList().topRow(), 2);
  EXPECT_EQ(selectedNumbers(), (Strings{"A1", "B2"}));
  EXPECT_EQ(user->selected(m::District), "Центр");
  EXPECT_EQ(user->selected(m::Station), "Депо");
  EXPECT_EQ(user->selected(m::Model), "Лада");
  EXPECT_EQ(user->text(m::Number), "Z9");
  EXPECT_EQ(user->text(m::Owner), "Смирнов");
  EXPECT_EQ(user->text(m::Status), "Base has 5 cars");
  EXPECT_TRUE(session.boxes().empty());
}

// A change elsewhere to what the operator chose: a record renamed stays
// chosen; one deleted is not chosen again, and what hung on it goes.
struct ChoiceCase {
  const char* name;
  std::function<registry::Status(registry::Registry&)> change;
  std::string district, station, model;
  Strings stations, shown, selected;
};

registry::Status statusOf(const registry::Result<registry::Outcome>& result) {
  if (!result.ok()) return result.status();
  return *result == registry::Outcome::kDone ? registry::Status() : registry::Status::failure("not done");
}

const ChoiceCase kChoiceCases[] = {
    {"SelectedCarDeleted", [](registry::Registry& r) { return statusOf(r.removeCars({"B2"})); },
     "Центр", "Депо", "Лада", {"Вокзал", "Депо"}, {"A1"}, {"A1"}},
    {"CarOfAnotherStationAdded", [](registry::Registry& r) {
       return statusOf(r.addCar({-1, "Audi", "K1", "", 2, 1}));
     }, "Центр", "Депо", "Лада", {"Вокзал", "Депо"}, {"A1", "B2"}, {"A1", "B2"}},
    {"DistrictRenamed", [](registry::Registry& r) {
       return statusOf(r.renameDistrict(fixture::cp("Центр"), fixture::cp("Юг")));
     }, "Юг", "Депо", "Лада", {"Вокзал", "Депо"}, {"A1", "B2"}, {"A1", "B2"}},
    {"StationDeleted", [](registry::Registry& r) { return r.deleteStation(0); },
     "Центр", "", "Лада", {"Вокзал"}, {}, {}},
    {"DistrictDeleted", [](registry::Registry& r) { return r.deleteDistrict({0, fixture::cp("Центр")}); },
     "", "", "Лада", {}, {}, {}},
    {"ModelDeleted", [](registry::Registry& r) { return statusOf(r.deleteModel(fixture::cp("Лада"))); },
     "Центр", "Депо", "", {"Вокзал", "Депо"}, {"A1", "B2"}, {"A1", "B2"}},
};

class ChoicesChangedElsewhere : public LiveRefresh,
                                public ::testing::WithParamInterface<std::tuple<fixture::Backend, int>> {
 protected:
  ChoicesChangedElsewhere() : LiveRefresh(std::get<0>(GetParam())) {}
};

TEST_P(ChoicesChangedElsewhere, AreKeptOrDroppedAsTheRegistryNowHasThem) {
  const ChoiceCase& c = kChoiceCases[std::get<1>(GetParam())];
  busyOperator();
  ASSERT_TRUE(isDone(c.change(*other)));
  tick(300);
  EXPECT_EQ(user->selected(m::District), c.district);
  EXPECT_EQ(user->selected(m::Station), c.station);
  EXPECT_EQ(user->selected(m::Model), c.model);
  EXPECT_EQ(user->entries(m::Station), c.stations);
  EXPECT_EQ(shownNumbers(), c.shown);
  EXPECT_EQ(selectedNumbers(), c.selected);
  EXPECT_EQ(user->text(m::Number), "Z9");
  EXPECT_EQ(user->text(m::Owner), "Смирнов");
  EXPECT_TRUE(session.boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(, ChoicesChangedElsewhere,
                         ::testing::Combine(::testing::ValuesIn(fixture::backends()),
                                            ::testing::Range(0, static_cast<int>(std::size(kChoiceCases)))),
                         [](const auto& param) {
                           return std::string(kChoiceCases[std::get<1>(param.param)].name) + "_" +
                                  ::testing::PrintToString(std::get<0>(param.param));
                         });

// A box over the window holds the change back; the first tick after it
// closes shows it.
TEST_P(LiveRefreshOnEach, NothingMovesWhileABoxIsOpenAndTheChangeShowsAfter) {
  chooseStation("Центр", "Депо");
  ASSERT_EQ(other->addCar({-1, "Audi", "AA7", "", 0, 0}), registry::Outcome::kDone);
  const int reads = watched->carReads;
  session.setAnswerTime(2000);
  ASSERT_TRUE(user->click(m::Add));  // no model chosen: a box
  EXPECT_EQ(session.boxes().size(), 1u);
  EXPECT_EQ(watched->carReads, reads);
  EXPECT_EQ(numbers(), (Strings{"B2", "A1"}));
  tick(300);
  EXPECT_EQ(numbers(), (Strings{"AA7", "B2", "A1"}));
}

TEST_P(LiveRefreshOnEach, AWorkstationDoesNotReadItsOwnChangeAgain) {
  chooseStation("Центр", "Депо");
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  ASSERT_TRUE(user->type(m::Number, "X5"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Add));
  ASSERT_EQ(numbers(), (Strings{"X5", "B2", "A1"}));
  const int reads = watched->carReads;
  tick(1000);
  EXPECT_EQ(watched->carReads, reads);
}

// An open reference list shows the change, keeping its selection and typed
// name; the main window under it reads nothing until it closes, and then
// reads what changed meanwhile.
TEST_P(LiveRefreshOnEach, AnOpenReferenceListShowsTheChangeAndTheMainWindowReadsItAfter) {
  chooseStation("Центр", "Депо");
  session.onModal([&](User& districts) {
    ASSERT_TRUE(districts.choose(refs::List, "Север"));
    ASSERT_TRUE(districts.type(refs::Name, "Запад"));
    const int reads = watched->carReads;
    ASSERT_TRUE(isDone(other->addDistrict(fixture::cp("Восток"))));
    ASSERT_EQ(other->addCar({-1, "Audi", "AA7", "", 0, 0}), registry::Outcome::kDone);
    tick(300);
    EXPECT_EQ(districts.entries(refs::List), (Strings{"Восток", "Север", "Центр"}));
    EXPECT_EQ(districts.selected(refs::List), "Север");
    EXPECT_EQ(districts.text(refs::Name), "Запад");
    EXPECT_EQ(watched->carReads, reads);
  });
  ASSERT_TRUE(user->menu(ids::ID_DISTRICTS));
  EXPECT_EQ(user->entries(m::District), (Strings{"Восток", "Север", "Центр"}));
  EXPECT_EQ(numbers(), (Strings{"AA7", "B2", "A1"}));
  tick(300);
  EXPECT_EQ(numbers(), (Strings{"AA7", "B2", "A1"}));
}

// A reference list stays where the operator scrolled it: the entry at its
// top stays at the top when another workstation adds one above it, and
// when that entry goes, the list stays at the same place.
TEST_P(LiveRefreshOnEach, AnOpenReferenceListKeepsItsScroll) {
  for (int i = 10; i < 40; ++i) ASSERT_TRUE(isDone(other->addDistrict("K" + std::to_string(i))));
  tick(300);
  session.onModal([&](User& districts) {
    auto& list = static_cast<ui::ListBox&>(*districts.dialog().GetDlgItem(refs::List));
    list.userScrollTo(12);
    const std::string top = list.GetText(12);
    ASSERT_TRUE(isDone(other->addDistrict("A0")));
    tick(300);
    EXPECT_EQ(list.GetTopIndex(), 13);
    EXPECT_EQ(list.GetText(list.GetTopIndex()), top);
    ASSERT_TRUE(isDone(other->deleteDistrict(valueOf(other->firstDistrictNamed(top)).value())));
    tick(300);
    EXPECT_EQ(list.GetTopIndex(), 13);
  });
  ASSERT_TRUE(user->menu(ids::ID_DISTRICTS));
}

TEST_P(LiveRefreshOnEach, TheStationsListKeepsItsDistrictByIdAndDropsAStationDeletedElsewhere) {
  session.onModal([&](User& stations) {
    ASSERT_TRUE(stations.choose(refs::District, "Центр"));
    ASSERT_TRUE(stations.choose(refs::List, "Депо"));
    ASSERT_TRUE(isDone(other->renameDistrict(fixture::cp("Центр"), fixture::cp("Юг")).status()));
    ASSERT_EQ(valueOf(other->addStation({-1, fixture::cp("Мост"), 0})), registry::Outcome::kDone);
    tick(300);
    EXPECT_EQ(stations.selected(refs::District), "Юг");
    EXPECT_EQ(stations.entries(refs::List), (Strings{"Вокзал", "Депо", "Мост"}));
    EXPECT_EQ(stations.selected(refs::List), "Депо");
    ASSERT_TRUE(isDone(other->deleteStation(0)));
    tick(300);
    EXPECT_EQ(stations.entries(refs::List), (Strings{"Вокзал", "Мост"}));
    EXPECT_EQ(stations.selection(refs::List), -1);
  });
  ASSERT_TRUE(user->menu(ids::ID_STATIONS));
  EXPECT_TRUE(session.boxes().empty());
}

// The watch failing as a lost connection does: the status line says so, no
// box; when it answers again every list is read, what changed meanwhile
// shows and the status line counts the cars again.
TEST_P(LiveRefreshOnEach, ALostConnectionShowsOnTheStatusLineUntilItIsBack) {
  busyOperator();
  watched->watchUnreachable = true;
  tick(1000);
  EXPECT_EQ(user->text(m::Status), "Нет связи с сервером");
  EXPECT_TRUE(session.boxes().empty());
  ASSERT_EQ(other->addCar({-1, "Audi", "AA7", "", 0, 0}), registry::Outcome::kDone);
  watched->watchUnreachable = false;
  tick(300);
  EXPECT_EQ(user->text(m::Status), "Base has 5 cars");
  EXPECT_EQ(shownNumbers(), (Strings{"A1", "AA7", "B2"}));
  EXPECT_EQ(selectedNumbers(), (Strings{"A1", "B2"}));
  EXPECT_EQ(user->text(m::Number), "Z9");
  EXPECT_TRUE(session.boxes().empty());
}

INSTANTIATE_ON_EACH_BACKEND(LiveRefreshOnEach);

// The folder moved away and back: not an empty registry to show, but one
// gone for a while; the window keeps what it shows and says so meanwhile.
TEST_F(LiveRefresh, AFolderGoneForAWhileLeavesTheWindowAsItWas) {
  busyOperator();
  std::filesystem::rename("datas", "datas.away");
  tick(300);
  EXPECT_EQ(user->text(m::Status), "База не существует");
  EXPECT_EQ(user->selected(m::Station), "Депо");
  EXPECT_EQ(shownNumbers(), (Strings{"A1", "B2"}));
  EXPECT_EQ(selectedNumbers(), (Strings{"A1", "B2"}));
  std::filesystem::rename("datas.away", "datas");
  tick(300);
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");
  EXPECT_EQ(user->selected(m::Station), "Депо");
  EXPECT_EQ(user->text(m::Number), "Z9");
  EXPECT_TRUE(session.boxes().empty());
}

}  // namespace
}  // namespace live_test
