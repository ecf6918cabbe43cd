// Appending many rows in one go: the file ends byte for byte as appending
// them one at a time leaves it (ids, counter, records), a row that cannot be
// written fails the call before any byte is, and the lock is held as for any
// write (its lock is tested with the write scope's, beside the other
// processes it needs). Crashes inside it are covered with the other writes in
// crash_test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::Row;
using store::Table;

class AppendManyTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
  // A table of two fields, a number "id" and one text byte "v", holding
  // these ids and this counter; the key is "id", or with `textKey` "v", and
  // then no field holds ids.
  std::string small(const std::vector<unsigned>& ids, unsigned counter, bool textKey = false) const {
    std::string bytes = hex(textKey ? "41 42 02 01" : "41 42 02 00") + std::string(1, char(counter >> 8)) +
                        char(counter & 255) + hex("00 02 02 69 64 00 01 01 76");
    for (unsigned id : ids) bytes += std::string(1, char(id >> 8)) + char(id & 255) + "v";
    return bytes;
  }
  static std::vector<Row> values(int n) {
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) rows.push_back(row({{"v", std::string(1, char('a' + i % 26))}}));
    return rows;
  }
  static std::vector<Row> someCars(int n) {
    std::vector<Row> rows;
    for (int i = 0; i < n; ++i) rows.push_back(car("B" + std::to_string(i), "o" + std::to_string(i)));
    return rows;
  }
};

TEST_F(AppendManyTest, LeavesTheBytesThatAppendingOneAtATimeLeaves) {
  makeCars({car("A1"), car("A2"), car("A3")});
  const std::string threeCars = read("datas/cars.bas");
  EXPECT_TRUE(Table(cars()).create(registry::carsTable().fields));
  const std::string noCars = read("datas/cars.bas");
  std::string damagedCounter = threeCars;
  damagedCounter[4] = 0, damagedCounter[5] = 1;  // the counter names a held id
  const struct {
    const char* name;
    std::string file, bytes;
    std::vector<Row> rows;
  } cases[] = {
      {"an empty table", "cars.bas", noCars, someCars(5)},
      {"after records", "cars.bas", threeCars, someCars(4)},
      {"a counter naming a held id", "cars.bas", damagedCounter, someCars(4)},
      {"a torn record at the end", "cars.bas", threeCars + std::string(17, '\x7f'), someCars(3)},
      {"a counter running into held ids", "small.bas", small({0, 1, 2, 5, 6, 9}, 1), values(6)},
      {"a counter reaching the limit", "small.bas", small({0, 2, 65534}, 65532), values(6)},
      {"at the limit, with gaps below", "small.bas", small({0, 1, 3, 65535}, 65535), values(4)},
      {"no field of ids, the counter near the limit", "small.bas", small({}, 65533, true), values(4)},
      {"no field of ids, at the limit", "small.bas", small({}, 65535, true), values(2)},
      {"one row", "cars.bas", threeCars, someCars(1)},
  };
  for (const auto& c : cases) {
    const std::string name = "datas/" + c.file;
    write(name, c.bytes);
    for (const Row& r : c.rows) ASSERT_TRUE(Table(path(name)).append(r)) << c.name;
    const std::string oneAtATime = read(name);
    const int counter = Table(path(name)).idCounter();

    write(name, c.bytes);
    Table t(path(name));
    const store::Status appended = t.appendMany(c.rows);
    ASSERT_TRUE(appended) << c.name << ": " << appended.reason();
    EXPECT_EQ(toHex(read(name)), toHex(oneAtATime)) << c.name;
    EXPECT_EQ(t.idCounter(), counter) << c.name;
  }
}

TEST_F(AppendManyTest, ARowThatCannotBeWrittenFailsTheCallBeforeAnyByteIsWritten) {
  // Every id but 7 held: the first row would take 7, the second finds none.
  std::vector<unsigned> allBut7;
  for (unsigned id = 0; id <= 65535; ++id)
    if (id != 7) allBut7.push_back(id);
  makeCars({car("A1")});
  const std::string oneCar = read("datas/cars.bas");
  const struct {
    const char* name;
    std::string file, bytes;
    std::vector<Row> rows;
    const char* reason;
  } cases[] = {
      {"a number out of range", "cars.bas", oneCar, {car("B1"), car("B2", "o", "65536"), car("B3")}, "cid"},
      {"a number past the limit in the last row",
       "cars.bas",
       oneCar,
       {car("B1"), car("B2", "o", "1", "70000")},
       "did"},
      {"no free id for a later row", "small.bas", small(allBut7, 65535), values(2), "every id"},
  };
  for (const auto& c : cases) {
    const std::string name = "datas/" + c.file;
    write(name, c.bytes);
    const store::Status appended = Table(path(name)).appendMany(c.rows);
    EXPECT_FALSE(appended) << c.name;
    EXPECT_NE(appended.reason().find(c.reason), std::string::npos) << c.name << ": " << appended.reason();
    EXPECT_EQ(read(name), c.bytes) << c.name;
  }
}

TEST_F(AppendManyTest, NoRowsIsDoneWithoutTouchingTheFile) {
  makeCars({car("A1")});
  const std::string before = read("datas/cars.bas");
  EXPECT_TRUE(Table(cars()).appendMany({}));
  EXPECT_EQ(read("datas/cars.bas"), before);
}

}  // namespace
}  // namespace storetest
