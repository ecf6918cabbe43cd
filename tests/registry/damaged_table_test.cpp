// Files in a table's place that are not the registry's table, and tables
// larger than the format's ids allow: what the windows read and write.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "support/registry_fixture.h"

namespace {

using registry::Outcome;

using fixture::carNumbered;

class DamagedTable : public ::testing::Test {
 protected:
  fixture::WorkDir dir;
};

// A file in a table's place that is not the registry's table: the windows'
// reads find nothing in it and their writes leave it as it is.
TEST_F(DamagedTable, AFileThatIsNotTheRegistrysTableIsNeverReadOrOverwritten) {
  fixture::write(registry::stationsTable(), {{{"station", "A1"}, {"sid", "0"}}});
  fixture::write(registry::carsTable(), {{{"number", "A1"}, {"cid", "0"}}, {{"number", "B2"}, {"cid", "0"}}});
  const std::string table = fixture::bytes(registry::carsTable());
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"first two bytes damaged", "XY" + table.substr(2)},
      {"header cut short", table.substr(0, 30)},
      {"another layout", fixture::bytes(registry::stationsTable())},
      // The key index (byte 3) names cid: an append would write its id there.
      {"another key field", table.substr(0, 3) + '\4' + table.substr(4)},
  };
  for (const auto& c : cases) {
    const std::string& bytes = c.bytes;
    std::ofstream(registry::carsTable().path(), std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_TRUE(valueOf(registry::current().carsAt(0)).empty()) << c.what;
    EXPECT_TRUE(valueOf(registry::current().allCars()).empty()) << c.what;
    EXPECT_EQ(registry::current().carCount(), 0) << c.what;
    const registry::Result<Outcome> added = registry::current().addCar(carNumbered("C3"));
    ASSERT_FALSE(added.ok()) << c.what;
    EXPECT_EQ(
        added.status().reason(),
        registry::carsTable().path() + " is damaged: it is not the registry's table, and is left as it is")
        << c.what;
    EXPECT_NE(registry::current().changeCar("A1", carNumbered("C3")), Outcome::kDone) << c.what;
    EXPECT_NE(registry::current().removeCars({"A1"}), Outcome::kDone) << c.what;
    EXPECT_FALSE(registry::current().deleteStation(0)) << c.what;
    EXPECT_EQ(fixture::bytes(registry::carsTable()), bytes) << c.what;
  }
}

// A cars table of the right header and then a hole of zeros: more records
// than 16-bit ids can number. A window gets the first 65,536 of them.
TEST_F(DamagedTable, NoMoreRowsThanIdsCanNumberAreRead) {
  fixture::write(registry::carsTable(), {});
  const auto header = std::filesystem::file_size(registry::carsTable().path());
  std::filesystem::resize_file(registry::carsTable().path(), header + 70000ull * 156);
  EXPECT_EQ(valueOf(registry::current().carsAt(0)).size(), 65536u);
  EXPECT_EQ(valueOf(registry::current().allCars()).size(), 65536u);
  EXPECT_EQ(registry::current().carCount(), 70000);
}

}  // namespace
