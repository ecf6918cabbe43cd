// The stations list: the district combo, and adding and renaming stations.

#include "windows/stations_dlg.h"

#include "reference_fixture.h"
#include "stations_fixture.h"
#ifndef _WIN32
#include "support/held_table.h"
#endif

namespace reference_test {
namespace {

using Stations = fixture::OnEachBackend<StationsTest>;

// Two passes, first with no districts table and then with one that holds no rows, must end alike:
// one box, then the list closes itself with the Cancel result.
TEST_P(Stations, WithoutDistrictsSaysSoAndEndsAsCancelled) {
  for (bool emptyTable : {false, true}) {
    fixture::WorkDir caseDir;
    if (emptyTable) fixture::write(registry::districtsTable(), {});
    open();
    EXPECT_EQ(boxes(), Names{"Attention: Нет ни одного района"});
    EXPECT_TRUE(user->ended());
    EXPECT_EQ(user->result(), ui::kIdCancel);
    // File contents are compared only on the folder backend. Both passes expect the same bytes, so
    // opening the list makes a missing districts table and leaves an empty one as it was.
    if (fixture::onFolder()) {
      EXPECT_EQ(fixture::bytes(registry::districtsTable()),
                std::string("AB\x02\x00\x00\x00\x00\x02\x02id\x00\x32\x08"
                            "district",
                            22));
      // The list ended before a district could be chosen, and it is that choice which makes the
      // stations table.
      EXPECT_FALSE(fixture::fileExists(registry::stationsTable()));
    }
  }
}

// The districts are written as "Центр", "Север" but shown sorted, so a position in the combo is
// not a district's id: "Север" is at 0 with id 1.
TEST_P(Stations, OpensWithNoDistrictChosen) {
  writeRegistry();
  open();
  EXPECT_EQ(user->entries(r::District), (Names{"Север", "Центр"}));
  EXPECT_EQ(user->selection(r::District), -1);
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(user->text(r::Name), "");
  // The field's width, so every listed name is a stored one.
  EXPECT_EQ(user->limit(r::Name), 50);
  EXPECT_EQ(user->focusId(), r::Ok);
  EXPECT_TRUE(boxes().empty());
}

TEST_P(Stations, ChoosingADistrictListsItsStations) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->choose(r::District, "Центр"));
  // The records are stored as "Депо", "Вокзал", "Lenina" and listed sorted, Latin before Cyrillic.
  // "Депо" with id 0 is thus the last entry, and code acting on an entry must map its position
  // back to a record.
  EXPECT_EQ(list(), (Names{"Lenina", "Вокзал", "Депо"}));
  EXPECT_EQ(user->selection(r::List), -1);
  ASSERT_TRUE(user->choose(r::District, "Север"));
  EXPECT_EQ(list(), Names{"Порт"});
}

TEST_F(StationsTest, ChoosingADistrictWithoutStationsTableCreatesIt) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
  open();
  // Opening alone leaves the stations table unmade. This check has to come before the choice
  // below, which makes it.
  EXPECT_FALSE(fixture::fileExists(registry::stationsTable()));
  ASSERT_TRUE(user->choose(r::District, "Центр"));
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(fixture::bytes(registry::stationsTable()), kEmptyStations);
}

// The first Add has a name but no district, the second a district but an empty name. Both do
// nothing and show no box.
TEST_P(Stations, AddNeedsADistrictAndAName) {
  writeRegistry();
  std::string before = fixture::bytes(registry::stationsTable());
  open();
  ASSERT_TRUE(user->type(r::Name, "Парк"));
  ASSERT_TRUE(user->click(r::Add));
  ASSERT_TRUE(user->choose(r::District, "Центр"));
  ASSERT_TRUE(user->type(r::Name, ""));
  ASSERT_TRUE(user->click(r::Add));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(fixture::bytes(registry::stationsTable()), before);
  // Blanks are a name.
  ASSERT_TRUE(user->type(r::Name, "  "));
  // Only the empty string counts as no name: two blanks are neither trimmed nor refused, and they
  // reach the record as typed.
  ASSERT_TRUE(user->click(r::Add));
  EXPECT_EQ(column(registry::stationsTable(), "station").back(), "  ");
}

// Against the chosen district's entries only, Latin letters folded.
TEST_P(Stations, DuplicateNamesAreRefused) {
  struct Case {
    const char* district;
    const char* select;  // "" for Add, else Change of that entry
    const char* typed;
    bool refused;
  };
  // "LENINA" clashes with "Lenina", but "ВОКЗАЛ" passes beside "Вокзал" because Cyrillic case is
  // kept apart. "Порт" may be added to "Центр" since only "Север" has it. Renaming "Вокзал" to
  // itself is refused too, so the entry being changed is not left out of the comparison.
  const Case cases[] = {
      {"Центр", "", "LENINA", true},       {"Центр", "", "ВОКЗАЛ", false},    {"Центр", "", "Порт", false},
      {"Центр", "Вокзал", "Вокзал", true}, {"Центр", "Депо", "lenina", true}, {"Север", "", "Депо", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.district) + " / " + c.select + " / " + c.typed);
    fixture::WorkDir caseDir;
    writeRegistry();
    std::string before = fixture::bytes(registry::stationsTable());
    open();
    ASSERT_TRUE(user->choose(r::District, c.district));
    bool change = *c.select != '\0';
    if (change) {
      ASSERT_TRUE(user->choose(r::List, c.select));
    }
    // Typing comes after the choice of an entry, because choosing one puts its own name into the
    // edit.
    ASSERT_TRUE(user->type(r::Name, c.typed));
    ASSERT_TRUE(user->click(change ? r::Change : r::Add));
    // The edit is emptied whether the name was refused or stored.
    EXPECT_EQ(user->text(r::Name), "");
    if (c.refused) {
      EXPECT_EQ(boxes(), Names{untitled("Такая стоянка уже есть")});
      EXPECT_EQ(fixture::bytes(registry::stationsTable()), before);
    } else {
      EXPECT_TRUE(boxes().empty());
      // Ids 0 to 3 are taken in each fresh registry, so the new station gets 4. Looking at the
      // last record works because every accepted case is an Add; an accepted Change would alter an
      // earlier record and need another check. The std::string makes the district comparison go by
      // text and not by pointer.
      EXPECT_EQ(
          fixture::read(registry::stationsTable()).back(),
          (Record{
              {"id", "4"}, {"station", c.typed}, {"sid", c.district == std::string("Центр") ? "0" : "1"}}));
    }
  }
}

// No entry is chosen between the Add and the Change: the Change acts on the selection that the Add
// left behind.
TEST_P(Stations, AddStoresUnderTheDistrictAndTheNewEntryCanBeChanged) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->choose(r::District, "Север"));
  ASSERT_TRUE(user->type(r::Name, "Парк"));
  ASSERT_TRUE(user->click(r::Add));
  EXPECT_EQ(list(), (Names{"Парк", "Порт"}));
  EXPECT_EQ(user->selected(r::List), "Парк");
  EXPECT_EQ(user->text(r::Name), "");
  EXPECT_EQ(user->focusId(), r::List);
  EXPECT_EQ(fixture::read(registry::stationsTable()).back(),
            (Record{{"id", "4"}, {"station", "Парк"}, {"sid", "1"}}));
  // The rows were read again, so the new entry maps to its record.
  ASSERT_TRUE(user->type(r::Name, "Сквер"));
  ASSERT_TRUE(user->click(r::Change));
  // The renamed entry moves from position 0 to 1 while its record keeps id 4.
  EXPECT_EQ(list(), (Names{"Порт", "Сквер"}));
  EXPECT_EQ(fixture::read(registry::stationsTable()).back(),
            (Record{{"id", "4"}, {"station", "Сквер"}, {"sid", "1"}}));
  EXPECT_TRUE(boxes().empty());
}

// Another workstation deleted the chosen district while the list was open:
// neither an add nor a change stores a station there; the box says so and
// the districts are listed as they are now.
TEST_P(Stations, AStationIsNotStoredInADistrictDeletedMeanwhile) {
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "change" : "add");
    fixture::WorkDir scratch;
    writeRegistry(false);
    open();
    ASSERT_TRUE(user->choose(r::District, "Центр"));
    if (change) {
      ASSERT_TRUE(user->choose(r::List, "Депо"));
    }
    // The district is deleted through the registry directly, so the open window still shows
    // "Центр" as chosen when the button is clicked.
    ASSERT_TRUE(registry::current().deleteDistrict({0, fixture::cp("Центр")}));
    // Taken after the deletion, so whatever that did to the stations is already in the bytes, and
    // a later difference can come only from the click.
    const std::string stations = fixture::bytes(registry::stationsTable());
    ASSERT_TRUE(user->type(r::Name, "Парк"));
    ASSERT_TRUE(user->click(change ? r::Change : r::Add));
    EXPECT_EQ(boxes(), (Names{"Attention!: Произошла ошибка: такого района нету"}));
    EXPECT_EQ(fixture::bytes(registry::stationsTable()), stations);
    EXPECT_EQ(user->entries(r::District), (Names{"Север"}));
    EXPECT_EQ(user->selection(r::District), -1);
    EXPECT_TRUE(list().empty());
    // The list stays usable after the refusal: a district that remains can be chosen and read.
    ASSERT_TRUE(user->choose(r::District, "Север"));
    EXPECT_EQ(list(), (Names{"Порт"}));
  }
}

TEST_P(Stations, ChangeRenamesByIdAndLeavesTheCars) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->choose(r::District, "Центр"));
  ASSERT_TRUE(user->choose(r::List, "Депо"));
  EXPECT_EQ(user->text(r::Name), "Депо");
  ASSERT_TRUE(user->type(r::Name, "Арсенал"));
  ASSERT_TRUE(user->click(r::Change));
  EXPECT_EQ(list(), (Names{"Lenina", "Арсенал", "Вокзал"}));
  EXPECT_EQ(user->selected(r::List), "Арсенал");
  EXPECT_EQ(user->text(r::Name), "");
  EXPECT_EQ(user->focusId(), r::List);
  // The record keeps its place and its id 0. Cars point to a station by that id, so a rename has
  // nothing to update in them.
  EXPECT_EQ(fixture::read(registry::stationsTable()).front(),
            (Record{{"id", "0"}, {"station", "Арсенал"}, {"sid", "0"}}));
  EXPECT_EQ(fixture::bytes(registry::carsTable()), cars);
  EXPECT_TRUE(boxes().empty());
}

// Longer names could once be typed and were listed under a text no record
// has; now the edit stops at the field's width and the entry stays usable.
TEST_P(Stations, NamesStopAtTheFieldWidth) {
  const std::string fifty(50, 's');
  writeRegistry();
  open();
  ASSERT_TRUE(user->choose(r::District, "Север"));
  // A hundred letters are typed and the first fifty stay.
  ASSERT_TRUE(user->type(r::Name, fifty + std::string(50, 't')));
  EXPECT_EQ(user->text(r::Name), fifty);
  ASSERT_TRUE(user->click(r::Add));
  EXPECT_EQ(list(), (Names{fifty, "Порт"}));
  EXPECT_EQ(column(registry::stationsTable(), "station").back(), fifty);
  // Choosing by the full stored name succeeds only if the entry's text equals the record's. The
  // Delete then has to remove that record and leave the other four in their stored order.
  ASSERT_TRUE(user->choose(r::List, fifty));
  ASSERT_TRUE(user->click(r::Delete));
  EXPECT_EQ(list(), Names{"Порт"});
  EXPECT_EQ(column(registry::stationsTable(), "station"), (Names{"Депо", "Вокзал", "Lenina", "Порт"}));
}

TEST_F(StationsTest, ChangeAndDeleteWithStationsTableGoneSaySo) {
  for (int button : {r::Change, r::Delete}) {
    fixture::WorkDir caseDir;
    writeRegistry();
    open();
    ASSERT_TRUE(user->choose(r::District, "Центр"));
    ASSERT_TRUE(user->choose(r::List, "Депо"));
    // The file goes after the list was filled, so the window still has an entry selected whose
    // record no longer exists.
    std::filesystem::remove(registry::stationsTable().path());
    ASSERT_TRUE(user->type(r::Name, "Арсенал"));
    ASSERT_TRUE(user->click(button));
    EXPECT_EQ(boxes(), Names{"Attention: База не существует"});
    EXPECT_EQ(user->text(r::Name), "Арсенал");
    EXPECT_EQ(list(), (Names{"Lenina", "Вокзал", "Депо"}));
    EXPECT_FALSE(fixture::fileExists(registry::stationsTable()));
    // A Delete removes a station's cars before the station itself, so the missing table has to be
    // noticed before any car is touched.
    EXPECT_EQ(fixture::bytes(registry::carsTable()), cars);
  }
}

#ifndef _WIN32
// Another program holds the stations: the district chosen is taken back,
// the list stays, and one box says why.
TEST_F(StationsTest, ADistrictWhoseStationsCannotBeReadIsTakenBack) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->choose(r::District, "Центр"));
  {
    // The table is held only until the end of this block. The same choice made after it succeeds,
    // which shows that the failed read left nothing stuck.
    fixture::HeldTable held(registry::stationsTable());
    ASSERT_TRUE(user->choose(r::District, "Север"));
  }
  EXPECT_EQ(boxes(), Names{readFailed(fixture::heldReason(registry::stationsTable()))});
  EXPECT_EQ(user->selected(r::District), "Центр");
  EXPECT_EQ(list(), (Names{"Lenina", "Вокзал", "Депо"}));
  ASSERT_TRUE(user->choose(r::District, "Север"));
  EXPECT_EQ(list(), Names{"Порт"});
}
#endif

// The TEST_P cases run through this instantiation, once for each backend. The TEST_F cases on
// StationsTest don't depend on it and run once.
INSTANTIATE_ON_EACH_BACKEND(Stations);

}  // namespace
}  // namespace reference_test
