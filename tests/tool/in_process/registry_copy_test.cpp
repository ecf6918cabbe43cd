// A registry worked on through the registry's own operations, as the
// windows work on it (adds, renames, changes, deletes and their cascades),
// copied whole: the copy's tables are the source's, byte for byte.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "args.h"
#include "check.h"
#include "copy.h"
#include "registry/folder_registry.h"
#include "text/cp1251.h"

namespace {

namespace fs = std::filesystem;
using registry::Car;
using registry::Outcome;

std::string bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Districts 0-4 with two stations each (station s in district s / 2), four
// models, and sixty cars; then what a year of work does to them.
void work(registry::Registry& r) {
  for (int d = 0; d < 5; ++d) ASSERT_TRUE(r.addDistrict(text::cp1251("Район ") + std::to_string(d)));
  for (int m = 0; m < 4; ++m) ASSERT_TRUE(r.addModel("Model " + std::to_string(m)));
  for (int s = 0; s < 10; ++s) ASSERT_TRUE(r.addStation({-1, "Station " + std::to_string(s), s / 2}));
  const auto car = [](int c, int station) {
    return Car{-1,
               "Model " + std::to_string(c % 4),
               text::cp1251("А") + std::to_string(c),
               "Owner " + std::to_string(c % 9),
               station,
               station / 2};
  };
  for (int c = 0; c < 60; ++c) ASSERT_EQ(*r.addCar(car(c, c % 10)), Outcome::kDone);
  for (int c = 0; c < 60; c += 7) {
    const std::string number = text::cp1251("А") + std::to_string(c);
    ASSERT_EQ(*r.changeCar(number, car(c + 100, (c + 3) % 10)), Outcome::kDone);
  }
  ASSERT_EQ(*r.renameDistrict(text::cp1251("Район 1"), "Renamed"), Outcome::kDone);
  ASSERT_EQ(*r.renameModel("Model 2", "Model two"), Outcome::kDone);
  ASSERT_EQ(*r.changeStation({4, "Station four", 2}), Outcome::kDone);
  ASSERT_EQ(*r.removeCars({text::cp1251("А5"), text::cp1251("А6"), text::cp1251("А8")}), Outcome::kDone);
  ASSERT_TRUE(r.deleteStation(3));
  ASSERT_TRUE(r.deleteDistrict({4, text::cp1251("Район 4")}));
  ASSERT_EQ(*r.deleteModel("Model 3"), Outcome::kDone);
  ASSERT_TRUE(r.addStation({-1, "Station new", 0}));
  for (int c = 200; c < 210; ++c) ASSERT_EQ(*r.addCar(car(c, c % 3)), Outcome::kDone);
}

TEST(RegistryCopy, ARegistryWorkedOnThroughItsOperationsIsCopiedByteForByte) {
  const std::string dir = testing::TempDir() + "carbook_registry_copy_" + std::to_string(getpid());
  fs::remove_all(dir);
  fs::create_directories(dir + "/from");
  fs::create_directories(dir + "/to");
  registry::FolderRegistry from(dir + "/from");
  ASSERT_TRUE(from.create());
  work(from);
  ASSERT_TRUE(tool::checkFolder(dir + "/from").faultless()) << tool::checkFolder(dir + "/from").text();

  tool::Args args;
  args.operands = {"copy", dir + "/from", dir + "/to"};
  ASSERT_EQ(tool::runCopy(args), 0);
  for (const char* table : {"districts.bas", "stations.bas", "models.bas", "cars.bas"})
    EXPECT_EQ(bytesOf(dir + "/to/" + table), bytesOf(dir + "/from/" + table)) << table;
  fs::remove_all(dir);
}

}  // namespace
