// The registry's writes: the cascades run their steps in order and stop at
// the first that fails; the car writes keep numbers unique over the whole
// table, and an outcome says what happened.

#include "registry/writes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "registry/reads.h"
#include "support/registry_fixture.h"

namespace {

using registry::Outcome;

// Districts "Центр" (0), "Север" (1) and a second "Центр" (2); stations
// "Депо" (0) and "Вокзал" (1) of district 0, "Порт" (2) of district 1; cars
// A1 at station 0, B2 at station 1, C3 at station 2.
void writeRegistry() {
  fixture::write(registry::districtsTable(),
                 {{{"district", "Центр"}}, {{"district", "Север"}}, {{"district", "Центр"}}});
  fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}},
                                             {{"station", "Вокзал"}, {"sid", "0"}},
                                             {{"station", "Порт"}, {"sid", "1"}}});
  fixture::write(registry::carsTable(), {{{"number", "A1"}, {"cid", "0"}, {"did", "0"}},
                                         {{"number", "B2"}, {"cid", "1"}, {"did", "0"}},
                                         {{"number", "C3"}, {"cid", "2"}, {"did", "1"}}});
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

class Writes : public ::testing::Test {
 protected:
  fixture::WorkDir dir;
};

TEST_F(Writes, DeletingADistrictTakesItsStationsEveryDistrictOfItsNameAndItsCars) {
  writeRegistry();
  const auto district = registry::firstDistrictNamed(fixture::cp("Центр"));
  ASSERT_TRUE(district);
  EXPECT_EQ(district->id, 0);
  ASSERT_TRUE(registry::deleteDistrict(*district));
  EXPECT_EQ(districts(), (std::vector<std::string>{"Север"}));
  EXPECT_EQ(stations(), (std::vector<std::string>{"Порт"}));
  EXPECT_EQ(cars(), (std::vector<std::string>{"C3"}));
}

TEST_F(Writes, DeletingADistrictMakesNoCarsTable) {
  writeRegistry();
  std::filesystem::remove(registry::carsTable().path());
  ASSERT_TRUE(registry::deleteDistrict(registry::District{1, fixture::cp("Север")}));
  EXPECT_EQ(stations(), (std::vector<std::string>{"Депо", "Вокзал"}));
  EXPECT_FALSE(fixture::fileExists(registry::carsTable()));
}

TEST_F(Writes, ACascadeStopsAtTheFirstStepThatFails) {
  struct Case {
    const char* name;
    const registry::TableSchema& blocked;
    bool (*run)();
    std::vector<std::string> districts, stations, cars;
  };
  const Case cases[] = {
      {"district: its stations cannot go",
       registry::stationsTable(),
       [] {
         return registry::deleteDistrict({0, fixture::cp("Центр")});
       },
       {"Центр", "Север", "Центр"},
       {},
       {"A1", "B2", "C3"}},
      {"district: the district cannot go",
       registry::districtsTable(),
       [] {
         return registry::deleteDistrict({0, fixture::cp("Центр")});
       },
       {},
       {"Порт"},
       {"A1", "B2", "C3"}},
      {"station: the station cannot go",
       registry::stationsTable(),
       [] { return registry::deleteStation(0); },
       {"Центр", "Север", "Центр"},
       {},
       {"A1", "B2", "C3"}},
      {"station: its cars cannot go",
       registry::carsTable(),
       [] { return registry::deleteStation(0); },
       {"Центр", "Север", "Центр"},
       {"Вокзал", "Порт"},
       {}},
  };
  for (const Case& c : cases) {
    fixture::WorkDir scratch;
    writeRegistry();
    fixture::block(c.blocked);
    EXPECT_FALSE(c.run()) << c.name;
    EXPECT_EQ(districts(), c.districts) << c.name;
    EXPECT_EQ(stations(), c.stations) << c.name;
    EXPECT_EQ(cars(), c.cars) << c.name;
  }
}

TEST_F(Writes, AddingACarKeepsNumbersUniqueOverTheWholeTable) {
  EXPECT_EQ(registry::addCar({-1, "Volvo", "A1", fixture::cp("Иванов"), 0, 0}), Outcome::Done);
  // Another station and district: the number is still taken.
  EXPECT_EQ(registry::addCar({-1, "Audi", "A1", "Other", 5, 6}), Outcome::NumberTaken);
  const std::vector<registry::Car> stored = registry::allCars();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, 0);
  EXPECT_EQ(stored[0].model, "Volvo");
  EXPECT_EQ(stored[0].owner, fixture::cp("Иванов"));
  EXPECT_EQ(stored[0].stationId, 0);
  EXPECT_EQ(stored[0].districtId, 0);

  fixture::block(registry::carsTable());
  EXPECT_EQ(registry::addCar({-1, "Volvo", "B2", "x", 0, 0}), Outcome::Failed);
}

TEST_F(Writes, ChangingACarMayKeepItsNumberButNotTakeAnother) {
  EXPECT_EQ(registry::changeCar("A1", {-1, "Volvo", "A1", "x", 0, 0}), Outcome::MissingTable);
  EXPECT_FALSE(fixture::fileExists(registry::carsTable()));

  writeRegistry();
  EXPECT_EQ(registry::changeCar("A1", {-1, "Audi", "B2", "x", 2, 1}), Outcome::NumberTaken);
  EXPECT_EQ(cars(), (std::vector<std::string>{"A1", "B2", "C3"}));

  ASSERT_EQ(registry::changeCar("A1", {-1, "Audi", "A1", fixture::cp("Новый"), 2, 1}), Outcome::Done);
  const std::vector<registry::Car> moved = registry::carsAt(2);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].number, "A1");
  EXPECT_EQ(moved[0].id, 0);  // the key is never rewritten
  EXPECT_EQ(moved[0].owner, fixture::cp("Новый"));
  EXPECT_EQ(moved[0].districtId, 1);
}

TEST_F(Writes, RemovingCarsRemovesAllOfThemOrNone) {
  EXPECT_EQ(registry::removeCars({"A1"}), Outcome::MissingTable);
  writeRegistry();
  EXPECT_EQ(registry::removeCars({"C3", "A1", "Z9"}), Outcome::Done);
  EXPECT_EQ(cars(), (std::vector<std::string>{"B2"}));
}

TEST_F(Writes, RenamesAndDeletesOfNamesReportAMissingTableAndMakeNone) {
  EXPECT_EQ(registry::renameDistrict("a", "b"), Outcome::MissingTable);
  EXPECT_EQ(registry::renameModel("a", "b"), Outcome::MissingTable);
  EXPECT_EQ(registry::deleteModel("a"), Outcome::MissingTable);
  EXPECT_EQ(registry::changeStation({0, "a", 0}), Outcome::MissingTable);
  for (const auto* table :
       {&registry::districtsTable(), &registry::modelsTable(), &registry::stationsTable()})
    EXPECT_FALSE(fixture::fileExists(*table)) << table->fileName;

  ASSERT_TRUE(registry::addModel("Volvo"));
  ASSERT_TRUE(registry::addModel("Audi"));
  EXPECT_EQ(registry::renameModel("Volvo", "Saab"), Outcome::Done);
  EXPECT_EQ(registry::deleteModel("Audi"), Outcome::Done);
  const std::vector<registry::Model> models = registry::allModels();
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].id, 0);
  EXPECT_EQ(models[0].name, "Saab");
}

}  // namespace
