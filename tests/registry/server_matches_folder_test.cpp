// The server keeps the registry's meaning: every operation, run on a folder
// and on a server from the same start, has the same outcome and leaves the
// same records with the same ids, in the same order, and the same counters.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "registry/folder_registry.h"
#include "registry/server_fixture.h"
#include "store/table.h"
#include "support/registry_fixture.h"
#include "support/results.h"

namespace {

using fixture::cp;
using registry::Car;
using registry::District;
using registry::Registry;
using registry::Station;

// What an operation gave, the same on either backend: a failure by its code
// (its reason names the folder or the server).
std::string shown(const registry::Status& status) {
  return status.ok() ? "done" : "failed " + std::to_string(static_cast<int>(status.code()));
}
// T cannot be deduced from a lambda passed as the std::function, so callers name it, as in
// shown<long>(...). Only a successful result reaches `show`; a failure takes the Status form
// above.
template <class T>
std::string shown(const registry::Result<T>& result, const std::function<std::string(const T&)>& show) {
  return result.ok() ? show(*result) : shown(result.status());
}
// A refusal by the registry's rules is still an ok result here, so it prints as its Outcome, while
// a call that could not be carried out prints as "failed" and its code. The two never read alike.
std::string shown(const registry::Result<registry::Outcome>& outcome) {
  return shown<registry::Outcome>(outcome, [](registry::Outcome o) { return ::testing::PrintToString(o); });
}
std::string shown(const registry::Result<bool>& yes) {
  return shown<bool>(yes, [](bool b) { return b ? "yes" : "no"; });
}
// Keeps the order the backend gave, so the same records in another order count as a difference.
// Ids 0 and 3 give "0 3 ", and an empty list gives an empty text. That is why the steps put "|"
// between lists: without it, "0 " then "1 " would read the same as "0 1 " then nothing.
template <class Record>
std::string ids(const registry::Result<std::vector<Record>>& records) {
  return shown<std::vector<Record>>(records, [](const std::vector<Record>& list) {
    std::string out;
    for (const Record& r : list) out += std::to_string(r.id) + " ";
    return out;
  });
}

// Shows the station and district texts that came with the car as well as its id, as in "0
// A1/Depot/North ", so a wrong join shows even when the right car was found.
std::string found(const registry::Result<std::vector<registry::FoundCar>>& cars) {
  return shown<std::vector<registry::FoundCar>>(cars, [](const std::vector<registry::FoundCar>& list) {
    std::string out;
    for (const registry::FoundCar& f : list)
      out += std::to_string(f.car.id) + " " + f.car.number + "/" + f.station + "/" + f.district + " ";
    return out;
  });
}

// Takes the place before the owner, unlike Car's own order of id, model, number, owner, station,
// district. Each car made here is a Volvo, which the model searches below rely on.
Car car(const std::string& number, int station, int district, const std::string& owner = "Ivanov") {
  return Car{-1, "Volvo", number, owner, station, district};
}

// A step writes what each operation gave, in the order it ran them.
struct Step {
  const char* what;
  std::function<void(Registry&, std::ostream&)> run;
  // The text covers this one run, but what the run did to the registry stays. Running a step twice
  // on one registry would start the second run from changed records.
  std::string on(Registry& registry) const {
    std::ostringstream out;
    run(registry, out);
    return out.str();
  }
};

const std::string kLong = std::string(50, 'L') + "tail";   // cut to 50 bytes
// The length 8 counts Z9, the zero byte and "after" (2 + 1 + 5). Without it the constructor would
// stop at the zero byte and leave plain "Z9".
const std::string kZero = std::string("Z9\0after", 8);     // stored up to its zero byte
// 49 letters and one byte outside ASCII make 50, so nothing is to be cut; a search below adds an
// "x" to get one byte too many.
const std::string kFifty = std::string(49, 'F') + "\xC0";  // exactly the width

// The steps form one history: later ones name ids, car numbers and new names that earlier ones
// left. Moving, dropping or adding an operation changes what the rest run on. No expected text is
// written here; each backend's answer is the measure of the other's.
const std::vector<Step>& steps() {
  static const std::vector<Step> list = {
      {"districts",
       [](Registry& r, std::ostream& out) {
         // Operands of a chain of << are evaluated from left to right since C++17, so the adds run
         // as written and take their ids in that order: the first district gets 0, North gets 1.
         out << shown(r.addDistrict(cp("Центр"))) << shown(r.addDistrict("North"))
             << shown(r.addDistrict(cp("Центр"))) << shown(r.addDistrict("")) << shown(r.addDistrict(kLong))
             << shown(r.addDistrict(kZero));
       }},
      {"models",
       [](Registry& r, std::ostream& out) {
         out << shown(r.addModel("Volvo")) << shown(r.addModel(cp("Лада"))) << shown(r.addModel(kFifty));
       }},
      {"stations",
       [](Registry& r, std::ostream& out) {
         // Ids run from 0 to 65535, so districts -1 and 65536 lie just outside either end. The
         // last add carries an id of its own, 7, where the others carry -1, and both backends must
         // treat that alike.
         out << shown(r.addStation(Station{-1, cp("Депо"), 0})) << shown(r.addStation(Station{-1, "Port", 1}))
             << shown(r.addStation(Station{-1, "Dock", 2})) << shown(r.addStation(Station{-1, "Bad", -1}))
             << shown(r.addStation(Station{-1, "Bad", 65536})) << shown(r.addStation(Station{7, "Yard", 0}));
       }},
      {"cars",
       [](Registry& r, std::ostream& out) {
         // Covers repeated numbers, a station 9 that was not added, and station 1, which belongs
         // to district 1, paired with district 0. 65536 cut to 16 bits would be 0, an existing
         // station, so narrowing before the range check would show here as a difference.
         out << shown(r.addCar(car("A1", 0, 0))) << shown(r.addCar(car("A1", 1, 1)))
             << shown(r.addCar(car("B2", 1, 0))) << shown(r.addCar(car("B2", 1, 1)))
             << shown(r.addCar(car("C3", 9, 0))) << shown(r.addCar(car("D4", -1, 0)))
             << shown(r.addCar(car("D4", 0, -1))) << shown(r.addCar(car("D4", 65536, 0)))
             << shown(r.addCar(car(kLong, 2, 2))) << shown(r.addCar(car(kZero, 3, 0)))
             << shown(r.addCar(car(cp("Ж12"), 0, 0, kFifty)))
             << shown(r.addCar(car("%_", 3, 0, cp("Петров"))));
       }},
      {"change cars",
       [](Registry& r, std::ostream& out) {
         // The fourth call names a missing car and a number asked for by another, so it settles
         // which refusal comes first. The later calls rename A1 to A7 and B2 to B3, the numbers
         // the find and removal steps use.
         out << shown(r.changeCar("A1", car("A1", 0, 0, "Petrov")))
             << shown(r.changeCar("A1", car("B2", 0, 0))) << shown(r.changeCar("ZZ", car("ZZ", 0, 0)))
             << shown(r.changeCar("ZZ", car("B2", 0, 0))) << shown(r.changeCar("A1", car("A7", 1, 0)))
             << shown(r.changeCar("B2", car("B3", 3, 0))) << shown(r.changeCar(kZero, car("Z9", 3, 0)))
             << shown(r.changeCar("Z9", car(kZero, 3, 0)));
       }},
      {"renames",
       [](Registry& r, std::ostream& out) {
         // Renaming to the same name is tried with a model that was added, Volvo, and one that was
         // not, Saab. Station 0 also moves from district 0 to 1 after cars were put there, so the
         // comparison of all records covers what becomes of their district.
         out << shown(r.renameDistrict(cp("Центр"), cp("Юг"))) << shown(r.renameDistrict("Nowhere", "X"))
             << shown(r.renameDistrict(kLong, "Long")) << shown(r.renameModel(cp("Лада"), "Lada"))
             << shown(r.renameModel("Volvo", "Volvo")) << shown(r.renameModel("Saab", "Saab"))
             << shown(r.changeStation(Station{0, cp("Депо-2"), 1}))
             << shown(r.changeStation(Station{99, "X", 0})) << shown(r.changeStation(Station{1, "Port", -1}));
       }},
      {"reads",
       [](Registry& r, std::ostream& out) {
         out << ids(r.stationsOf(0)) << "|" << ids(r.stationsOf(1)) << "|" << ids(r.stationsOf(-1)) << "|"
             << shown(r.anyStationOf(2)) << shown(r.anyStationOf(5)) << shown(r.anyCarAt(3))
             << shown(r.anyCarAt(9)) << "|" << ids(r.carsAt(3)) << "|" << ids(r.carsOfDistrict(0)) << "|"
             << ids(r.allCars()) << "|"
             << shown<long>(r.carCount(), [](long n) { return std::to_string(n); });
       }},
      {"search",
       [](Registry& r, std::ostream& out) {
         using registry::field::kCarStation;
         using registry::field::kId;
         using registry::field::kNumber;
         using registry::field::kOwner;
         // "%" and "_" are wildcards in SQL's LIKE. The cars step adds a car numbered "%_", so
         // these texts have something to match literally, and an unescaped pattern would list
         // other cars too. The owner is also sought in both letter cases.
         out << ids(r.carsContaining(kNumber, "A")) << "|" << ids(r.carsContaining(kNumber, "%")) << "|"
             << ids(r.carsContaining(kNumber, "_")) << "|" << ids(r.carsContaining(kOwner, "")) << "|"
             << ids(r.carsContaining(kOwner, cp("Пет"))) << "|" << ids(r.carsContaining(kOwner, cp("пет")))
             << "|" << ids(r.carsContaining(kCarStation, "1")) << "|" << ids(r.carsContaining(kId, "0"))
             << "|" << ids(r.carsContaining(kNumber, std::string("Z\0A", 3))) << "|"
             << ids(r.carsContaining("colour", "mpt")) << "|" << ids(r.carsContaining("colour", "red"));
       }},
      {"find",
       [](Registry& r, std::ostream& out) {
         using registry::SearchField;
         using registry::SearchPlace;
         // The long number is sought whole (54 bytes) and as its first 50, the part that is
         // stored; likewise the number with the zero byte and its "Z9".
         for (const std::string& number : {std::string("A1"), std::string("A7"), std::string("Z9"), kZero,
                                           kLong, kLong.substr(0, 50), std::string("%_"), std::string("")})
           out << found(r.findCars(SearchPlace::kAnywhere, 0, SearchField::kNumber, number)) << "|";
         // Six owners, three places and four ids make 72 searches. The id is varied for kAnywhere
         // too, and "Пет" is only the beginning of an owner's name.
         for (const std::string& owner :
              {std::string("Ivanov"), std::string("Petrov"), kFifty, kFifty + "x", cp("Петров"), cp("Пет")})
           for (const SearchPlace place :
                {SearchPlace::kStation, SearchPlace::kDistrict, SearchPlace::kAnywhere})
             for (const int id : {0, 1, 3, -1})
               out << found(r.findCars(place, id, SearchField::kOwner, owner)) << "|";
         for (const std::string& model : {std::string("Volvo"), std::string("Volv"), std::string("Lada")})
           out << found(r.findCars(SearchPlace::kDistrict, 0, SearchField::kModel, model)) << "|";
       }},
      {"first named",
       [](Registry& r, std::ostream& out) {
         auto first = [&r](const std::string& name) {
           return shown<std::optional<District>>(r.firstDistrictNamed(name),
                                                 [](const std::optional<District>& d) {
                                                   return d ? std::to_string(d->id) : std::string("none");
                                                 });
         };
         out << first(cp("Центр")) << first(cp("Юг")) << first(kLong) << first(kLong.substr(0, 50))
             << first("");
       }},
      {"removals",
       [](Registry& r, std::ostream& out) {
         // One list mixes cars to remove with an unknown number, and names the long-numbered car
         // twice, whole and cut to 50 bytes. The single outcome must agree, as must an empty
         // list's. The model is deleted by its old name first, then by its new one.
         out << shown(r.removeCars({"A7", "nope", kLong, std::string(kLong, 0, 50), "B3"}))
             << shown(r.removeCars({})) << shown(r.deleteModel(cp("Лада"))) << shown(r.deleteModel("Lada"))
             << shown(r.deleteStation(1)) << shown(r.deleteStation(42));
       }},
      {"cascade",
       [](Registry& r, std::ostream& out) {
         // Id and name disagree on purpose: district 0 is given by the name it had before the
         // renames, and 3 by one nobody has. This shows whether both backends go by the same part
         // of the record.
         out << shown(r.deleteDistrict(District{0, cp("Центр")}))
             << shown(r.deleteDistrict(District{1, "North"}))
             << shown(r.deleteDistrict(District{3, "nobody has this name"}));
       }},
      {"after",
       [](Registry& r, std::ostream& out) {
         // Adds after the deletions show whether both backends hand out the same ids once there
         // are gaps.
         out << shown(r.addDistrict("After")) << shown(r.addCar(car("A1", 6, 3)))
             << shown(r.addStation(Station{-1, "S", 3}));
       }},
  };
  return list;
}

// Reads the counters from the table files themselves, not through FolderRegistry. The values
// follow the order of Counters' fields: districts, stations, models, cars.
registry::Counters folderCounters() {
  return registry::Counters{
      static_cast<std::uint16_t>(store::Table(registry::districtsTable().path()).idCounter()),
      static_cast<std::uint16_t>(store::Table(registry::stationsTable().path()).idCounter()),
      static_cast<std::uint16_t>(store::Table(registry::modelsTable().path()).idCounter()),
      static_cast<std::uint16_t>(store::Table(registry::carsTable().path()).idCounter())};
}

TEST(ServerMatchesFolder, EveryOperationHasTheSameOutcomeAndLeavesTheSameRecords) {
  // Declared first, so it is in place before the relative "datas" is used and is destroyed last,
  // after both registries.
  fixture::WorkDir dir;
  registry::FolderRegistry folder("datas");
  for (const registry::TableSchema* table : {&registry::districtsTable(), &registry::stationsTable(),
                                             &registry::modelsTable(), &registry::carsTable()})
    ASSERT_TRUE(isDone(folder.ensureTable(*table)));
  std::string uri;
  std::unique_ptr<Registry> server = fixture::serverRegistry(&uri);

  for (const Step& step : steps()) {
    SCOPED_TRACE(step.what);
    // A mismatch does not stop the loop, and since the steps build on each other it may bring
    // further ones; the first step reported is the one to look at.
    EXPECT_EQ(step.on(*server), step.on(folder));
    // Equal answers do not prove equal writes, so the records are compared after each step too.
    EXPECT_EQ(fixture::everything(*server), fixture::everything(folder));
  }
  const registry::Counters fromServer = fixture::serverCounters(uri);
  const registry::Counters fromFolder = folderCounters();
  EXPECT_EQ(fromServer.districts, fromFolder.districts);
  EXPECT_EQ(fromServer.stations, fromFolder.stations);
  EXPECT_EQ(fromServer.models, fromFolder.models);
  EXPECT_EQ(fromServer.cars, fromFolder.cars);
}

}  // namespace
