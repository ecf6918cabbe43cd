// The registry's writes: the cascades remove children before parents and
// stop at the first step that fails, so no car or station is ever left
// naming a record that is gone; the car writes keep numbers unique over the
// whole table, store a car only at a station of its district, and an
// outcome says what happened.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "store/file_layer.h"
#include "store/fixture.h"
#include "support/registry_fixture.h"

namespace {

using registry::Outcome;

// Districts "Центр" (0), "Север" (1) and a second "Центр" (2); stations
// "Депо" (0) and "Вокзал" (1) of district 0, "Порт" (2) of district 1, "Док"
// (3) of district 2; cars A1 at station 0, B2 at station 1, C3 at station 2,
// D4 at station 3.
void writeRegistry() {
  fixture::write(registry::districtsTable(),
                 {{{"district", "Центр"}}, {{"district", "Север"}}, {{"district", "Центр"}}});
  fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}},
                                             {{"station", "Вокзал"}, {"sid", "0"}},
                                             {{"station", "Порт"}, {"sid", "1"}},
                                             {{"station", "Док"}, {"sid", "2"}}});
  fixture::write(registry::carsTable(), {{{"number", "A1"}, {"cid", "0"}, {"did", "0"}},
                                         {{"number", "B2"}, {"cid", "1"}, {"did", "0"}},
                                         {{"number", "C3"}, {"cid", "2"}, {"did", "1"}},
                                         {{"number", "D4"}, {"cid", "3"}, {"did", "2"}}});
}

std::vector<std::string> column(const registry::TableSchema& table, const char* field) {
  std::vector<std::string> values;
  for (const fixture::Record& record : fixture::read(table)) values.push_back(record.at(field));
  return values;
}

std::vector<std::string> districts() {
  return column(registry::districtsTable(), "district");
}
std::vector<std::string> stations() {
  return column(registry::stationsTable(), "station");
}
std::vector<std::string> cars() {
  return column(registry::carsTable(), "number");
}

// What no write may leave: a station whose district is gone, a car whose
// station or district is gone. One line per such record.
std::vector<std::string> orphans() {
  std::set<std::string> districtIds, stationIds;
  for (const fixture::Record& r : fixture::read(registry::districtsTable())) districtIds.insert(r.at("id"));
  for (const fixture::Record& r : fixture::read(registry::stationsTable())) stationIds.insert(r.at("id"));
  std::vector<std::string> out;
  for (const fixture::Record& r : fixture::read(registry::stationsTable()))
    if (!districtIds.count(r.at("sid"))) out.push_back("station " + r.at("station") + " names no district");
  for (const fixture::Record& r : fixture::read(registry::carsTable())) {
    if (!stationIds.count(r.at("cid"))) out.push_back("car " + r.at("number") + " names no station");
    if (!districtIds.count(r.at("did"))) out.push_back("car " + r.at("number") + " names no district");
  }
  return out;
}

using Writes = fixture::OnEachBackend<fixture::RegistryTest>;
// Tables missing or made unusable, and failures of the store's file calls.
using WritesOfFiles = fixture::RegistryTest;

// Every district of the name goes, so the stations and cars of each go too.
TEST_P(Writes, DeletingADistrictTakesEveryDistrictOfItsNameWithTheirStationsAndCars) {
  writeRegistry();
  const auto district = valueOf(registry::current().firstDistrictNamed(fixture::cp("Центр")));
  ASSERT_TRUE(district);
  EXPECT_EQ(district->id, 0);
  ASSERT_TRUE(registry::current().deleteDistrict(*district));
  EXPECT_EQ(districts(), (std::vector<std::string>{"Север"}));
  EXPECT_EQ(stations(), (std::vector<std::string>{"Порт"}));
  EXPECT_EQ(cars(), (std::vector<std::string>{"C3"}));
  EXPECT_EQ(orphans(), std::vector<std::string>{});
}

TEST_F(WritesOfFiles, DeletingADistrictMakesNoCarsTable) {
  writeRegistry();
  std::filesystem::remove(registry::carsTable().path());
  ASSERT_TRUE(registry::current().deleteDistrict(registry::District{1, fixture::cp("Север")}));
  EXPECT_EQ(stations(), (std::vector<std::string>{"Депо", "Вокзал", "Док"}));
  EXPECT_FALSE(fixture::fileExists(registry::carsTable()));
}

registry::Status deleteCentre() {
  return registry::current().deleteDistrict({0, fixture::cp("Центр")});
}
registry::Status deleteDepot() {
  return registry::current().deleteStation(0);
}

// A step that cannot write (its table's file turned into a folder) stops the
// cascade there: what the steps before it removed stays removed, and they
// are the children, so only parents without children are left.
TEST_F(WritesOfFiles, ACascadeStopsAtTheFirstStepThatFailsLeavingOnlyParents) {
  struct Case {
    const char* name;
    const registry::TableSchema& blocked;
    registry::Status (*run)();
    std::vector<std::string> districts, stations, cars;
  };
  const std::vector<std::string> allDistricts{"Центр", "Север", "Центр"};
  const std::vector<std::string> allStations{"Депо", "Вокзал", "Порт", "Док"};
  const Case cases[] = {
      {"district: its cars cannot go", registry::carsTable(), deleteCentre, allDistricts, allStations, {}},
      {"district: its stations cannot go",
       registry::stationsTable(),
       deleteCentre,
       allDistricts,
       allStations,
       {"C3"}},
      // Its ids are read from it first: nothing goes.
      {"district: the districts cannot be read",
       registry::districtsTable(),
       deleteCentre,
       {},
       allStations,
       {"A1", "B2", "C3", "D4"}},
      {"station: its cars cannot go", registry::carsTable(), deleteDepot, allDistricts, allStations, {}},
      {"station: the station cannot go",
       registry::stationsTable(),
       deleteDepot,
       allDistricts,
       {},
       {"B2", "C3", "D4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::WorkDir scratch;
    writeRegistry();
    // The blocked table reads as empty; the others are read as they are.
    fixture::block(c.blocked);
    EXPECT_FALSE(c.run());
    if (&c.blocked != &registry::districtsTable()) {
      EXPECT_EQ(districts(), c.districts);
    }
    if (&c.blocked != &registry::stationsTable()) {
      EXPECT_EQ(stations(), c.stations);
    }
    if (&c.blocked != &registry::carsTable()) {
      EXPECT_EQ(cars(), c.cars);
    }
  }
}

// The cascades failed at each of their file-layer calls in turn (an open, a
// read, a write, a sync, a rename, a lock): whatever a failed call stops,
// no car or station is left naming a record that is gone, and a cascade
// that returns true has removed everything it was to remove.
TEST_F(WritesOfFiles, ACascadeFailedAtAnyCallLeavesNoChildWithoutItsParent) {
  struct Case {
    const char* name;
    registry::Status (*run)();
    std::vector<std::string> districts, stations, cars;  // after a whole run
  };
  const Case cases[] = {
      {"district", deleteCentre, {"Север"}, {"Порт"}, {"C3"}},
      {"station", deleteDepot, {"Центр", "Север", "Центр"}, {"Вокзал", "Порт", "Док"}, {"B2", "C3", "D4"}},
  };
  for (const Case& c : cases) {
    int calls = 0;
    {
      fixture::WorkDir scratch;
      writeRegistry();
      storetest::FaultFiles counter(store::systemFileLayer());
      store::ScopedFileLayer layer(counter);
      ASSERT_TRUE(c.run()) << c.name;
      calls = counter.calls();
    }
    int partway = 0;  // failures after some children went and before their parent
    for (int k = 1; k <= calls; ++k) {
      SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(k) + " of " + std::to_string(calls));
      fixture::WorkDir scratch;
      writeRegistry();
      storetest::FaultFiles faults(store::systemFileLayer());
      faults.failCall(k);
      bool done = false;
      {
        store::ScopedFileLayer layer(faults);
        done = c.run().ok();
      }
      EXPECT_EQ(orphans(), std::vector<std::string>{}) << "failed: " << faults.failed();
      if (done) {
        EXPECT_EQ(districts(), c.districts);
        EXPECT_EQ(stations(), c.stations);
        EXPECT_EQ(cars(), c.cars);
      } else if (cars() == c.cars && stations() != c.stations) {
        ++partway;
      }
    }
    EXPECT_GT(partway, 0) << c.name << ": no failure fell between the cars and their parents";
  }
}

TEST_P(Writes, AddingACarKeepsNumbersUniqueOverTheWholeTable) {
  fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}}});
  EXPECT_EQ(registry::current().addCar({-1, "Volvo", "A1", fixture::cp("Иванов"), 0, 0}), Outcome::kDone);
  // Another station and district: the number is still taken.
  EXPECT_EQ(registry::current().addCar({-1, "Audi", "A1", "Other", 5, 6}), Outcome::kNumberTaken);
  const std::vector<registry::Car> stored = valueOf(registry::current().allCars());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, 0);
  EXPECT_EQ(stored[0].model, "Volvo");
  EXPECT_EQ(stored[0].owner, fixture::cp("Иванов"));
  EXPECT_EQ(stored[0].stationId, 0);
  EXPECT_EQ(stored[0].districtId, 0);

  if (fixture::onFolder()) {
    fixture::block(registry::carsTable());
    EXPECT_FALSE(registry::current().addCar({-1, "Volvo", "B2", "x", 0, 0}).ok());
  }
}

// The number's check reads the whole cars table: a read that fails there,
// or any other call of the write, is a failure with its reason, never a
// number taken for free, so no number is ever stored twice.
TEST_F(WritesOfFiles, ANumberCheckThatCannotReadIsAFailureNeverAFreeNumber) {
  const struct {
    const char* name;
    std::function<registry::Result<Outcome>()> run;
  } cases[] = {
      {"add", [] { return registry::current().addCar(fixture::carNumbered("A1")); }},
      {"change", [] { return registry::current().changeCar("B2", fixture::carNumbered("A1")); }},
  };
  for (const auto& c : cases) {
    int calls = 0;
    {
      fixture::WorkDir scratch;
      writeRegistry();
      storetest::FaultFiles counter(store::systemFileLayer());
      store::ScopedFileLayer layer(counter);
      ASSERT_EQ(c.run(), Outcome::kNumberTaken) << c.name;
      calls = counter.calls();
    }
    int readsFailed = 0;
    for (int k = 1; k <= calls; ++k) {
      SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(k) + " of " + std::to_string(calls));
      fixture::WorkDir scratch;
      writeRegistry();
      storetest::FaultFiles faults(store::systemFileLayer());
      faults.failCall(k);
      registry::Result<Outcome> stored = Outcome::kDone;
      {
        store::ScopedFileLayer layer(faults);
        stored = c.run();
      }
      if (stored.ok()) {
        EXPECT_EQ(stored, Outcome::kNumberTaken);
      } else {
        EXPECT_EQ(stored.status().reason(),
                  registry::carsTable().path() + ": injected failure of " + faults.failed());
        readsFailed += faults.failed() == "readAt";
      }
      EXPECT_EQ(cars(), (std::vector<std::string>{"A1", "B2", "C3", "D4"}));
    }
    EXPECT_GT(readsFailed, 0) << c.name << ": no read of the check failed";
  }
}

TEST_P(Writes, ChangingACarMayKeepItsNumberButNotTakeAnother) {
  if (fixture::onFolder()) {
    EXPECT_EQ(registry::current().changeCar("A1", {-1, "Volvo", "A1", "x", 0, 0}), Outcome::kMissingTable);
    EXPECT_FALSE(fixture::fileExists(registry::carsTable()));
  }

  writeRegistry();
  EXPECT_EQ(registry::current().changeCar("A1", {-1, "Audi", "B2", "x", 2, 1}), Outcome::kNumberTaken);
  EXPECT_EQ(cars(), (std::vector<std::string>{"A1", "B2", "C3", "D4"}));

  ASSERT_EQ(registry::current().changeCar("A1", {-1, "Audi", "A1", fixture::cp("Новый"), 2, 1}),
            Outcome::kDone);
  const std::vector<registry::Car> moved = valueOf(registry::current().carsAt(2));
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].number, "A1");
  EXPECT_EQ(moved[0].id, 0);  // the key is never rewritten
  EXPECT_EQ(moved[0].owner, fixture::cp("Новый"));
  EXPECT_EQ(moved[0].districtId, 1);
}

// A car is stored only at a station that is there in the car's district
// (another program may have deleted it, or moved it to another district,
// since the window read the stations); the number is checked first.
// A station is stored only in a district that is there, checked under the
// lock a district's delete holds: one deleted by another workstation since
// it was listed gets no station, whether added or moved there.
TEST_P(Writes, AStationIsStoredOnlyInADistrictThatIsThere) {
  struct Case {
    const char* name;
    int district;
    Outcome outcome;
  };
  const Case cases[] = {
      {"a district that is there", 1, Outcome::kDone},
      {"a deleted district", 0, Outcome::kDistrictGone},
      {"no such district", 9, Outcome::kDistrictGone},
  };
  for (const Case& c : cases) {
    for (const bool change : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (change ? ", change" : ", add"));
      fixture::WorkDir scratch;
      writeRegistry();
      ASSERT_TRUE(registry::current().deleteDistrict({0, fixture::cp("Центр")}));
      const std::string before = fixture::bytes(registry::stationsTable());
      const registry::Station station{change ? 2 : -1, "New", c.district};
      EXPECT_EQ(change ? registry::current().changeStation(station) : registry::current().addStation(station),
                c.outcome);
      if (c.outcome != Outcome::kDone) {
        EXPECT_EQ(fixture::bytes(registry::stationsTable()), before);
      }
      EXPECT_EQ(orphans(), std::vector<std::string>{});
    }
  }
}

TEST_P(Writes, ACarIsStoredOnlyAtAStationOfItsDistrict) {
  struct Case {
    const char* name;
    int station, district;
    std::optional<Outcome> outcome;  // none: a failure
    std::function<void()> meanwhile = [] {};
    bool folderOnly = false;
  };
  const Case cases[] = {
      {"a station of the district", 1, 0, Outcome::kDone},
      {"a station of another district", 2, 0, Outcome::kStationGone},
      {"no such station", 9, 0, Outcome::kStationGone},
      {"no station chosen", -1, 0, Outcome::kStationGone},
      {"no district chosen", 0, -1, Outcome::kStationGone},
      {"the station deleted", 1, 0, Outcome::kStationGone,
       [] { ASSERT_TRUE(registry::current().deleteStation(1)); }},
      {"the station moved", 1, 0, Outcome::kStationGone,
       [] {
         ASSERT_EQ(registry::current().changeStation({1, "x", 1}), Outcome::kDone);
       }},
      {"no stations table", 1, 0, Outcome::kStationGone,
       [] { std::filesystem::remove(registry::stationsTable().path()); }, true},
      {"a damaged stations table", 1, 0, std::nullopt, [] { fixture::block(registry::stationsTable()); },
       true},
  };
  for (const Case& c : cases) {
    if (c.folderOnly && !fixture::onFolder()) continue;
    for (bool change : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (change ? ", change" : ", add"));
      fixture::WorkDir scratch;
      writeRegistry();
      c.meanwhile();
      const std::string before = fixture::bytes(registry::carsTable());
      const registry::Car car{-1, "Audi", "N1", "x", c.station, c.district};
      const registry::Result<Outcome> stored =
          change ? registry::current().changeCar("A1", car) : registry::current().addCar(car);
      if (c.outcome) {
        EXPECT_EQ(stored, *c.outcome);
      } else {
        EXPECT_FALSE(stored.ok());
      }
      if (c.outcome != Outcome::kDone) {
        EXPECT_EQ(fixture::bytes(registry::carsTable()), before);
      }
      // Another car's number is refused before the station is looked at.
      const registry::Car taken{-1, "Audi", "C3", "x", c.station, c.district};
      EXPECT_EQ(change ? registry::current().changeCar("B2", taken) : registry::current().addCar(taken),
                Outcome::kNumberTaken);
    }
  }
}

TEST_P(Writes, RemovingCarsRemovesAllOfThemOrNone) {
  if (fixture::onFolder()) {
    EXPECT_EQ(registry::current().removeCars({"A1"}), Outcome::kMissingTable);
  }
  writeRegistry();
  EXPECT_EQ(registry::current().removeCars({"C3", "A1", "Z9"}), Outcome::kDone);
  EXPECT_EQ(cars(), (std::vector<std::string>{"B2", "D4"}));
}

// On a folder the tables may be missing; a server has them from the start.
TEST_P(Writes, RenamesAndDeletesOfNamesReportAMissingTableAndMakeNone) {
  if (fixture::onFolder()) {
    EXPECT_EQ(registry::current().renameDistrict("a", "b"), Outcome::kMissingTable);
    EXPECT_EQ(registry::current().renameModel("a", "b"), Outcome::kMissingTable);
    EXPECT_EQ(registry::current().deleteModel("a"), Outcome::kMissingTable);
    EXPECT_EQ(registry::current().changeStation({0, "a", 0}), Outcome::kMissingTable);
    for (const auto* table :
         {&registry::districtsTable(), &registry::modelsTable(), &registry::stationsTable()})
      EXPECT_FALSE(fixture::fileExists(*table)) << table->fileName;
  }

  ASSERT_TRUE(registry::current().addModel("Volvo"));
  ASSERT_TRUE(registry::current().addModel("Audi"));
  EXPECT_EQ(registry::current().renameModel("Volvo", "Saab"), Outcome::kDone);
  EXPECT_EQ(registry::current().deleteModel("Audi"), Outcome::kDone);
  const std::vector<registry::Model> models = valueOf(registry::current().allModels());
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].id, 0);
  EXPECT_EQ(models[0].name, "Saab");
}

INSTANTIATE_ON_EACH_BACKEND(Writes);

}  // namespace
