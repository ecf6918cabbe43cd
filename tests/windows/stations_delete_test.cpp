// The stations list: deleting a station with its cars.

#include "stations_fixture.h"
#include "store/fixture.h"

namespace reference_test {
namespace {

const char* const kAsk = "Attention!: Вы действительно хотите удалить эту стоянку? [Yes/No]";
const std::string kEmptyCars(
    "AB\x06\x00\x00\x00\x00\x02\x02id\x00\x32\x05model\x00\x32\x06number\x00\x32\x05owner\x00\x02\x03"
    "cid\x00\x02\x03"
    "did",
    48);

class StationsDeleteTest : public StationsTest {
 protected:
  using StationsTest::StationsTest;

  void remove(const std::string& district, const std::string& station) {
    ASSERT_TRUE(user->choose(r::District, district));
    ASSERT_TRUE(user->choose(r::List, station));
    ASSERT_TRUE(user->click(r::Delete));
  }
};

using StationsDelete = fixture::OnEachBackend<StationsDeleteTest>;

// A question only when cars would go; then the station and its cars.
TEST_P(StationsDelete, CascadesOverCars) {
  struct Case {
    const char* station;
    bool withCars;
    int answer;
    Names boxes, stations, cars;
    const char* selected;
  };
  const Case cases[] = {
      {"Депо", true, ui::kIdYes, {kAsk}, {"Вокзал", "Lenina", "Порт"}, {"C3"}, "Вокзал"},
      {"Депо", true, ui::kIdNo, {kAsk}, {"Депо", "Вокзал", "Lenina", "Порт"}, {"A1", "B2", "C3"}, "Депо"},
      {"Вокзал", true, ui::kIdYes, {}, {"Депо", "Lenina", "Порт"}, {"A1", "B2", "C3"}, "Депо"},
      // The missing cars table is made; there is nothing to ask about.
      {"Депо", false, ui::kIdYes, {}, {"Вокзал", "Lenina", "Порт"}, {}, "Вокзал"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.station) + (c.withCars ? "" : " no cars table") +
                 (c.answer == ui::kIdNo ? " No" : ""));
    fixture::WorkDir caseDir;
    writeRegistry(c.withCars);
    open();
    session.answer(c.answer);
    remove("Центр", c.station);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(column(registry::stationsTable(), "station"), c.stations);
    EXPECT_EQ(column(registry::carsTable(), "number"), c.cars);
    if (!c.withCars && fixture::onFolder()) {
      EXPECT_EQ(fixture::bytes(registry::carsTable()), kEmptyCars);
    }
    bool kept = c.answer == ui::kIdNo;
    EXPECT_EQ(list().size(), kept ? 3u : 2u);
    EXPECT_EQ(user->selected(r::List), c.selected);
    EXPECT_EQ(user->text(r::Name), kept ? "Депо" : c.selected);
  }
}

// The entry now at the position, else the one before it, else nothing;
// each time shown in the edit.
TEST_P(StationsDelete, SelectsTheNeighbourAfterDelete) {
  struct Case {
    const char* district;
    const char* removed;
    Names left;
    const char* selected;
  };
  const Case cases[] = {
      {"Центр", "Депо", {"Lenina", "Вокзал"}, "Вокзал"},
      {"Центр", "Вокзал", {"Lenina", "Депо"}, "Депо"},
      {"Центр", "Lenina", {"Вокзал", "Депо"}, "Вокзал"},
      {"Север", "Порт", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    fixture::WorkDir caseDir;
    writeRegistry(false);
    open();
    remove(c.district, c.removed);
    EXPECT_EQ(list(), c.left);
    EXPECT_EQ(user->selected(r::List), c.selected);
    EXPECT_EQ(user->text(r::Name), c.selected);
  }
}

TEST_P(StationsDelete, NothingSelectedDoesNothing) {
  writeRegistry();
  std::string stations = fixture::bytes(registry::stationsTable());
  open();
  ASSERT_TRUE(user->choose(r::District, "Центр"));
  ASSERT_TRUE(user->click(r::Delete));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(fixture::bytes(registry::stationsTable()), stations);
}

// The station cannot be removed (its file turned into a folder while the
// question was up): its cars, removed first, are gone, and the list shows
// what the files hold.
TEST_F(StationsDeleteTest, StationThatCannotBeRemovedLosesOnlyItsCars) {
  writeRegistry();
  open();
  session.whileNextBox([] { block(registry::stationsTable()); });
  remove("Центр", "Депо");
  EXPECT_EQ(boxes(), (Names{kAsk, writeFailed(registry::stationsTable().path() + kDamaged)}));
  EXPECT_EQ(column(registry::carsTable(), "number"), Names{"C3"});
  EXPECT_TRUE(list().empty());
}

// Whichever call of a Delete fails, a read of the station's cars among them,
// cars never go without the question: a failure is said instead, and
// nothing goes.
TEST_F(StationsDeleteTest, CarsThatCannotBeReadAreNeverTakenForNone) {
  auto deleteDepot = [this](store::FileLayer& layer) {
    ASSERT_TRUE(user->choose(r::District, "Центр"));
    ASSERT_TRUE(user->choose(r::List, "Депо"));
    store::ScopedFileLayer scope(layer);
    ASSERT_TRUE(user->click(r::Delete));
  };
  int calls = 0;
  {
    fixture::WorkDir caseDir;
    writeRegistry();
    open();
    storetest::FaultFiles counter(store::systemFileLayer());
    deleteDepot(counter);
    calls = counter.calls();
    ASSERT_EQ(boxes(), Names{kAsk});  // answered Yes
  }
  int readsFailed = 0;
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls));
    fixture::WorkDir caseDir;
    writeRegistry();
    const std::string stationsBefore = fixture::bytes(registry::stationsTable());
    const std::string carsBefore = fixture::bytes(registry::carsTable());
    open();
    storetest::FaultFiles faults(store::systemFileLayer());
    faults.failCall(k);
    deleteDepot(faults);
    const Names shown = boxes();
    if (shown.empty() || shown[0] != kAsk) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].rfind(kWriteFailed + "\n", 0), 0u) << shown[0];
      readsFailed += faults.failed() == "readAt";
      EXPECT_EQ(fixture::bytes(registry::stationsTable()), stationsBefore);
      EXPECT_EQ(fixture::bytes(registry::carsTable()), carsBefore);
    }
  }
  EXPECT_GT(readsFailed, 0);
}

TEST_F(StationsDeleteTest, CarsTableThatCannotBeMadeStopsTheDelete) {
  writeRegistry(false);
  std::string stations = fixture::bytes(registry::stationsTable());
  block(registry::carsTable());
  open();
  remove("Центр", "Депо");
  EXPECT_EQ(boxes(), Names{writeFailed(registry::carsTable().path() + kDamaged)});
  EXPECT_EQ(fixture::bytes(registry::stationsTable()), stations);
  EXPECT_EQ(list(), (Names{"Lenina", "Вокзал", "Депо"}));
}

INSTANTIATE_ON_EACH_BACKEND(StationsDelete);

}  // namespace
}  // namespace reference_test
