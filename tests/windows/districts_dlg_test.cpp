// The districts list: opening, adding and renaming.

#include "windows/districts_dlg.h"

#include "reference_fixture.h"

namespace reference_test {
namespace {

using DistrictsTest = fixture::OnEachBackend<ReferenceTest<CDistrictsDlg>>;
// A missing table, a missing datas folder.
using DistrictsTestFiles = ReferenceTest<CDistrictsDlg>;

// The literal is split because "d" is a hex digit and would be taken into the \x08 escape. The
// length is given because of the zero bytes inside.
const std::string kEmptyDistricts(
    "AB\x02\x00\x00\x00\x00\x02\x02id\x00\x32\x08"
    "district",
    22);

TEST_F(DistrictsTestFiles, OpeningWithoutTableCreatesItEmpty) {
  open();
  EXPECT_EQ(fixture::bytes(registry::districtsTable()), kEmptyDistricts);
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(user->text(r::Name), "");
  EXPECT_EQ(user->limit(r::Name), 50);
  EXPECT_EQ(user->focusId(), r::Ok);
  EXPECT_TRUE(boxes().empty());
  // Opening this window makes its own table only; a missing stations table is made later, by a
  // delete.
  EXPECT_FALSE(fixture::fileExists(registry::stationsTable()));
}

TEST_P(DistrictsTest, ListsDistrictsSortedAndCopiesTheChosenOne) {
  fixture::write(registry::districtsTable(),
                 {{{"district", "Центр"}}, {{"district", "Автово"}}, {{"district", "Zoo"}}});
  open();
  // Latin letters sort before Cyrillic ones, so "Zoo" comes first although it was written last.
  EXPECT_EQ(list(), (std::vector<std::string>{"Zoo", "Автово", "Центр"}));
  ASSERT_TRUE(user->choose(r::List, "Автово"));
  EXPECT_EQ(user->text(r::Name), "Автово");
}

// The table and the list differ in order: "Запад" is appended as the last record, with id 2 after
// 0 and 1, but is listed first. It is selected without being copied to the name field, which is
// cleared, unlike a choice made by the user.
TEST_P(DistrictsTest, AddAppendsWithNextIdAndSelectsTheNewEntry) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}, {{"district", "Север"}}});
  open();
  ASSERT_TRUE(user->type(r::Name, "Запад"));
  ASSERT_TRUE(user->click(r::Add));
  EXPECT_EQ(list(), (std::vector<std::string>{"Запад", "Север", "Центр"}));
  EXPECT_EQ(user->selected(r::List), "Запад");
  EXPECT_EQ(user->text(r::Name), "");
  EXPECT_EQ(user->focusId(), r::List);
  EXPECT_EQ(fixture::read(registry::districtsTable()),
            (std::vector<Record>{{{"id", "0"}, {"district", "Центр"}},
                                 {{"id", "1"}, {"district", "Север"}},
                                 {{"id", "2"}, {"district", "Запад"}}}));
  EXPECT_TRUE(boxes().empty());
}

TEST_P(DistrictsTest, AddWithEmptyNameDoesNothing) {
  open();
  // The bytes are taken after open(), because opening creates the missing table.
  const std::string before = fixture::bytes(registry::districtsTable());
  ASSERT_TRUE(user->click(r::Add));
  EXPECT_TRUE(list().empty());
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(fixture::bytes(registry::districtsTable()), before);
}

// Stations and cars refer to the district by its id, 0 here, so a rename has nothing to change in
// them and their tables must stay byte for byte the same. The record keeps its place too, while
// the list is sorted anew and "Арбат" moves to the top.
TEST_P(DistrictsTest, ChangeRenamesKeepingIdStationsAndCars) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}, {{"district", "Север"}}});
  fixture::write(registry::stationsTable(), {{{"station", "Депо"}, {"sid", "0"}}});
  fixture::write(registry::carsTable(),
                 {{{"model", "Volvo"}, {"number", "A1"}, {"owner", "Иванов"}, {"cid", "0"}, {"did", "0"}}});
  std::string stations = fixture::bytes(registry::stationsTable());
  std::string cars = fixture::bytes(registry::carsTable());
  open();
  ASSERT_TRUE(user->choose(r::List, "Центр"));
  ASSERT_TRUE(user->type(r::Name, "Арбат"));
  ASSERT_TRUE(user->click(r::Change));
  EXPECT_EQ(list(), (std::vector<std::string>{"Арбат", "Север"}));
  EXPECT_EQ(user->selected(r::List), "Арбат");
  EXPECT_EQ(user->text(r::Name), "");
  EXPECT_EQ(user->focusId(), r::List);
  EXPECT_EQ(
      fixture::read(registry::districtsTable()),
      (std::vector<Record>{{{"id", "0"}, {"district", "Арбат"}}, {{"id", "1"}, {"district", "Север"}}}));
  EXPECT_EQ(fixture::bytes(registry::stationsTable()), stations);
  EXPECT_EQ(fixture::bytes(registry::carsTable()), cars);
}

// The first click has a name but no selection, the second a selection but no name. The name is
// emptied after the choice, since choosing an entry copies its name into the field.
TEST_P(DistrictsTest, ChangeWithoutSelectionOrNameDoesNothing) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
  std::string before = fixture::bytes(registry::districtsTable());
  open();
  ASSERT_TRUE(user->type(r::Name, "Арбат"));
  ASSERT_TRUE(user->click(r::Change));
  ASSERT_TRUE(user->choose(r::List, "Центр"));
  ASSERT_TRUE(user->type(r::Name, ""));
  ASSERT_TRUE(user->click(r::Change));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(fixture::bytes(registry::districtsTable()), before);
}

TEST_F(DistrictsTestFiles, ChangeWithTableGoneSaysSoAndKeepsTheEdit) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
  open();
  // The table is removed after open(), which would otherwise create it again. Change must not
  // bring it back either, as the last check shows.
  std::filesystem::remove(registry::districtsTable().path());
  ASSERT_TRUE(user->choose(r::List, "Центр"));
  ASSERT_TRUE(user->type(r::Name, "Арбат"));
  ASSERT_TRUE(user->click(r::Change));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Attention: База не существует"});
  EXPECT_EQ(user->text(r::Name), "Арбат");
  EXPECT_EQ(list(), std::vector<std::string>{"Центр"});
  EXPECT_FALSE(fixture::fileExists(registry::districtsTable()));
}

// The list went stale (the file changed under it): the rename matches no
// record, which is said, and the list shows the file again.
TEST_P(DistrictsTest, ChangeThatMatchesNoRecordIsReportedAndReloads) {
  fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
  open();
  // "Север" gets id 0, the id the stale entry "Центр" had, so a match by id alone would rename the
  // wrong district.
  fixture::write(registry::districtsTable(), {{{"district", "Север"}}});
  ASSERT_TRUE(user->choose(r::List, "Центр"));
  ASSERT_TRUE(user->type(r::Name, "Арбат"));
  ASSERT_TRUE(user->click(r::Change));
  const std::vector<std::string> shown = boxes();
  // ASSERT stops the test here when there is no box, before shown[0] is read below.
  ASSERT_EQ(shown.size(), 1u);
  // A server gives a reason of its own.
  if (fixture::onFolder()) {
    EXPECT_EQ(shown[0], writeFailed(registry::districtsTable().path() + ": no record matches"));
  } else {
    EXPECT_EQ(shown[0].rfind(kWriteFailed + "\n", 0), 0u) << shown[0];
  }
  EXPECT_EQ(list(), std::vector<std::string>{"Север"});
  // After a failed rename the list is reloaded, but the typed name stays, so the operator need not
  // type it again.
  EXPECT_EQ(user->text(r::Name), "Арбат");
  EXPECT_EQ(column(registry::districtsTable(), "district"), std::vector<std::string>{"Север"});
}

// Without a `datas` folder nothing can be stored: opening shows an empty
// list quietly, and an Add says that it was not saved.
TEST_F(DistrictsTestFiles, AddThatCannotBeStoredIsReported) {
  // This work folder takes the place of the fixture's own and has no `datas` in it. Neither
  // opening nor Add may create that folder, as the last check shows.
  fixture::WorkDir noDatas(false);
  open();
  EXPECT_TRUE(boxes().empty());
  ASSERT_TRUE(user->type(r::Name, "Центр"));
  ASSERT_TRUE(user->click(r::Add));
  EXPECT_EQ(boxes(), std::vector<std::string>{
                         writeFailed(registry::districtsTable().path() + ": the folder does not exist")});
  // A district that was not stored must not be listed, and its name stays in the field for another
  // try.
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(user->text(r::Name), "Центр");
  EXPECT_FALSE(std::filesystem::exists("datas"));
}

TEST_P(DistrictsTest, OkAndEscapeEndTheDialogWritingNothing) {
  for (bool ok : {true, false}) {
    fixture::WorkDir caseDir;
    fixture::write(registry::districtsTable(), {{{"district", "Центр"}}});
    std::string before = fixture::bytes(registry::districtsTable());
    // The script runs inside DoModal, so it has to be set first. It types a name without pressing
    // Add or Change, and neither way of closing may store it.
    session.onModal([ok](ui::headless::User& u) {
      ASSERT_TRUE(u.type(r::Name, "Арбат"));
      if (ok)
        u.click(r::Ok);
      else
        u.escape();
      // The dialog has to be over by this point, after the one click or key; the return value
      // below then tells OK from Escape.
      EXPECT_TRUE(u.ended());
    });
    CDistrictsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), ok ? ui::kIdOk : ui::kIdCancel);
    EXPECT_EQ(fixture::bytes(registry::districtsTable()), before);
  }
}

INSTANTIATE_ON_EACH_BACKEND(DistrictsTest);

}  // namespace
}  // namespace reference_test
