// The districts list: deleting a district with its stations and cars.

#include <algorithm>

#include "reference_fixture.h"
#include "store/fixture.h"
#include "windows/districts_dlg.h"

namespace reference_test {
namespace {

using Names = std::vector<std::string>;

// Districts "Центр" (0), "Север" (1), "Юг" (2). "Центр" has the stations
// "Депо" and "Вокзал", "Север" has "Порт", "Юг" has none. Cars A1 and B2 are
// in "Центр", C3 in "Север", D4 in "Юг".
class DistrictsDeleteTest : public ReferenceTest<CDistrictsDlg> {
 protected:
  using ReferenceTest::ReferenceTest;

  // Ids follow the order written, and the links rest on them: a station's sid is its district's
  // id, a car's cid its station's and did its district's. With withCars false no cars table is
  // written at all.
  void writeRegistry(bool withCars = true) {
    fixture::write(registry::districtsTable(),
                   {{{"district", "Центр"}}, {{"district", "Север"}}, {{"district", "Юг"}}});
    fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}},
                                               {{"station", "Вокзал"}, {"sid", "0"}},
                                               {{"station", "Порт"}, {"sid", "1"}}});
    if (withCars)
      fixture::write(registry::carsTable(),
                     {car("A1", "0", "0"), car("B2", "1", "0"), car("C3", "2", "1"), car("D4", "7", "2")});
  }
  // A car names its district itself through did. D4 has cid 7, which no station has, so did alone
  // ties it to "Юг" and lets it go with that district.
  static Record car(const char* number, const char* cid, const char* did) {
    return {{"model", "Volvo"}, {"number", number}, {"owner", "Иванов"}, {"cid", cid}, {"did", did}};
  }
  // The click returns once the whole delete is over, question included, so an answer or a
  // whileNextBox script has to be set before this call.
  void remove(const std::string& district) {
    ASSERT_TRUE(user->choose(r::List, district));
    ASSERT_TRUE(user->click(r::Delete));
  }
};

// This is the form in which boxes() gives a question: caption, text, then the buttons in brackets.
const char* const kAsk = "Attention!: Вы действительно хотите удалить этот район? [Yes/No]";

using DistrictsDelete = fixture::OnEachBackend<DistrictsDeleteTest>;

// A question only when stations would go; then stations, district and cars.
TEST_P(DistrictsDelete, CascadesOverStationsAndCars) {
  struct Case {
    const char* district;
    bool withCars;
    int answer;
    std::vector<std::string> boxes, districts, stations, cars;
  };
  // For "Центр" answered Yes, the stations with sid 0 ("Депо", "Вокзал") and the cars with did 0
  // (A1, B2) go with it. For "Юг" the Yes is never used, since no question comes up.
  const Case cases[] = {
      {"Центр", true, ui::kIdYes, {kAsk}, {"Север", "Юг"}, {"Порт"}, {"C3", "D4"}},
      {"Центр",
       true,
       ui::kIdNo,
       {kAsk},
       {"Центр", "Север", "Юг"},
       {"Депо", "Вокзал", "Порт"},
       {"A1", "B2", "C3", "D4"}},
      // No stations: no question, and its cars go all the same.
      {"Юг", true, ui::kIdYes, {}, {"Центр", "Север"}, {"Депо", "Вокзал", "Порт"}, {"A1", "B2", "C3"}},
      {"Центр", false, ui::kIdYes, {kAsk}, {"Север", "Юг"}, {"Порт"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.district) + (c.withCars ? " with cars" : " no cars table") +
                 (c.answer == ui::kIdNo ? " No" : ""));
    // A fresh folder has to be in place before the tables are written. Otherwise the case without
    // a cars table would find the one left by an earlier case.
    fixture::WorkDir caseDir;
    writeRegistry(c.withCars);
    open();
    session.answer(c.answer);
    remove(c.district);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(column(registry::districtsTable(), "district"), c.districts);
    EXPECT_EQ(column(registry::stationsTable(), "station"), c.stations);
    EXPECT_EQ(column(registry::carsTable(), "number"), c.cars);
    // On a folder, a delete must not create a cars table that was not there.
    if (fixture::onFolder()) {
      EXPECT_EQ(fixture::fileExists(registry::carsTable()), c.withCars);
    }
    // The expected names are in table order, while the list is sorted: "Центр", "Север" in the
    // table show as "Север", "Центр".
    Names listed = c.districts;
    std::sort(listed.begin(), listed.end(), [](const std::string& a, const std::string& b) {
      return fixture::cp(a) < fixture::cp(b);  // capitals of one alphabet: byte order is the sort order
    });
    EXPECT_EQ(list(), listed);
  }
}

TEST_F(DistrictsDeleteTest, MissingStationsTableIsCreatedAndNothingAsked) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
  open();
  remove("Центр");
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(list().empty());
  // The length is given because the text holds zero bytes; without it the string would end at the
  // first one.
  EXPECT_EQ(fixture::bytes(registry::stationsTable()),
            std::string("AB\x03\x00\x00\x00\x00\x02\x02id\x00\x32\x07station\x00\x02\x03sid", 27));
  EXPECT_TRUE(fixture::read(registry::districtsTable()).empty());
  EXPECT_FALSE(fixture::fileExists(registry::carsTable()));
}

// The entry now at the position, else the one before it, else nothing.
TEST_P(DistrictsDelete, SelectsTheNeighbourAfterDelete) {
  struct Case {
    std::vector<std::string> listed;
    const char* removed;
    const char* selected;
  };
  // "Гамма" at position 2 leaves nothing at 2, so "Бета" at 1 is selected. "Бета" at 1 leaves
  // "Гамма" at 1. The names are written in sorted order, so one expected sequence serves for both
  // the list and the table.
  const Case cases[] = {
      {{"Альфа", "Бета", "Гамма"}, "Гамма", "Бета"},
      {{"Альфа", "Бета", "Гамма"}, "Бета", "Гамма"},
      {{"Альфа", "Бета", "Гамма"}, "Альфа", "Бета"},
      {{"Альфа"}, "Альфа", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    fixture::WorkDir caseDir;
    std::vector<Record> records;
    for (const auto& name : c.listed) records.push_back({{"district", name}});
    fixture::write(registry::districtsTable(), records);
    open();
    remove(c.removed);
    Names left;
    for (const auto& name : c.listed)
      if (name != c.removed) left.push_back(name);
    EXPECT_EQ(list(), left);
    EXPECT_EQ(user->selected(r::List), c.selected);
    EXPECT_EQ(user->text(r::Name), c.selected);
    EXPECT_EQ(column(registry::districtsTable(), "district"), left);
  }
}

TEST_P(DistrictsDelete, NothingSelectedDoesNothing) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->click(r::Delete));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(list().size(), 3u);
}

TEST_P(DistrictsDelete, ReportsATableOrRecordThatIsGone) {
  for (bool tableGone : {true, false}) {
    if (tableGone && !fixture::onFolder()) continue;  // a server's tables do not go
    fixture::WorkDir caseDir;
    writeRegistry();
    open();
    // The table changes after the window is open, so the list still offers "Центр". In the second
    // case "Север" is written with id 0, the id "Центр" had, and still the delete must find no
    // such district.
    if (tableGone)
      std::filesystem::remove(registry::districtsTable().path());
    else
      fixture::write(registry::districtsTable(), {{{"district", "Север"}}});
    std::string stations = fixture::bytes(registry::stationsTable());
    remove("Центр");
    EXPECT_EQ(boxes(),
              std::vector<std::string>{tableGone ? "Attention: База не существует"
                                                 : "Attention!: Произошла ошибка: такого района нету"});
    // The list is not read again after either message: it still shows the three districts it was
    // opened with.
    EXPECT_EQ(list(), (Names{"Север", "Центр", "Юг"}));
    EXPECT_EQ(fixture::bytes(registry::stationsTable()), stations);
    EXPECT_EQ(column(registry::carsTable(), "number"), (Names{"A1", "B2", "C3", "D4"}));
  }
}

// The stations cannot be removed (their file turned into a folder while the
// question was up): the district's cars, removed first, are gone; the
// district stays, and the list shows it again.
TEST_F(DistrictsDeleteTest, StationsThatCannotBeRemovedKeepTheDistrict) {
  writeRegistry();
  open();
  // The block has to come while the question is up. Set before the delete, it would stop it with
  // no question asked, as in StationsThatCannotBeMadeStopsTheDelete's setting below.
  session.whileNextBox([] { block(registry::stationsTable()); });
  remove("Центр");
  EXPECT_EQ(boxes(), (Names{kAsk, writeFailed(registry::stationsTable().path() + kDamaged)}));
  EXPECT_EQ(column(registry::districtsTable(), "district"), (Names{"Центр", "Север", "Юг"}));
  EXPECT_EQ(column(registry::carsTable(), "number"), (Names{"C3", "D4"}));
  EXPECT_EQ(list(), (Names{"Север", "Центр", "Юг"}));
}

// Whichever call of a Delete fails, a read of the district's stations among
// them, stations never go without the question: a failure is said instead,
// and nothing goes.
TEST_F(DistrictsDeleteTest, StationsThatCannotBeReadAreNeverTakenForNone) {
  // The choice is made before the layer is put in, so the calls counted or failed are those of the
  // Delete click. The layer is taken out again when the lambda returns, and the byte comparisons
  // later read the real files.
  auto deleteCentre = [this](store::FileLayer& layer) {
    ASSERT_TRUE(user->choose(r::List, "Центр"));
    store::ScopedFileLayer scope(layer);
    ASSERT_TRUE(user->click(r::Delete));
  };
  // A first run without faults counts the file calls of a whole delete. The loop then repeats the
  // delete from a fresh registry once per call, failing call k each time.
  int calls = 0;
  {
    fixture::WorkDir caseDir;
    writeRegistry();
    open();
    storetest::FaultFiles counter(store::systemFileLayer());
    deleteCentre(counter);
    calls = counter.calls();
    ASSERT_EQ(boxes(), Names{kAsk});  // answered Yes
  }
  int readsFailed = 0;
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls));
    fixture::WorkDir caseDir;
    writeRegistry();
    const std::string districts = fixture::bytes(registry::districtsTable());
    const std::string stations = fixture::bytes(registry::stationsTable());
    const std::string cars = fixture::bytes(registry::carsTable());
    open();
    storetest::FaultFiles faults(store::systemFileLayer());
    faults.failCall(k);
    deleteCentre(faults);
    const Names shown = boxes();
    // When the question came first, the failure fell after it and this test checks nothing more.
    // Otherwise there must be exactly one box, a failure, and the three tables must be byte for
    // byte as before. An empty list of boxes fails the size check.
    if (shown.empty() || shown[0] != kAsk) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].rfind(kWriteFailed + "\n", 0), 0u) << shown[0];
      readsFailed += faults.failed() == "readAt";
      EXPECT_EQ(fixture::bytes(registry::districtsTable()), districts);
      EXPECT_EQ(fixture::bytes(registry::stationsTable()), stations);
      EXPECT_EQ(fixture::bytes(registry::carsTable()), cars);
    }
  }
  // This keeps the test from passing emptily: at least one failure before the question must have
  // been a failed read.
  EXPECT_GT(readsFailed, 0);
}

TEST_F(DistrictsDeleteTest, StationsTableThatCannotBeMadeStopsTheDelete) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
  block(registry::stationsTable());
  open();
  remove("Центр");
  EXPECT_EQ(boxes(), Names{writeFailed(registry::stationsTable().path() + kDamaged)});
  EXPECT_EQ(column(registry::districtsTable(), "district"), Names{"Центр"});
  EXPECT_EQ(list(), Names{"Центр"});
}

INSTANTIATE_ON_EACH_BACKEND(DistrictsDelete);

}  // namespace
}  // namespace reference_test
