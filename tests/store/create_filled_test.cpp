// A table written whole from its records, their ids and its counter: the
// bytes of the table they were read from, only where no records could be
// lost, and nothing written for rows that cannot be. Crashes inside it are
// covered with the other writes in crash_test.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::Row;
using store::Table;

class CreateFilledTest : public StoreTest {
 protected:
  // The rows of every record of the table at `from`, ids in, as a scan reads them.
  static std::vector<Row> rowsOf(const std::string& from) {
    const Table table(from);
    std::vector<Row> rows;
    for (const Record& values : readAll(from)) {
      Row r;
      for (std::size_t i = 0; i < values.size(); ++i) r.add(table.fields()[i].name, 0).setValue(values[i]);
      rows.push_back(r);
    }
    return rows;
  }
  // A copy of the table at `from` made at `to` from its records and counter.
  static store::Status copy(const std::string& from, const std::string& to) {
    const Table source(from);
    return Table(to).createFilled(source.fields(), rowsOf(from),
                                  static_cast<std::uint16_t>(source.idCounter()));
  }
};

TEST_F(CreateFilledTest, GivesTheBytesOfTheTableTheRecordsWereReadFrom) {
  const std::string cars = makeCars({car("A1"), car("A2", "x"), car("A3"), car("A4", "x"), car("A5")});
  ASSERT_TRUE(Table(cars).update(car("A3", "changed", "9", "9"), "number", "A3"));
  ASSERT_TRUE(Table(cars).remove("owner", "x"));  // ids 1 and 3 go; the counter stays at 5
  const std::string wrapped = path("datas/wrapped.bas");
  // Ids handed out up to the limit and the counter wrapped round to 0.
  write("datas/wrapped.bas",
        hex("41 42 02 00 00 00 00 02 02 69 64 00 01 01 76") + hex("ff ff") + "a" + hex("00 07") + "b");
  const std::string textKey = path("datas/text.bas");
  ASSERT_TRUE(Table(textKey).create({{"n", 2}, {"name", 10, true}}));
  ASSERT_TRUE(
      Table(textKey).appendMany({row({{"n", "4"}, {"name", "x"}}), row({{"n", "4"}, {"name", "x"}})}));
  const std::string empty = path("datas/empty.bas");
  ASSERT_TRUE(Table(empty).create(registry::modelsTable().fields));
  for (const std::string& from : {cars, wrapped, textKey, empty}) {
    SCOPED_TRACE(from);
    const std::string to = path("copy.bas");
    const store::Status copied = copy(from, to);
    ASSERT_TRUE(copied) << copied.reason();
    EXPECT_EQ(toHex(read("copy.bas")), toHex(read(from.substr(path("").size()))));
    EXPECT_TRUE(Table(to).append(row({{"v", "c"}})));  // a table like any other
    std::filesystem::remove(to);
  }
}

// An empty table of the same fields is filled, and the journal its last
// update left beside it goes: no later reader works an entry of the old
// records into the new ones.
TEST_F(CreateFilledTest, FillsAnEmptyTableOfTheSameFieldsAndLeavesNoJournal) {
  const std::string source = makeCars({car("A1"), car("A2")});
  const std::string target = path("datas/target.bas");
  ASSERT_TRUE(Table(target).create(registry::carsTable().fields));
  ASSERT_TRUE(Table(target).append(car("OLD")));
  ASSERT_TRUE(Table(target).update(car("OLD", "o2"), "number", "OLD"));
  ASSERT_TRUE(exists("datas/.target.bas.journal"));
  ASSERT_TRUE(Table(target).remove("number", "OLD"));
  const store::Status copied = copy(source, target);
  ASSERT_TRUE(copied) << copied.reason();
  EXPECT_EQ(read("datas/target.bas"), read("datas/cars.bas"));
  EXPECT_FALSE(exists("datas/.target.bas.journal"));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(CreateFilledTest, RefusesWhatWouldLoseRecordsOrCannotBeWrittenAndWritesNothing) {
  const std::vector<store::FieldDef>& fields = registry::carsTable().fields;
  const auto withId = [](const std::string& id, Row r) {
    r.add("id", 2).setValue(id);
    return r;
  };
  makeCars({car("A1")});
  const std::string oneCar = read("datas/cars.bas");
  ASSERT_TRUE(Table(path("datas/cars.bas")).create(fields));
  const std::string noCars = read("datas/cars.bas");
  std::string otherKey = noCars;
  otherKey[3] = 2;
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // the file there before; none: no file
    std::vector<Row> rows;
    store::Code code;
  } cases[] = {
      {"a table holding a record", oneCar, {withId("5", car("B1"))}, store::Code::kAlreadyThere},
      {"a torn record after the header", noCars + "xyz", {}, store::Code::kAlreadyThere},
      {"a table of another key", otherKey, {}, store::Code::kAlreadyThere},
      {"no table", "not a table", {}, store::Code::kNotATable},
      {"an id given twice",
       std::nullopt,
       {withId("3", car("B1")), withId("3", car("B2"))},
       store::Code::kFailed},
      {"a key with a leading zero", std::nullopt, {withId("07", car("B1"))}, store::Code::kFailed},
      {"no key", std::nullopt, {car("B1")}, store::Code::kFailed},
      {"a key past the limit", std::nullopt, {withId("65536", car("B1"))}, store::Code::kFailed},
      {"a number past the limit", std::nullopt, {withId("1", car("B1", "o", "70000"))}, store::Code::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path("datas/cars.bas"));
    if (c.bytes) write("datas/cars.bas", *c.bytes);
    const store::Status filled = Table(path("datas/cars.bas")).createFilled(fields, c.rows, 9);
    EXPECT_FALSE(filled);
    EXPECT_EQ(filled.code(), c.code) << filled.reason();
    EXPECT_EQ(exists("datas/cars.bas"), c.bytes.has_value());
    if (c.bytes) {
      EXPECT_EQ(read("datas/cars.bas"), *c.bytes);
    }
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace storetest
