// Files in the tables' places that are not the registry's tables: the main
// window names them once as it opens, lists nothing from them and never
// writes over them.

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>

#include "car_manager_fixture.h"
#include "store/table.h"

namespace car_manager_test {
namespace {

using Damaged = MainWindowTest;
using Names = std::vector<std::string>;

const std::string kOneDamaged = "Attention: Файл повреждён, программа не читает и не изменяет его:\n";
// Tables are named by their paths, as the platform writes them.
std::string addRefused() {
  return "Attention: Не удалось сохранить изменения\n" + registry::carsTable().path() +
         " is damaged: it is not the registry's table, and is left as it is";
}

void overwrite(const registry::TableSchema& table, const std::string& bytes) {
  std::ofstream(table.path(), std::ios::binary | std::ios::trunc) << bytes;
}

struct DamageCase {
  const char* what;
  std::function<void()> damage;
};

// What is in the place of cars.bas, whatever it is, after the window tried
// to add a car: its bytes, or that it is a folder or a FIFO.
std::string whatIsThere() {
  const auto status = std::filesystem::symlink_status(registry::carsTable().path());
  if (std::filesystem::is_directory(status)) return "a folder";
  if (std::filesystem::is_fifo(status)) return "a FIFO";
  return fixture::bytes(registry::carsTable());
}

TEST_F(Damaged, ACarsFileThatIsNoTableIsNamedOnceAndNeitherListedNorOverwritten) {
  const DamageCase cases[] = {
      {"first two bytes damaged",
       [] { overwrite(registry::carsTable(), "XY" + fixture::bytes(registry::carsTable()).substr(2)); }},
      {"header cut short",
       [] { overwrite(registry::carsTable(), fixture::bytes(registry::carsTable()).substr(0, 30)); }},
      {"another layout", [] { overwrite(registry::carsTable(), fixture::bytes(registry::stationsTable())); }},
      {"a folder", [] { fixture::block(registry::carsTable()); }},
#ifndef _WIN32
      {"a FIFO",
       [] {
         std::filesystem::remove(registry::carsTable().path());
         ASSERT_EQ(mkfifo(registry::carsTable().path().c_str(), 0600), 0);
       }},
#endif
  };
  for (const DamageCase& c : cases) {
    fixture::WorkDir scratch;
    writeRegistry();
    c.damage();
    const std::string before = whatIsThere();
    open();
    EXPECT_EQ(boxes(), Names{kOneDamaged + registry::carsTable().path()}) << c.what;
    chooseStation("Центр", "Депо");
    EXPECT_TRUE(user->rows(m::CarList).empty()) << c.what;
    ASSERT_TRUE(user->choose(m::Model, "Volvo"));
    ASSERT_TRUE(user->type(m::Number, "X9"));
    ASSERT_TRUE(user->type(m::Owner, "Орлов"));
    ASSERT_TRUE(user->click(m::Add));
    // Only the refusal: the damaged file is not named a second time.
    EXPECT_EQ(boxes(), Names{addRefused()}) << c.what;
    EXPECT_EQ(whatIsThere(), before) << c.what;
    EXPECT_TRUE(user->rows(m::CarList).empty()) << c.what;
    EXPECT_EQ(user->text(m::Number), "X9") << c.what;
  }
}

// A models table whose header declares 254 fields of width 0 and one of
// width 1: every byte after the header would be a record of 255 cells.
void writeModelsOfWidthOne() {
  std::vector<store::FieldDef> fields;
  for (int i = 0; i < 254; ++i) fields.emplace_back("f" + std::to_string(i), 0);
  fields.emplace_back("model", 1);
  std::filesystem::remove(registry::modelsTable().path());
  ASSERT_TRUE(store::Table(registry::modelsTable().path()).create(fields));
  std::filesystem::resize_file(registry::modelsTable().path(),
                               std::filesystem::file_size(registry::modelsTable().path()) + 65536);
}

TEST_F(Damaged, EveryDamagedTableIsNamedInOneBoxAndTheSoundOnesAreRead) {
  writeRegistry();
  writeModelsOfWidthOne();
  overwrite(registry::districtsTable(), "AB");
  open();
  EXPECT_EQ(boxes(), Names{"Attention: Файлы повреждены, программа не читает и не изменяет их:\n" +
                           registry::districtsTable().path() + "\n" + registry::modelsTable().path()});
  EXPECT_TRUE(user->entries(m::District).empty());
  EXPECT_TRUE(user->entries(m::Model).empty());
  EXPECT_EQ(user->text(m::Status), "Base has 4 cars");
}

TEST_F(Damaged, MissingTablesAreNoDamage) {
  writeRegistry();
  std::filesystem::remove(registry::stationsTable().path());
  std::filesystem::remove(registry::carsTable().path());
  open();
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace car_manager_test
