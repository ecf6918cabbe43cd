// check on a registry read whole, as it looks at a server's: the findings
// on its records, one line each naming the table, the record and the id.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "check.h"
#include "text/cp1251.h"

namespace {

using registry::Car;
using registry::Contents;

// Two districts with a station each, a model, and a car at each station.
Contents clean() {
  Contents c;
  c.districts = {{0, text::cp1251("Центр")}, {1, text::cp1251("Север")}};
  c.stations = {{0, text::cp1251("Первая"), 0}, {1, text::cp1251("Вторая"), 1}};
  c.models = {{0, text::cp1251("Волга")}};
  // The last two fields are the station and its district, and they must agree with the stations
  // above, or the clean case would have a finding.
  c.cars = {{0, text::cp1251("Волга"), text::cp1251("А001"), "Ivanov", 0, 0},
            {1, text::cp1251("Волга"), text::cp1251("А002"), "Petrov", 1, 1}};
  // A counter has to be above the ids its table holds. With 3, a case can push id 2 and get only
  // the finding it is about.
  c.counters = {3, 3, 2, 3};  // room for one more record each
  // The clean case expects no lines, so each table is marked present here; the missing-table case
  // takes one mark back.
  c.hasDistricts = c.hasStations = c.hasModels = c.hasCars = true;
  return c;
}

// The model is the Latin "Volga", which the models table does not hold, and the expected lines
// have no finding for that.
Car car(int id, const std::string& number, int station, int district) {
  return Car{id, "Volga", text::cp1251(number), "Sidorov", station, district};
}

TEST(CheckContents, EachFaultOfTheRecordsIsOneLine) {
  const struct {
    const char* name;
    std::function<void(Contents&)> apply;
    std::string lines;
  } cases[] = {
      {"clean", [](Contents&) {}, ""},
      {"two cars with one number", [](Contents& c) { c.cars.push_back(car(2, "А001", 1, 1)); },
       "cars: record 3, id 2: number \"А001\" is also the number of record 1\n"},
      {"a car at no station", [](Contents& c) { c.cars.push_back(car(2, "А003", 9, 0)); },
       "cars: record 3, id 2: cid 9 names no station\n"},
      {"a car in no district", [](Contents& c) { c.cars.push_back(car(2, "А003", 0, 5)); },
       "cars: record 3, id 2: did 5 names no district\n"
       "cars: record 3, id 2: did 5 is not the district of station 0 (district 0)\n"},
      {"a station of no district",
       [](Contents& c) {
         // The new station is the third record but has id 2: findings count records from 1, while
         // ids here start at 0.
         c.stations.push_back({2, "Third", 7});
       },
       "stations: record 3, id 2: sid 7 names no district\n"},
      {"an id held twice",
       [](Contents& c) {
         // Id 0 is below the counter 2, so the repeated id is the only fault.
         c.models.push_back({0, "Moskvich"});
       },
       "models: record 2, id 0: id held twice (also by record 1)\n"},
      {"a counter at a held id", [](Contents& c) { c.counters.districts = 1; },
       "districts: record 2, id 1: id at or above the counter 1\n"},
      {"a byte that is no character", [](Contents& c) { c.cars[0].owner = "Iv\x98nov"; },
       "cars: record 1, id 0: owner is not valid Windows-1251 (byte 0x98 at offset 2)\n"},
      {"a missing table",
       [](Contents& c) {
         c.stations.clear();
         // The cars go too, since they name the stations just removed and the case expects a
         // single line.
         c.cars.clear();
         c.hasStations = false;
       },
       "stations: missing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so one case's fault does not carry into the next.
    Contents contents = clean();
    c.apply(contents);
    const tool::Report report = tool::checkContents(contents);
    // The whole text is compared, so an extra finding or another order of lines fails as well as a
    // lacking one.
    EXPECT_EQ(report.text(), c.lines);
    EXPECT_EQ(report.faultless(), c.lines.empty());
  }
}

}  // namespace
