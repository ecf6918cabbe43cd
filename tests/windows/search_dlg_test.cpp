// The search dialog driven as its user would, through the headless backend.

#include "windows/search_dlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "registry/schema.h"
#include "resources/ids.h"
#ifndef _WIN32
#include "support/held_table.h"
#endif
#include "support/registry_fixture.h"
#include "ui/headless/headless.h"

namespace {

namespace search = ids::search;
using Rows = std::vector<std::vector<std::string>>;

// A scratch registry, the headless backend and a search dialog on it. The
// registry is on the backend of the test's own (see SearchDialog).
struct Scene {
  Scene() = default;
  // With false the scratch directory gets no datas folder, so the dialog has nowhere to create a
  // table.
  explicit Scene(bool withDatas) : dir(withDatas) {}
  // Opens the dialog as the main window would after choosing a station and
  // a district.
  ui::headless::User& open(int stationId, int districtId) {
    // The ids are set before the dialog is shown, the order the main window follows; -1 for both
    // stands for nothing chosen there. The returned user belongs to the Scene and must not outlive
    // it.
    dlg.SetCurrent(stationId, districtId);
    session.open(dlg);
    return user;
  }
  // The first cell of each result row, the car's number, from top to bottom. Tests compare the
  // order too, because the results are listed newest first.
  std::vector<std::string> numbers() const {
    std::vector<std::string> out;
    for (const auto& row : user.rows(search::Results)) out.push_back(row.at(0));
    return out;
  }

  // The order of these members matters. The scratch directory is made first and removed last, so
  // it exists for as long as the dialog does, and user is built on dlg, so it has to be declared
  // after it.
  fixture::WorkDir dir;
  ui::headless::Session session;
  CSearchDlg dlg;
  ui::headless::User user{dlg};
};

// The backend of the test's Scenes; the fixture's own registry is not used.
using SearchDialog = fixture::OnEachBackend<fixture::RegistryTest>;
// A missing models table, a missing datas folder, a table edited outside
// the program.
using SearchDialogFiles = fixture::RegistryTest;

// Station 1 "Вокзал" lies in district 0; the current place of most tests.
constexpr int kStation = 1;
constexpr int kDistrict = 0;

// Ids follow file order from 0: station 0 is "Порт" in district 1, while stations 1 "Вокзал" and 2
// "Рынок" lie in district 0. Tables are written before the dialog opens, because it fills its
// model list on opening.
void writeRegistry() {
  fixture::write(registry::districtsTable(), {{{"district", "Центральный"}}, {{"district", "Северный"}}});
  fixture::write(registry::stationsTable(), {{{"station", "Порт"}, {"sid", "1"}},
                                             {{"station", "Вокзал"}, {"sid", "0"}},
                                             {{"station", "Рынок"}, {"sid", "0"}}});
  fixture::write(registry::modelsTable(),
                 {{{"model", "Volvo"}}, {{"model", "Volvo XC"}}, {{"model", "Lada"}}});
  // The last two arguments are the ids of the car's station and district, and must agree with the
  // tables above.
  auto car = [](const char* number, const char* owner, const char* model, const char* cid, const char* did) {
    return fixture::Record{
        {"number", number}, {"owner", owner}, {"model", model}, {"cid", cid}, {"did", did}};
  };
  // Each car is a near miss for some search. A2 differs from A1 in the owner's case, A3 has a
  // longer owner, A4 stands at another station of the same district, and A5 is in the other
  // district. A10 and "Volvo XC" begin with "A1" and "Volvo", so a prefix match would show up. The
  // last number is longer than the 50 bytes a record keeps.
  fixture::write(registry::carsTable(),
                 {car("A1", "Иванов", "Volvo", "1", "0"), car("A2", "иванов", "Volvo", "1", "0"),
                  car("A3", "Иванов А.", "Lada", "1", "0"), car("A4", "Иванов", "Lada", "2", "0"),
                  car("A5", "Иванов", "Volvo", "0", "1"), car("A10", "Петров", "Volvo XC", "1", "0"),
                  car(std::string(55, 'X').c_str(), "Long", "Lada", "1", "0")});
}

// Chooses the criterion and enters its input; for "By model" the input is
// the model entry to choose (none when empty).
void enter(ui::headless::User& user, const std::string& kind, const std::string& input) {
  // The criterion comes first, since it decides which of the three inputs is enabled.
  user.choose(search::Kind, kind);
  if (kind == "By number") user.type(search::Number, input);
  if (kind == "By owner") user.type(search::Owner, input);
  // An empty input leaves the model list as it was, which in a freshly opened dialog means no
  // model selected.
  if (kind == "By model" && !input.empty()) user.choose(search::Model, input);
}

TEST_P(SearchDialog, OpensWithNumberAtThisStationAndTheModelsSorted) {
  Scene s;
  fixture::write(registry::modelsTable(), {{{"model", "Volvo"}}, {{"model", "Лада"}}, {{"model", "Audi"}}});
  auto& user = s.open(kStation, kDistrict);

  EXPECT_EQ(user.entries(search::Kind), (std::vector<std::string>{"By number", "By owner", "By model"}));
  EXPECT_EQ(user.entries(search::Place),
            (std::vector<std::string>{"This district", "This station", "Any place"}));
  EXPECT_EQ(user.selected(search::Kind), "By number");
  EXPECT_EQ(user.selected(search::Place), "This station");
  EXPECT_EQ(user.entries(search::Model), (std::vector<std::string>{"Audi", "Volvo", "Лада"}));
  // No model is preselected, so a search by model needs a choice from the user first.
  EXPECT_EQ(user.selection(search::Model), -1);
  EXPECT_TRUE(user.enabled(search::Number));
  EXPECT_FALSE(user.enabled(search::Owner));
  EXPECT_FALSE(user.enabled(search::Model));
  EXPECT_EQ(user.text(search::Count), "");
  EXPECT_TRUE(user.rows(search::Results).empty());

  // The columns are read from the control itself, as user offers only the rows. The cast gives
  // null if the item is of another type, so it is asserted before use.
  auto* list = dynamic_cast<ui::ListView*>(s.dlg.GetDlgItem(search::Results));
  ASSERT_NE(list, nullptr);
  std::vector<std::pair<std::string, int>> columns;
  for (const auto& c : list->columns()) columns.emplace_back(c.heading, c.width);
  // These headings do not pass through user, so the expected ones are converted with fixture::cp
  // before they are compared.
  EXPECT_EQ(columns, (std::vector<std::pair<std::string, int>>{{fixture::cp("Номер"), 95},
                                                               {fixture::cp("Владелец"), 100},
                                                               {fixture::cp("Марка"), 100},
                                                               {fixture::cp("Стоянка"), 100},
                                                               {fixture::cp("Район"), 100}}));
  EXPECT_EQ(list->GetExtendedStyle(), ui::kLvsExGridLines | ui::kLvsExFullRowSelect);

  EXPECT_TRUE(user.click(search::Ok));
  EXPECT_TRUE(user.ended());
  EXPECT_EQ(user.result(), ui::kIdOk);
  EXPECT_TRUE(s.session.boxes().empty());
}

TEST_F(SearchDialogFiles, CreatesAMissingModelsTableOnOpen) {
  {
    Scene s;
    auto& user = s.open(kStation, kDistrict);
    EXPECT_TRUE(fixture::fileExists(registry::modelsTable()));
    // 19 bytes is the size of a models table without records, the same one the models dialog
    // creates.
    EXPECT_EQ(fixture::bytes(registry::modelsTable()).size(), 19u);
    EXPECT_TRUE(user.entries(search::Model).empty());
    // Opening needs the models only; the other three tables are neither created nor reported as
    // missing.
    EXPECT_FALSE(fixture::fileExists(registry::carsTable()));
    EXPECT_FALSE(fixture::fileExists(registry::stationsTable()));
    EXPECT_FALSE(fixture::fileExists(registry::districtsTable()));
  }
  {
    // Without a datas folder nothing can be created; the dialog still opens.
    Scene s(false);
    auto& user = s.open(kStation, kDistrict);
    EXPECT_FALSE(fixture::fileExists(registry::modelsTable()));
    EXPECT_TRUE(user.entries(search::Model).empty());
    user.type(search::Number, "A1");
    user.click(search::Run);
    EXPECT_TRUE(s.session.boxes().empty());
    // The count stays blank because the search stopped at the missing cars table. A search that
    // ran and found nothing would show "0 cars finded".
    EXPECT_EQ(user.text(search::Count), "");
  }
}

TEST_P(SearchDialog, KindEnablesItsOwnInputAndDisabledInputsKeepTheirText) {
  Scene s;
  writeRegistry();
  auto& user = s.open(kStation, kDistrict);
  // Each input is filled while its own criterion is chosen, so that all three hold something
  // before the switching starts.
  user.type(search::Number, "A1");
  user.choose(search::Kind, "By owner");
  user.type(search::Owner, "Петров");
  user.choose(search::Kind, "By model");
  user.choose(search::Model, "Lada");

  struct Case {
    const char* kind;
    bool number, owner, model;
  } cases[] = {
      {"By model", false, false, true}, {"By number", true, false, false}, {"By owner", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    user.choose(search::Kind, c.kind);
    EXPECT_EQ(user.enabled(search::Number), c.number);
    EXPECT_EQ(user.enabled(search::Owner), c.owner);
    EXPECT_EQ(user.enabled(search::Model), c.model);
    EXPECT_EQ(user.text(search::Number), "A1");
    EXPECT_EQ(user.text(search::Owner), "Петров");
    EXPECT_EQ(user.selected(search::Model), "Lada");
  }

  // Only the input of the chosen criterion is read.
  user.choose(search::Place, "Any place");
  user.click(search::Run);
  // Only A10 belongs to "Петров". Had the number "A1" or the model "Lada" still counted, the
  // result would be different or empty.
  EXPECT_EQ(s.numbers(), (std::vector<std::string>{"A10"}));
  user.choose(search::Kind, "By number");
  user.click(search::Run);
  EXPECT_EQ(s.numbers(), (std::vector<std::string>{"A1"}));
}

// A match takes the whole value, case included: "иванов" finds A2 alone, while "Иван" and "Иванов
// " with a trailing space find nothing.
TEST_P(SearchDialog, MatchesExactlyInEveryScope) {
  const std::string longNumber(55, 'X');  // stored as its first 50 bytes
  // The scopes widen around station 1 in district 0. For the owner "Иванов" the station gives A1,
  // the district adds A4 from station 2, and any place adds A5 from district 1. "Volvo" gives the
  // same two cars for station and district, since the district's other stations have none. Typing
  // all 55 characters of the long number still finds the car stored with 50.
  struct Case {
    const char* kind;
    std::string input;
    const char* place;
    std::vector<std::string> found;  // top to bottom
  } cases[] = {
      {"By owner", "Иванов", "This station", {"A1"}},
      {"By owner", "Иванов", "This district", {"A4", "A1"}},
      {"By owner", "Иванов", "Any place", {"A5", "A4", "A1"}},
      {"By owner", "иванов", "Any place", {"A2"}},
      {"By owner", "Иван", "Any place", {}},
      {"By owner", "Иванов ", "Any place", {}},
      {"By number", "A1", "This station", {"A1"}},
      {"By number", "A1", "Any place", {"A1"}},
      {"By number", "a1", "Any place", {}},
      {"By number", longNumber, "Any place", {std::string(50, 'X')}},
      {"By model", "Volvo", "This station", {"A2", "A1"}},
      {"By model", "Volvo", "This district", {"A2", "A1"}},
      {"By model", "Volvo", "Any place", {"A5", "A2", "A1"}},
      {"By model", "Volvo XC", "Any place", {"A10"}},
      {"By model", "Lada", "This district", {std::string(50, 'X'), "A4", "A3"}},
  };
  // Each case gets its own Scene, so no result, selection or text carries over from the case
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " '" + c.input + "' " + c.place);
    Scene s;
    writeRegistry();
    auto& user = s.open(kStation, kDistrict);
    enter(user, c.kind, c.input);
    user.choose(search::Place, c.place);
    user.click(search::Run);
    EXPECT_EQ(s.numbers(), c.found);
    // The count is written for an empty result as well, as "0 cars finded".
    EXPECT_EQ(user.text(search::Count), std::to_string(c.found.size()) + " cars finded");
    EXPECT_TRUE(s.session.boxes().empty());
  }
}

TEST_P(SearchDialog, ListsNewestFirstWithTheStationAndDistrictOfTheCarItself) {
  Scene s;
  writeRegistry();
  // All four cars share an owner, so one search lists them together and only their station and
  // district differ.
  auto car = [](const char* number, const char* cid, const char* did) {
    return fixture::Record{
        {"number", number}, {"owner", "Сидоров"}, {"model", "Lada"}, {"cid", cid}, {"did", did}};
  };
  // std::filesystem::remove returns false when there is no such file, so this line needs no check
  // of the backend. The cars of writeRegistry have other owners and could not match the search
  // below in any case.
  std::filesystem::remove(registry::carsTable().path());
  // C sits at a station of district 0 but names district 1; D refers to
  // records that do not exist.
  fixture::write(registry::carsTable(),
                 {car("A", "1", "0"), car("B", "0", "1"), car("C", "1", "1"), car("D", "7", "9")});
  // Edited outside the program: station 2 "Рынок" now carries id 1 too;
  // the first record in file order names the car. A server's ids are
  // unique.
  if (fixture::onFolder()) {
    // Opening for both reading and writing keeps the file's contents; an output stream alone would
    // truncate it. The stream closes at the end of this block, so the change is on disk before the
    // dialog opens.
    std::fstream stations(registry::stationsTable().path(), std::ios::in | std::ios::out | std::ios::binary);
    // The offset is 27 + 108 = 135, the start of the third record, "Рынок".
    stations.seekp(27 + 2 * 54);  // header, then two 54-byte records
    // The length is given because the first byte is zero, and a plain string write would stop
    // there. Station id 1 now fits both "Вокзал" and "Рынок".
    stations.write("\x00\x01", 2);
  }
  auto& user = s.open(kStation, kDistrict);
  enter(user, "By owner", "Сидоров");
  user.choose(search::Place, "Any place");
  user.click(search::Run);

  // The last record comes first. D's ids 7 and 9 match nothing, so its two cells are empty but the
  // row is still listed. C shows "Северный" from its own district id 1, although its station
  // "Вокзал" lies in district 0.
  EXPECT_EQ(user.rows(search::Results), (Rows{{"D", "Сидоров", "Lada", "", ""},
                                              {"C", "Сидоров", "Lada", "Вокзал", "Северный"},
                                              {"B", "Сидоров", "Lada", "Порт", "Северный"},
                                              {"A", "Сидоров", "Lada", "Вокзал", "Центральный"}}));
  EXPECT_EQ(user.text(search::Count), "4 cars finded");
}

TEST_P(SearchDialog, NothingChosenInTheMainWindowFindsNothing) {
  for (const char* place : {"This station", "This district"}) {
    SCOPED_TRACE(place);
    Scene s;
    writeRegistry();
    // With -1 for both ids, no car can belong to the current station or district.
    auto& user = s.open(-1, -1);
    enter(user, "By owner", "Иванов");
    user.choose(search::Place, "Any place");
    user.click(search::Run);
    // The search over any place first fills the list with A1, A4 and A5. The empty list further
    // down therefore shows that the second search ran and cleared them.
    ASSERT_EQ(s.numbers().size(), 3u);

    user.choose(search::Place, place);
    user.click(search::Run);
    EXPECT_TRUE(user.rows(search::Results).empty());
    EXPECT_EQ(user.text(search::Count), "0 cars finded");
    EXPECT_TRUE(s.session.boxes().empty());
  }
}

// A search that stops at a check shows at most the first failing check's
// message and leaves the last results and count as they were.
TEST_P(SearchDialog, AStoppedSearchKeepsTheLastResults) {
  // The cases fix the order of the checks. With the cars table gone, an empty input brings no
  // message, so the table is checked before the input. With the stations table gone, an empty
  // owner is still reported, so the input is checked before the stations.
  struct Case {
    const char* name;
    std::vector<const registry::TableSchema*> removed;
    const char* kind;
    std::string input;
    const char* message;  // nullptr: none
  } cases[] = {
      {"empty number", {}, "By number", "", "Вы ничего не ввели"},
      {"empty owner", {}, "By owner", "", "Вы ничего не ввели"},
      {"no model", {}, "By model", "", "Вы ничего не выбрали"},
      {"cars missing", {&registry::carsTable()}, "By number", "A1", nullptr},
      {"cars missing before the input check", {&registry::carsTable()}, "By number", "", nullptr},
      {"cars missing before the model check", {&registry::carsTable()}, "By model", "", nullptr},
      {"stations missing", {&registry::stationsTable()}, "By number", "A1", nullptr},
      {"districts missing", {&registry::districtsTable()}, "By number", "A1", nullptr},
      {"input checked before the stations",
       {&registry::stationsTable()},
       "By owner",
       "",
       "Вы ничего не ввели"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.removed.empty() && !fixture::onFolder()) continue;  // a server's tables do not go
    Scene s;
    writeRegistry();
    auto& user = s.open(kStation, kDistrict);
    user.choose(search::Place, "Any place");
    // A first search that succeeds leaves three rows and a count, which the stopped search has to
    // preserve.
    enter(user, "By owner", "Иванов");
    user.click(search::Run);
    const Rows before = user.rows(search::Results);
    ASSERT_EQ(before.size(), 3u);

    // The tables are removed only after the first search, which needs them.
    for (const registry::TableSchema* table : c.removed) std::filesystem::remove(table->path());
    // The owner is cleared while "By owner" is still chosen and its input enabled. The cases with
    // another criterion never read it.
    user.type(search::Owner, "");
    // The scope changes as well, so a search that ran by mistake would be noticed: "A1" at this
    // station gives one row, not three.
    user.choose(search::Place, "This station");
    enter(user, c.kind, c.input);
    user.click(search::Run);

    EXPECT_EQ(user.rows(search::Results), before);
    EXPECT_EQ(user.text(search::Count), "3 cars finded");
    if (c.message) {
      // The boxes have not been cleared since the Scene was made, so exactly one also means that
      // the first search raised none.
      ASSERT_EQ(s.session.boxes().size(), 1u);
      EXPECT_EQ(s.session.boxes()[0].text, c.message);
      EXPECT_EQ(s.session.boxes()[0].caption, "Attention");
      EXPECT_EQ(s.session.boxes()[0].owner, &s.dlg);
    } else {
      EXPECT_TRUE(s.session.boxes().empty());
    }
  }
}

#ifndef _WIN32
// Another program holds a table: the models are not listed, a search does
// not run; one box each time says why, and the last results stay.
TEST_F(SearchDialogFiles, ATableThatCannotBeReadIsToldAndTheResultsStay) {
  Scene s;
  writeRegistry();
  // The optional lets the test choose when the table is held and when it is let go. Here it is
  // held only while the dialog opens and reads the models.
  std::optional<fixture::HeldTable> held(registry::modelsTable());
  auto& user = s.open(kStation, kDistrict);
  held.reset();
  auto readFailed = [](const registry::TableSchema& table) {
    // Only the text of the box is built here; the caption is compared separately.
    return "Не удалось прочитать базу\n" + fixture::heldReason(table);
  };
  ASSERT_EQ(s.session.boxes().size(), 1u);
  EXPECT_EQ(s.session.boxes()[0].text, readFailed(registry::modelsTable()));
  EXPECT_EQ(s.session.boxes()[0].caption, "Attention");
  EXPECT_TRUE(user.entries(search::Model).empty());

  enter(user, "By owner", "Иванов");
  user.choose(search::Place, "Any place");
  user.click(search::Run);
  const Rows before = user.rows(search::Results);
  // The search by owner works although the model list stayed empty, because it does not depend on
  // that list.
  ASSERT_EQ(before.size(), 3u);
  for (const registry::TableSchema* table :
       {&registry::carsTable(), &registry::stationsTable(), &registry::districtsTable()}) {
    SCOPED_TRACE(table->fileName);
    // Boxes add up over the session, so they are cleared to count only those raised for this
    // table.
    s.session.clearBoxes();
    held.emplace(*table);
    // A search that ran would find A4 and A1 in this district, two rows instead of the three kept
    // from before.
    user.choose(search::Place, "This district");
    user.click(search::Run);
    // The table is let go before the checks, so a failed assertion does not leave it held and the
    // next table is tried alone.
    held.reset();
    ASSERT_EQ(s.session.boxes().size(), 1u);
    EXPECT_EQ(s.session.boxes()[0].text, readFailed(*table));
    EXPECT_EQ(user.rows(search::Results), before);
    EXPECT_EQ(user.text(search::Count), "3 cars finded");
  }
}
#endif

// GoogleTest runs TEST_P cases only for an instantiated suite. SearchDialogFiles uses TEST_F and
// needs no such line.
INSTANTIATE_ON_EACH_BACKEND(SearchDialog);

}  // namespace
