// A car's number is checked as the cars table stores it: up to its first
// zero byte and cut to the field's width. A number that differs from a
// stored one only past that would be stored as that number, so it is taken.

#include <gtest/gtest.h>

#include <string>

#include "registry/registry.h"
#include "support/registry_fixture.h"

namespace {

using registry::Outcome;

TEST(StoredNumber, ANumberTheTableWouldStoreAsAnotherCarsIsTaken) {
  const fixture::WorkDir dir;
  fixture::write(registry::stationsTable(), {{{"station", "Depo"}, {"sid", "0"}}});
  const std::string wide(static_cast<std::size_t>(registry::carsTable().width("number")), 'N');
  registry::Registry& reg = registry::current();
  ASSERT_EQ(reg.addCar({-1, "Volvo", wide, "x", 0, 0}), Outcome::kDone);
  ASSERT_EQ(reg.addCar({-1, "Volvo", "A1", "x", 0, 0}), Outcome::kDone);
  struct Case {
    const char* what;
    std::string number;
  } const cases[] = {
      {"longer than the field", wide + "MORE"},
      {"a zero byte and more after", std::string("A1\0tail", 7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reg.addCar({-1, "Audi", c.number, "y", 0, 0}), Outcome::kNumberTaken) << c.what;
    EXPECT_EQ(reg.changeCar("A1", {-1, "Audi", c.number == wide + "MORE" ? c.number : wide, "y", 0, 0}),
              Outcome::kNumberTaken)
        << c.what;
  }
  // A car keeps its own number, however it is spelt past what is stored.
  EXPECT_EQ(reg.changeCar("A1", {-1, "Audi", std::string("A1\0x", 4), "z", 0, 0}), Outcome::kDone);
  EXPECT_EQ(valueOf(reg.allCars()).size(), 2u);
}

}  // namespace
