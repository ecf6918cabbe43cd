// What the districts, models and stations lists do alike, one test over the
// three: the duplicate test folds Latin letters only, a name stops at the
// field's width, and an Add that cannot be stored is reported.

#include "reference_fixture.h"
#ifndef _WIN32
#include "support/held_table.h"
#endif
#include "windows/districts_dlg.h"
#include "windows/models_dlg.h"
#include "windows/stations_dlg.h"

namespace reference_test {
namespace {

using Names = std::vector<std::string>;

// Each list's table, its name field, its refusal of a listed name, and the
// step that shows its list (the stations list shows a district's stations).
struct Districts {
  static constexpr const char* kName = "Districts";
  using Dialog = CDistrictsDlg;
  static const registry::TableSchema& table() { return registry::districtsTable(); }
  static constexpr const char* kField = "district";
  static std::string refusal() { return "Attention!: Такой район уже есть"; }
  static Record record(const std::string& name) { return {{kField, name}}; }
  static void writeOthers() {}
  static void showList(ui::headless::User&) {}
};

struct Models {
  static constexpr const char* kName = "Models";
  using Dialog = CModelsDlg;
  static const registry::TableSchema& table() { return registry::modelsTable(); }
  static constexpr const char* kField = "model";
  static std::string refusal() { return untitled("Такая модель уже есть"); }
  static Record record(const std::string& name) { return {{kField, name}}; }
  static void writeOthers() {}
  static void showList(ui::headless::User&) {}
};

struct Stations {
  static constexpr const char* kName = "Stations";
  using Dialog = CStationsDlg;
  static const registry::TableSchema& table() { return registry::stationsTable(); }
  static constexpr const char* kField = "station";
  static std::string refusal() { return untitled("Такая стоянка уже есть"); }
  static Record record(const std::string& name) { return {{kField, name}, {"sid", "0"}}; }
  static void writeOthers() { fixture::write(registry::districtsTable(), {{{"district", "Центр"}}}); }
  static void showList(ui::headless::User& user) { ASSERT_TRUE(user.choose(ids::refs::District, "Центр")); }
};

// A list on a backend.
template <class List, fixture::Backend kOn>
struct On : List {
  static constexpr fixture::Backend kBackend = kOn;
};

template <class List>
class ReferenceLists : public ReferenceTest<typename List::Dialog> {
 protected:
  ReferenceLists() : ReferenceTest<typename List::Dialog>(List::kBackend) {}

  // Opens the dialog on a table holding `names` and shows its list.
  void openWith(const Names& names) {
    writeWith(names);
    openAndShow();
  }
  void writeWith(const Names& names) {
    List::writeOthers();
    std::vector<Record> records;
    for (const std::string& name : names) records.push_back(List::record(name));
    fixture::write(List::table(), records);
  }
  void openAndShow() {
    this->open();
    List::showList(*this->user);
  }
  Names stored() const { return column(List::table(), List::kField); }
};

constexpr fixture::Backend kFolder = fixture::Backend::kFolder;
using FolderLists = ::testing::Types<On<Districts, kFolder>, On<Models, kFolder>, On<Stations, kFolder>>;
#ifdef CARBOOK_SERVER_TESTS
constexpr fixture::Backend kServer = fixture::Backend::kServer;
using Lists = ::testing::Types<On<Districts, kFolder>, On<Models, kFolder>, On<Stations, kFolder>,
                               On<Districts, kServer>, On<Models, kServer>, On<Stations, kServer>>;
#else
using Lists = FolderLists;
#endif
struct ListName {
  template <class List>
  static std::string GetName(int) {
    return List::kName + ("_" + ::testing::PrintToString(List::kBackend));
  }
};
TYPED_TEST_SUITE(ReferenceLists, Lists, ListName);

// What only a folder has: a table's file made unusable.
template <class List>
class ReferenceListFiles : public ReferenceLists<List> {};
TYPED_TEST_SUITE(ReferenceListFiles, FolderLists, ListName);

// Against the entries, for Add and for Change alike (the selected entry
// included); only Latin letters fold.
TYPED_TEST(ReferenceLists, ListedNamesAreRefusedFoldingLatinLettersOnly) {
  struct Case {
    const char* listed;
    const char* select;  // "" for Add, else Change of that entry
    const char* typed;
    bool refused;
  };
  const Case cases[] = {
      {"CENTR", "", "Centr", true},         {"ЦЕНТР", "", "Центр", false},
      {"Центр", "", "Центр", true},         {"Центр", "Центр", "Центр", true},
      {"Lenina", "Lenina", "LENINA", true}, {"ЦЕНТР", "ЦЕНТР", "Центр", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.listed) + " / " + c.select + " / " + c.typed);
    fixture::WorkDir caseDir;
    this->openWith({c.listed});
    const std::string before = fixture::bytes(TypeParam::table());
    const bool change = *c.select != '\0';
    if (change) {
      ASSERT_TRUE(this->user->choose(r::List, c.select));
    }
    ASSERT_TRUE(this->user->type(r::Name, c.typed));
    ASSERT_TRUE(this->user->click(change ? r::Change : r::Add));
    EXPECT_EQ(this->user->text(r::Name), "");
    if (c.refused) {
      EXPECT_EQ(this->boxes(), Names{TypeParam::refusal()});
      EXPECT_EQ(this->list(), Names{c.listed});
      EXPECT_EQ(fixture::bytes(TypeParam::table()), before);
    } else {
      EXPECT_TRUE(this->boxes().empty());
      EXPECT_EQ(this->stored(), change ? Names{c.typed} : (Names{c.listed, c.typed}));
    }
  }
}

// A longer name would be listed under a text that no record holds.
TYPED_TEST(ReferenceLists, ANameStopsAtFiftyCharactersAndIsStoredWhole) {
  const std::string fifty(50, 'x');
  this->openWith({});
  EXPECT_EQ(this->user->limit(r::Name), 50);
  ASSERT_TRUE(this->user->type(r::Name, fifty + "y"));
  EXPECT_EQ(this->user->text(r::Name), fifty);
  ASSERT_TRUE(this->user->click(r::Add));
  EXPECT_EQ(this->list(), Names{fifty});
  EXPECT_EQ(this->stored(), Names{fifty});
}

// The table turned into a folder after the list was shown: the Add says it
// was not stored, and the list shows what the files hold (nothing readable),
// keeping the typed name for another try.
TYPED_TEST(ReferenceListFiles, AnAddThatCannotBeStoredIsReported) {
  this->openWith({"Депо"});
  block(TypeParam::table());
  ASSERT_TRUE(this->user->type(r::Name, "Парк"));
  ASSERT_TRUE(this->user->click(r::Add));
  EXPECT_EQ(this->boxes(), Names{writeFailed(TypeParam::table().path() + kDamaged)});
  EXPECT_TRUE(this->list().empty());
  EXPECT_EQ(this->user->text(r::Name), "Парк");
}

#ifndef _WIN32
// The list's table held by another program as the list is shown: one box
// with the reason, and the list as it was (empty). Let go, the list works.
TYPED_TEST(ReferenceListFiles, AListThatCannotBeReadIsToldOnce) {
  this->writeWith({"Депо"});
  {
    fixture::HeldTable held(TypeParam::table());
    this->openAndShow();
  }
  EXPECT_EQ(this->boxes(), Names{readFailed(fixture::heldReason(TypeParam::table()))});
  EXPECT_TRUE(this->list().empty());
  TypeParam::showList(*this->user);
  ASSERT_TRUE(this->user->type(r::Name, "Парк"));
  ASSERT_TRUE(this->user->click(r::Add));
  EXPECT_TRUE(this->boxes().empty());
  EXPECT_EQ(this->stored(), (Names{"Депо", "Парк"}));
}
#endif

}  // namespace
}  // namespace reference_test
