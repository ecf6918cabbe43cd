// The car list sorted by a heading: the sort outlives every reload, a
// stored car is shown where the sort puts it, and Change takes the topmost
// selected row as the user sees it.

#include "car_manager_fixture.h"

namespace car_manager_test {
namespace {

using Strings = std::vector<std::string>;
using Sorted = fixture::OnEachBackend<MainWindowTest>;

// Each step reloads the list; newest first, as an unsorted list shows it,
// would differ from the sorted order at every step.
TEST_P(Sorted, TheSortOutlivesEveryReloadAndShowsTheStoredCarSelected) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  ASSERT_EQ(shownNumbers(), (Strings{"B2", "A1"}));
  clickHeading(0);
  ASSERT_EQ(shownNumbers(), (Strings{"A1", "B2"}));

  // Add: the new car where the sort puts it, the only one selected, and
  // asked to be in view.
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  ASSERT_TRUE(user->type(m::Number, "Z9"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  unsigned requests = carList().visibleRequests();
  ASSERT_TRUE(user->click(m::Add));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(shownNumbers(), (Strings{"A1", "B2", "Z9"}));
  EXPECT_EQ(selectedNumbers(), Strings{"Z9"});
  EXPECT_EQ(carList().visibleRequests(), requests + 1);
  EXPECT_EQ(carList().rowOf(carList().visibleItem()), 2);

  // Change: the changed car moves to its place in the sort.
  selectShown({0});  // A1
  ASSERT_TRUE(user->type(m::Number, "M5"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  requests = carList().visibleRequests();
  ASSERT_TRUE(user->click(m::Change));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(shownNumbers(), (Strings{"B2", "M5", "Z9"}));
  EXPECT_EQ(selectedNumbers(), Strings{"M5"});
  EXPECT_EQ(carList().visibleRequests(), requests + 1);
  EXPECT_EQ(carList().rowOf(carList().visibleItem()), 1);

  selectShown({0});  // B2
  ASSERT_TRUE(user->click(m::Delete));
  EXPECT_EQ(shownNumbers(), (Strings{"M5", "Z9"}));

  // The reference windows, each closed at once, and choosing the station again.
  for (int command : {ids::ID_DISTRICTS, ids::ID_STATIONS, ids::ID_MODELS}) {
    ASSERT_TRUE(user->menu(command));
    EXPECT_EQ(shownNumbers(), (Strings{"M5", "Z9"})) << command;
  }
  ASSERT_TRUE(user->choose(m::Station, "Депо"));
  EXPECT_EQ(shownNumbers(), (Strings{"M5", "Z9"}));

  // An empty list keeps the arrow; the next station is listed sorted.
  ASSERT_TRUE(user->choose(m::District, "Север"));
  EXPECT_EQ(carList().sortColumn(), 0);
  chooseStation("Центр", "Депо");
  EXPECT_EQ(shownNumbers(), (Strings{"M5", "Z9"}));

  // A second click reverses the order, and that too is kept.
  clickHeading(0);
  ASSERT_TRUE(user->choose(m::Station, "Депо"));
  EXPECT_EQ(carList().sortColumn(), 0);
  EXPECT_FALSE(carList().sortAscending());
  EXPECT_EQ(shownNumbers(), (Strings{"Z9", "M5"}));
  EXPECT_TRUE(boxes().empty());
}

TEST_P(Sorted, ChangeTakesTheTopmostSelectedRowAsShown) {
  writeRegistry();
  open();
  chooseStation("Центр", "Депо");
  clickHeading(0);
  ASSERT_EQ(shownNumbers(), (Strings{"A1", "B2"}));
  selectShown({0, 1});
  ASSERT_TRUE(user->choose(m::Model, "Audi"));
  ASSERT_TRUE(user->type(m::Number, "F6"));
  ASSERT_TRUE(user->type(m::Owner, "Орлов"));
  ASSERT_TRUE(user->click(m::Change));
  EXPECT_TRUE(boxes().empty());
  const std::vector<fixture::Record> cars = fixture::read(registry::carsTable());
  EXPECT_EQ(cars[0].at("number"), "F6");  // A1, on top of the sorted list
  EXPECT_EQ(cars[1].at("number"), "B2");  // on top of the items' own order
  EXPECT_EQ(shownNumbers(), (Strings{"B2", "F6"}));
}

// After a heading click the topmost selected row, wherever the sort put it,
// is asked to be in view; with nothing selected, nothing is.
TEST_P(Sorted, AHeadingClickAsksForTheSelectedRowsToBeInView) {
  writeRegistry();
  fixture::write(registry::carsTable(), {{{"number", "K1"}, {"cid", "0"}},
                                         {{"number", "A1"}, {"cid", "0"}},
                                         {{"number", "X1"}, {"cid", "0"}},
                                         {{"number", "C1"}, {"cid", "0"}}});
  open();
  chooseStation("Центр", "Депо");
  ASSERT_EQ(shownNumbers(), (Strings{"C1", "X1", "A1", "K1"}));
  unsigned requests = carList().visibleRequests();
  clickHeading(0);
  EXPECT_EQ(carList().visibleRequests(), requests);

  selectShown({3, 1});  // X1 and C1
  clickHeading(0);      // descending: X1 K1 C1 A1
  ASSERT_EQ(shownNumbers(), (Strings{"X1", "K1", "C1", "A1"}));
  EXPECT_EQ(carList().visibleRequests(), requests + 1);
  EXPECT_EQ(carList().rowOf(carList().visibleItem()), 0);
  clickHeading(1);  // by owner, all equal: the items' own order, C1 first
  EXPECT_EQ(carList().visibleRequests(), requests + 2);
  EXPECT_EQ(carList().GetItemText(carList().visibleItem(), 0), "C1");
}

INSTANTIATE_ON_EACH_BACKEND(Sorted);

}  // namespace
}  // namespace car_manager_test
