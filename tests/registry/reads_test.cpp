// The registry's reads on each backend: file order, the first of two records
// with one name; and on the folder, missing tables read as empty without
// being made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/registry.h"
#include "support/registry_fixture.h"

namespace {

using Reads = fixture::OnEachBackend<fixture::RegistryTest>;
// Missing tables, which only a folder has.
using ReadsOfFiles = fixture::RegistryTest;

// An id is a record's place in the whole table, not its index in the result, so a read narrowed to
// one district gives ids with gaps.
TEST_P(Reads, StationsOfADistrictInFileOrderAndTheFirstOfTwoNames) {
  // The four records get ids 0 to 3 in the order written, and sid names the district. Порт, in
  // district 1, sits between the others so that district 0 must answer with 0, 2, 3.
  fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}},
                                             {{"station", "Порт"}, {"sid", "1"}},
                                             {{"station", "Депо"}, {"sid", "0"}},
                                             {{"station", "Вокзал"}, {"sid", "0"}}});
  const std::vector<registry::Station> ofZero = valueOf(registry::current().stationsOf(0));
  ASSERT_EQ(ofZero.size(), 3u);
  EXPECT_EQ(ofZero[0].id, 0);
  EXPECT_EQ(ofZero[1].id, 2);
  EXPECT_EQ(ofZero[2].name, fixture::cp("Вокзал"));
  EXPECT_EQ(ofZero[2].districtId, 0);
  // The search covers only the list it is given: of the two Депо, 0 and 2, the earlier wins, and
  // Порт gives -1 although the table has it as id 1.
  EXPECT_EQ(registry::firstIdNamed(ofZero, fixture::cp("Депо")), 0);
  EXPECT_EQ(registry::firstIdNamed(ofZero, fixture::cp("Вокзал")), 3);
  EXPECT_EQ(registry::firstIdNamed(ofZero, fixture::cp("Порт")), -1);
  // No station has -1 as its district, so the answer is empty; it must not be taken as a wish for
  // every district.
  EXPECT_TRUE(valueOf(registry::current().stationsOf(-1)).empty());

  // The names are keyed by id across all districts, so the two stations called Депо stay separate
  // entries and the size is 4, not 3.
  const auto names = valueOf(registry::stationNames(registry::current()));
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(names.at(1), fixture::cp("Порт"));
}

TEST_P(Reads, CarsByStationDistrictOrContainedText) {
  // Cars A1 and B2 share district 0 but stand at stations 0 and 1, so a read that mixed up cid and
  // did would give a wrong list below.
  fixture::write(registry::carsTable(),
                 {{{"number", "A1"}, {"owner", "Ivanov"}, {"cid", "0"}, {"did", "0"}},
                  {{"number", "B2"}, {"owner", "Petrov"}, {"cid", "1"}, {"did", "0"}},
                  {{"number", "A12"}, {"owner", "Ivanova"}, {"cid", "2"}, {"did", "1"}}});
  // A failed read is reported with its reason and gives an empty list, because a failed result
  // holds no vector to go through.
  auto numbers = [](const registry::Result<std::vector<registry::Car>>& cars) {
    std::vector<std::string> out;
    EXPECT_TRUE(cars.ok()) << cars.status().reason();
    if (cars.ok())
      for (const registry::Car& car : *cars) out.push_back(car.number);
    return out;
  };
  EXPECT_EQ(numbers(registry::current().allCars()), (std::vector<std::string>{"A1", "B2", "A12"}));
  EXPECT_EQ(numbers(registry::current().carsAt(1)), (std::vector<std::string>{"B2"}));
  EXPECT_EQ(numbers(registry::current().carsOfDistrict(0)), (std::vector<std::string>{"A1", "B2"}));
  // Containing is looser than equality: "Ivanov" is also found inside "Ivanova", so A12 comes too.
  // The findCars test below expects the opposite for part of a name.
  EXPECT_EQ(numbers(registry::current().carsContaining(registry::field::kOwner, "Ivanov")),
            (std::vector<std::string>{"A1", "A12"}));
  EXPECT_EQ(registry::current().carCount(), 3);
}

TEST_P(Reads, CarsCarryEveryFieldOfTheirRecord) {
  const std::string fifty(50, 'x');
  // The second car holds the extremes: texts of 50 characters, an empty owner and 65535 in both
  // ids. Reading an id as a signed 16-bit number would turn 65535 into -1.
  fixture::write(registry::carsTable(),
                 {{{"model", "Волга"}, {"number", "A1"}, {"owner", "Иванов"}, {"cid", "7"}, {"did", "3"}},
                  {{"model", fifty}, {"number", fifty}, {"owner", ""}, {"cid", "65535"}, {"did", "65535"}}});
  const std::vector<registry::Car> cars = valueOf(registry::current().allCars());
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0].id, 0);
  EXPECT_EQ(cars[0].model, fixture::cp("Волга"));
  EXPECT_EQ(cars[0].number, "A1");
  EXPECT_EQ(cars[0].owner, fixture::cp("Иванов"));
  EXPECT_EQ(cars[0].stationId, 7);
  EXPECT_EQ(cars[0].districtId, 3);
  EXPECT_EQ(cars[1].id, 1);
  EXPECT_EQ(cars[1].model, fifty);
  EXPECT_EQ(cars[1].number, fifty);
  EXPECT_EQ(cars[1].owner, "");
  EXPECT_EQ(cars[1].stationId, 65535);
  EXPECT_EQ(cars[1].districtId, 65535);
  // The largest id must also work as the value searched for, not only come back in a record.
  const std::vector<registry::Car> atLast = valueOf(registry::current().carsAt(65535));
  ASSERT_EQ(atLast.size(), 1u);
  EXPECT_EQ(atLast[0].number, fifty);
  const std::vector<registry::Car> ofThree = valueOf(registry::current().carsOfDistrict(3));
  ASSERT_EQ(ofThree.size(), 1u);
  EXPECT_EQ(ofThree[0].owner, fixture::cp("Иванов"));
}

// The search window's read: exact equality on the field, only in the place,
// in file order, each car with its station's and district's names.
TEST_P(Reads, FindCarsMatchesTheWholeFieldInThePlaceWithTheNames) {
  using registry::SearchField;
  using registry::SearchPlace;
  const std::string fifty(50, 'O');
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}, {{"district", "Север"}}});
  // Station 0 lies in district 1 and station 1 in district 0. The ids are crossed so that looking
  // a name up by the wrong id shows in the result.
  fixture::write(registry::stationsTable(),
                 {{{"station", "Порт"}, {"sid", "1"}}, {{"station", "Вокзал"}, {"sid", "0"}}});
  auto car = [](const char* number, const std::string& owner, const char* model, const char* cid,
                const char* did) {
    return fixture::Record{
        {"number", number}, {"owner", owner}, {"model", model}, {"cid", cid}, {"did", did}};
  };
  // D4 stands at station 0, whose sid is 1, yet carries did 0. Its expected district is Центр, so
  // the name comes from the car's own did and not through its station.
  fixture::write(registry::carsTable(),
                 {car("A1", "Ivanov", "Volvo", "1", "0"), car("A12", "Ivanov", "Лада", "1", "0"),
                  car("B2", "Petrov", "Volvo", "0", "1"),
                  car("C3", "Ivanov", "Volvo", "7", "9"),  // station and district gone
                  car("D4", fifty, "Volvo XC", "0", "0")});
  // number station district, per car found
  auto found = [](const registry::Result<std::vector<registry::FoundCar>>& cars) {
    std::vector<std::string> out;
    EXPECT_TRUE(cars.ok()) << cars.status().reason();
    if (cars.ok())
      for (const registry::FoundCar& f : *cars)
        out.push_back(f.car.number + " " + f.station + " " + f.district);
    return out;
  };
  // C3 ends in two spaces because both its names are empty: a car whose station 7 and district 9
  // don't exist is still found, not dropped.
  const std::string a1 = fixture::cp("A1 Вокзал Центр"), a12 = fixture::cp("A12 Вокзал Центр"),
                    b2 = fixture::cp("B2 Порт Север"), c3 = "C3  ", d4 = fixture::cp("D4 Порт Центр");
  struct Case {
    SearchPlace place;
    // A station's or a district's id, as the place says. With kAnywhere it has no effect: 1 and -1
    // both search all cars.
    int placeId;
    SearchField field;
    // Compared whole and literally: "A1" with a zero byte after it is not A1, 51 letters are not
    // cut to match D4's 50, and "%" is no wildcard.
    std::string wanted;
    std::vector<std::string> found;
  } cases[] = {
      {SearchPlace::kStation, 1, SearchField::kNumber, "A1", {a1}},  // not A12, which contains it
      {SearchPlace::kStation, 1, SearchField::kOwner, "Ivanov", {a1, a12}},
      {SearchPlace::kStation, 0, SearchField::kOwner, "Ivanov", {}},
      {SearchPlace::kStation, -1, SearchField::kModel, "Volvo", {}},
      {SearchPlace::kDistrict, 0, SearchField::kModel, "Volvo", {a1}},
      {SearchPlace::kDistrict, 1, SearchField::kModel, "Volvo", {b2}},
      {SearchPlace::kDistrict, 0, SearchField::kModel, fixture::cp("Лада"), {a12}},
      {SearchPlace::kAnywhere, 1, SearchField::kNumber, "A1", {a1}},
      {SearchPlace::kAnywhere, -1, SearchField::kOwner, "Ivanov", {a1, a12, c3}},
      {SearchPlace::kAnywhere, -1, SearchField::kOwner, "ivanov", {}},
      {SearchPlace::kAnywhere, -1, SearchField::kOwner, "Ivan", {}},
      {SearchPlace::kAnywhere, -1, SearchField::kModel, "Volvo", {a1, b2, c3}},
      {SearchPlace::kAnywhere, -1, SearchField::kNumber, std::string("A1\0", 3), {}},
      {SearchPlace::kAnywhere, -1, SearchField::kOwner, fifty, {d4}},
      {SearchPlace::kAnywhere, -1, SearchField::kOwner, fifty + "O", {}},
      {SearchPlace::kAnywhere, -1, SearchField::kNumber, "%", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.place)) + " " + std::to_string(c.placeId) + " " +
                 std::to_string(static_cast<int>(c.field)) + " '" + c.wanted + "'");
    EXPECT_EQ(found(registry::current().findCars(c.place, c.placeId, c.field, c.wanted)), c.found);
  }
}

// The main window's listing: the registry's count with the cars of one
// station, of all, or none, as the separate reads give them; an add gives
// the count just after it.
TEST_P(Reads, AListingAndACountedAddAgreeWithTheSeparateReads) {
  fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}}, {{"station", "Порт"}, {"sid", "0"}}});
  fixture::write(registry::carsTable(),
                 {{{"number", "A1"}, {"owner", "Ivanov"}, {"cid", "0"}, {"did", "0"}},
                  {{"number", "B2"}, {"owner", "Petrov"}, {"cid", "1"}, {"did", "0"}},
                  {{"number", "C3"}, {"owner", "Sidorov"}, {"cid", "0"}, {"did", "0"}}});
  registry::Registry& registry = registry::current();
  // Station 9 has no record and lists no cars without failing; kAll and kNone don't depend on the
  // station given.
  const struct {
    registry::CarsListed which;
    int station;
    std::vector<std::string> numbers;
  } cases[] = {
      {registry::CarsListed::kStation, 0, {"A1", "C3"}},
      {registry::CarsListed::kStation, 1, {"B2"}},
      {registry::CarsListed::kStation, 9, {}},
      {registry::CarsListed::kAll, -1, {"A1", "B2", "C3"}},
      {registry::CarsListed::kNone, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("station " + std::to_string(c.station));
    const registry::CarListing listing = valueOf(registry.carListing(c.which, c.station));
    // The count is of the whole registry whatever is listed, so it stays 3 even when the list is
    // empty.
    EXPECT_EQ(listing.carCount, 3);
    std::vector<std::string> numbers;
    for (const registry::Car& car : listing.cars) numbers.push_back(car.number);
    EXPECT_EQ(numbers, c.numbers);
    if (c.which == registry::CarsListed::kStation) {
      const std::vector<registry::Car> cars = valueOf(registry.carsAt(c.station));
      // Stops the test on unequal sizes, since the loop below uses one index for both lists.
      ASSERT_EQ(cars.size(), listing.cars.size());
      for (std::size_t i = 0; i < cars.size(); ++i) {
        EXPECT_EQ(listing.cars[i].id, cars[i].id);
        EXPECT_EQ(listing.cars[i].owner, cars[i].owner);
      }
    }
  }

  // The id is given as -1 because the registry assigns it. Three cars and this one make 4.
  const registry::CountedAdd added = valueOf(registry.addCarCounted({-1, "Volvo", "D4", "Orlov", 1, 0}));
  EXPECT_EQ(added.outcome, registry::Outcome::kDone);
  EXPECT_EQ(added.carCount, 4);
  // A refused add still tells the count, unchanged at 4.
  const registry::CountedAdd taken = valueOf(registry.addCarCounted({-1, "Volvo", "A1", "Orlov", 1, 0}));
  EXPECT_EQ(taken.outcome, registry::Outcome::kNumberTaken);
  EXPECT_EQ(taken.carCount, 4);
  const registry::CountedAdd gone = valueOf(registry.addCarCounted({-1, "Volvo", "E5", "Orlov", 7, 0}));
  EXPECT_EQ(gone.outcome, registry::Outcome::kStationGone);
  // D4 comes after B2 at station 1: a new car goes to the end of the file order.
  EXPECT_EQ(valueOf(registry.carListing(registry::CarsListed::kStation, 1)).cars.back().number, "D4");
}

TEST_F(ReadsOfFiles, MissingTablesReadAsEmptyAndStayMissing) {
  EXPECT_TRUE(valueOf(registry::current().allDistricts()).empty());
  EXPECT_TRUE(valueOf(registry::current().allModels()).empty());
  EXPECT_TRUE(valueOf(registry::current().allCars()).empty());
  // A missing table is a successful read that found no district, not a failure.
  EXPECT_EQ(registry::current().firstDistrictNamed("x"), std::nullopt);
  EXPECT_TRUE(valueOf(registry::districtNames(registry::current())).empty());
  EXPECT_EQ(registry::current().carCount(), 0);
  EXPECT_EQ(registry::current().exists(registry::districtsTable()), false);
  EXPECT_EQ(registry::current().anyCarAt(0), false);
  // Checked after all the reads, so that a table made by one of them would be noticed here.
  for (const auto* table : {&registry::districtsTable(), &registry::modelsTable(), &registry::stationsTable(),
                            &registry::carsTable()})
    EXPECT_FALSE(fixture::fileExists(*table)) << table->fileName;
}

// Tests written with TEST_P run only once they are instantiated; the TEST_F above runs without
// this.
INSTANTIATE_ON_EACH_BACKEND(Reads);

}  // namespace
