// The models list: the catalogue of model names; cars are never touched.

#include "windows/models_dlg.h"

#include "reference_fixture.h"

namespace reference_test {
namespace {

using Names = std::vector<std::string>;

// Models "Volvo" (0), "Лада" (1), "Audi" (2); cars A1 "Volvo", B2 "Лада".
class ModelsTest : public ReferenceTest<CModelsDlg> {
 protected:
  using ReferenceTest::ReferenceTest;

  // The fixture numbers records from 0 in file order, so the next model added gets id 3. The
  // snapshot of the cars is taken last, once they are written, so a later byte comparison shows
  // whether a dialog action touched that table.
  void writeRegistry() {
    fixture::write(registry::modelsTable(), {{{"model", "Volvo"}}, {{"model", "Лада"}}, {{"model", "Audi"}}});
    fixture::write(registry::carsTable(),
                   {{{"model", "Volvo"}, {"number", "A1"}, {"owner", "Иванов"}, {"cid", "0"}, {"did", "0"}},
                    {{"model", "Лада"}, {"number", "B2"}, {"owner", "Петров"}, {"cid", "0"}, {"did", "0"}}});
    cars = fixture::bytes(registry::carsTable());
  }
  std::string cars;
};

using Models = fixture::OnEachBackend<ModelsTest>;

TEST_F(ModelsTest, OpeningWithoutTableCreatesItEmpty) {
  open();
  // The length 19 is given because the literal holds zero bytes; without it the string would end
  // at the first one.
  EXPECT_EQ(fixture::bytes(registry::modelsTable()),
            std::string("AB\x02\x00\x00\x00\x00\x02\x02id\x00\x32\x05model", 19));
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(user->limit(r::Name), 50);
  EXPECT_EQ(user->focusId(), r::Ok);
  EXPECT_TRUE(boxes().empty());
}

TEST_P(Models, AddStoresSortsAndSelects) {
  writeRegistry();
  open();
  // The file order is Volvo, Лада, Audi; the list sorts it, with Latin names ahead of Cyrillic
  // ones.
  EXPECT_EQ(list(), (Names{"Audi", "Volvo", "Лада"}));
  ASSERT_TRUE(user->type(r::Name, "BMW"));
  ASSERT_TRUE(user->click(r::Add));
  EXPECT_EQ(list(), (Names{"Audi", "BMW", "Volvo", "Лада"}));
  EXPECT_EQ(user->selected(r::List), "BMW");
  EXPECT_EQ(user->text(r::Name), "");
  EXPECT_EQ(user->focusId(), r::List);
  // Only the list is sorted: the new record goes to the end of the file and takes the next id
  // after 0, 1 and 2.
  EXPECT_EQ(fixture::read(registry::modelsTable()).back(), (Record{{"id", "3"}, {"model", "BMW"}}));
  EXPECT_TRUE(boxes().empty());
}

TEST_P(Models, EmptyNameIsAskedForOnAddOnly) {
  writeRegistry();
  std::string models = fixture::bytes(registry::modelsTable());
  open();
  ASSERT_TRUE(user->click(r::Add));
  // boxes() also forgets what it returns, so the check after Change sees only boxes that Change
  // itself raised.
  EXPECT_EQ(boxes(), Names{"Attention: Вы забыли указать марку"});
  ASSERT_TRUE(user->choose(r::List, "Audi"));
  ASSERT_TRUE(user->type(r::Name, ""));
  ASSERT_TRUE(user->click(r::Change));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(fixture::bytes(registry::modelsTable()), models);
}

TEST_P(Models, ChangeRenamesTheModelAndLeavesTheCars) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->choose(r::List, "Volvo"));
  ASSERT_TRUE(user->type(r::Name, "Вольво"));
  ASSERT_TRUE(user->click(r::Change));
  EXPECT_EQ(list(), (Names{"Audi", "Вольво", "Лада"}));
  EXPECT_EQ(user->selected(r::List), "Вольво");
  EXPECT_EQ(user->text(r::Name), "");
  // The record is rewritten in place: it stays first in the file and keeps id 0.
  EXPECT_EQ(fixture::read(registry::modelsTable()).front(), (Record{{"id", "0"}, {"model", "Вольво"}}));
  EXPECT_EQ(fixture::bytes(registry::carsTable()), cars);
  EXPECT_TRUE(boxes().empty());
}

TEST_P(Models, DeleteAsksNothingAndLeavesTheCars) {
  writeRegistry();
  open();
  ASSERT_TRUE(user->choose(r::List, "Volvo"));
  ASSERT_TRUE(user->click(r::Delete));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(list(), (Names{"Audi", "Лада"}));
  // Volvo was entry 1 of Audi, Volvo, Лада. The selection stays at position 1, where Лада now
  // stands, and the edit follows it.
  EXPECT_EQ(user->selected(r::List), "Лада");
  EXPECT_EQ(user->text(r::Name), "Лада");
  EXPECT_EQ(column(registry::modelsTable(), "model"), (Names{"Лада", "Audi"}));
  EXPECT_EQ(fixture::bytes(registry::carsTable()), cars);
}

// With no entry left to select, the edit is emptied instead of taking a neighbour's name.
TEST_P(Models, DeletingTheOnlyModelEmptiesListAndEdit) {
  fixture::write(registry::modelsTable(), {{{"model", "Audi"}}});
  open();
  ASSERT_TRUE(user->choose(r::List, "Audi"));
  ASSERT_TRUE(user->click(r::Delete));
  EXPECT_TRUE(list().empty());
  EXPECT_EQ(user->text(r::Name), "");
  EXPECT_TRUE(fixture::read(registry::modelsTable()).empty());
}

TEST_F(ModelsTest, MissingTableOnChangeOrDeleteIsReported) {
  for (int button : {r::Change, r::Delete}) {
    fixture::WorkDir caseDir;
    writeRegistry();
    open();
    // The table must go after open(), since opening the dialog would create a missing one again.
    std::filesystem::remove(registry::modelsTable().path());
    ASSERT_TRUE(user->choose(r::List, "Audi"));
    ASSERT_TRUE(user->type(r::Name, "BMW"));
    ASSERT_TRUE(user->click(button));
    EXPECT_EQ(boxes(), Names{"Attention: База не существует"});
    // Delete takes the entry off the list before it looks at the table.
    EXPECT_EQ(list(), button == r::Change ? (Names{"Audi", "Volvo", "Лада"}) : (Names{"Volvo", "Лада"}));
    // A failed Change keeps the typed name. Delete has already moved the selection from Audi to
    // Volvo, and the edit shows that.
    EXPECT_EQ(user->text(r::Name), button == r::Change ? "BMW" : "Volvo");
    EXPECT_FALSE(fixture::fileExists(registry::modelsTable()));
  }
}

INSTANTIATE_ON_EACH_BACKEND(Models);

}  // namespace
}  // namespace reference_test
