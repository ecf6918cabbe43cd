// Create, append, update and remove, with their quirks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::RowList;
using store::Table;

// Drives a cars table through create, append, update and remove, then judges the result twice:
// through a newly opened Table, and by the raw bytes of the file. Byte checks rest on a 48-byte
// header followed by 156-byte records: a 2-byte id, then model, number and owner at 50 bytes
// apiece, then cid and did at 2 bytes apiece. Inside a record, number therefore starts at 52,
// owner at 102 and cid at 152. A change to the cars schema moves these offsets, and the literals
// in the tests must follow.
class WriteTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
  // Reads through a new handle, so the values come from the file and not from the state of the
  // handle under test. They come back in file order, which the callers compare against. A failed
  // read is recorded as a test failure, but the rows gathered so far are still returned.
  std::vector<std::string> column(const std::string& field) const {
    store::RowList rows;
    EXPECT_TRUE(Table(cars()).selectContaining(rows, "id", ""));
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.get(field));
    return out;
  }
  // The id counter is the two header bytes at offset 4, high byte first: after three appends it
  // reads "00 03". On a file shorter than four bytes substr throws.
  std::string counter() const { return toHex(read("datas/cars.bas").substr(4, 2)); }
};

TEST_F(WriteTest, CreateOnAnExistingTableEmptiesIt) {
  makeCars({car("A1"), car("A2")});
  Table t(cars());
  // Two appends handed out ids 0 and 1, so the counter stands at the next one, 2.
  EXPECT_EQ(t.idCounter(), 2);
  ASSERT_TRUE(t.create(registry::carsTable().fields));
  EXPECT_EQ(read("datas/cars.bas").size(), 48u);
  EXPECT_EQ(counter(), "00 00");
  // The handle that ran create must describe the new file itself, without being opened again.
  EXPECT_EQ(t.dataOffset(), 48);
  EXPECT_EQ(t.fields().size(), 6u);
}

TEST_F(WriteTest, CreateWithoutAFlaggedFieldGetsKeyIndexZero) {
  Table t(path("datas/t.bas"));
  ASSERT_TRUE(t.create({{"a", 50}, {"b", 2}}));
  // Byte 3 of the header is the index of the key field. Index 0 also stands for "none flagged", so
  // the first field reads back as the key.
  EXPECT_EQ(read("datas/t.bas")[3], 0);
  EXPECT_TRUE(Table(t.path()).fields()[0].key);
  Table u(path("datas/u.bas"));
  ASSERT_TRUE(u.create({{"a", 50}, {"b", 2, true}}));
  EXPECT_EQ(read("datas/u.bas")[3], 1);
}

TEST_F(WriteTest, CreateFailsWhereNoFileCanBe) {
  // Create makes the file but not the folders above it.
  Table inMissingFolder(path("nowhere/cars.bas"));
  EXPECT_FALSE(inMissingFolder.create(registry::carsTable().fields));
  EXPECT_TRUE(inMissingFolder.fields().empty());
  EXPECT_FALSE(exists("nowhere"));
  // Here the path exists but is a directory. After either failure the handle must report no
  // fields.
  Table folder(path("datas"));
  EXPECT_FALSE(folder.create(registry::carsTable().fields));
  EXPECT_TRUE(folder.fields().empty());
}

TEST_F(WriteTest, CreateRefusesWhatTheFormatCannotHold) {
  Table t(path("datas/t.bas"));
  EXPECT_FALSE(t.create({}));
  // 256 and 65536 are each one more than fits in one byte and in two bytes. The refusal has to
  // come before the file is made, hence the check at the end that none exists.
  EXPECT_FALSE(t.create({{std::string(256, 'n'), 2}}));
  EXPECT_FALSE(t.create({{"wide", 65536}}));
  EXPECT_FALSE(exists("datas/t.bas"));
}

TEST_F(WriteTest, AppendHandsOutIdsFromTheCounter) {
  makeCars({});
  EXPECT_TRUE(Table(cars()).append(car("A1")));
  EXPECT_EQ(counter(), "00 01");
  // An "id" cell is ignored: the id comes from the counter.
  store::Row withId = car("A2");
  withId.add("id", 2).setValue("77");
  EXPECT_TRUE(Table(cars()).append(withId));
  EXPECT_EQ(counter(), "00 02");
  EXPECT_EQ(column("id"), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(column("number"), (std::vector<std::string>{"A1", "A2"}));
}

// The second append must not reuse the counter value seen when the handle was opened, or both
// records would get id 0.
TEST_F(WriteTest, AppendThroughOneHandleAdvancesItsCounter) {
  makeCars({});
  Table t(cars());
  EXPECT_TRUE(t.append(car("A1")));
  EXPECT_TRUE(t.append(car("A2")));
  EXPECT_EQ(t.idCounter(), 2);
  EXPECT_EQ(column("id"), (std::vector<std::string>{"0", "1"}));
}

TEST_F(WriteTest, MissingCellsAreWrittenAsEmptyAndZero) {
  makeCars({});
  ASSERT_TRUE(Table(cars()).append(row({{"number", "A1"}})));
  RowList rows;
  EXPECT_TRUE(Table(cars()).select(rows, "number", "A1"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].get("owner"), "Empty");
  EXPECT_EQ(rows[0].get("model"), "Empty");
  EXPECT_EQ(rows[0].get("cid"), "0");
  EXPECT_EQ(rows[0].get("did"), "0");
  const std::string bytes = read("datas/cars.bas");
  // Owner starts at 2 + 100 within the record. The explicit length 6 takes in the terminating
  // zero, which a plain literal would drop.
  EXPECT_EQ(bytes.substr(48 + 2 + 100, 6), std::string("Empty\0", 6));
}

TEST_F(WriteTest, NumbersAreStoredAsConverted) {
  makeCars({car("A1", "o", "007", "300"), car("A2", "o", "65535", "x")});
  // "007" loses its leading zeros and "x", which is no number, becomes 0.
  EXPECT_EQ(column("cid"), (std::vector<std::string>{"7", "65535"}));
  EXPECT_EQ(column("did"), (std::vector<std::string>{"300", "0"}));
  const std::string bytes = read("datas/cars.bas");
  // cid and did sit side by side at 152, high byte first: 7 is 00 07 and 300 is 01 2c. The second
  // record lies 156 bytes further on, where 65535 fills both bytes.
  EXPECT_EQ(toHex(bytes.substr(48 + 152, 4)), "00 07 01 2c");
  EXPECT_EQ(toHex(bytes.substr(48 + 156 + 152, 4)), "ff ff 00 00");
}

TEST_F(WriteTest, AppendNeverCreatesTheFile) {
  EXPECT_FALSE(Table(cars()).append(car("A1")));
  EXPECT_FALSE(exists("datas/cars.bas"));
  Table t(cars());
  ASSERT_TRUE(t.create(registry::carsTable().fields));
  EXPECT_TRUE(t.append(car("A1")));  // the handle that created the file appends to it
}

TEST_F(WriteTest, UpdateRewritesTheFirstMatchOnlyAndKeepsItsId) {
  makeCars({car("A1", "x"), car("A2", "x"), car("A3", "x")});
  store::Row changed = car("B2", "y", "9", "8", "Lada");
  changed.add("id", 2).setValue("40");
  // All three records match owner "x", so only the order in the file decides which one changes.
  // The id 40 in the new row must not reach the file.
  ASSERT_TRUE(Table(cars()).update(changed, "owner", "x"));
  EXPECT_EQ(column("id"), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(column("number"), (std::vector<std::string>{"B2", "A2", "A3"}));
  EXPECT_EQ(column("owner"), (std::vector<std::string>{"y", "x", "x"}));
  EXPECT_EQ(column("model"), (std::vector<std::string>{"Lada", "Volga", "Volga"}));
  EXPECT_EQ(column("cid"), (std::vector<std::string>{"9", "1", "1"}));
}

TEST_F(WriteTest, UpdateChangesOnlyTheMatchedRecordsBytes) {
  makeCars({car("A1"), car("A2"), car("A3")});
  const std::string before = read("datas/cars.bas");
  ASSERT_TRUE(Table(cars()).update(car("Z9", "new"), "number", "A2"));
  const std::string after = read("datas/cars.bas");
  ASSERT_EQ(after.size(), before.size());
  // The first 204 bytes are the header and record 0; from 360 on comes record 2. Only the bytes
  // between may differ, and of those the first two, the id, may not.
  EXPECT_EQ(after.substr(0, 48 + 156), before.substr(0, 48 + 156));
  EXPECT_EQ(after.substr(48 + 2 * 156), before.substr(48 + 2 * 156));
  EXPECT_EQ(after.substr(48 + 156, 2), before.substr(48 + 156, 2));  // the id
  EXPECT_EQ(after.substr(48 + 156 + 52, 3), std::string("Z9\0", 3));
}

TEST_F(WriteTest, UpdateWithoutAMatchIsFalseAndChangesNothing) {
  makeCars({car("A1")});
  const std::string before = read("datas/cars.bas");
  EXPECT_FALSE(Table(cars()).update(car("B"), "number", "nosuch"));
  // Matching is case-sensitive: "a1" does not find "A1".
  EXPECT_FALSE(Table(cars()).update(car("B"), "number", "a1"));
  EXPECT_EQ(read("datas/cars.bas"), before);
  EXPECT_FALSE(Table(path("datas/missing.bas")).update(car("B"), "number", "A1"));
}

TEST_F(WriteTest, UpdateMatchesNumbersByTheirFullDecimalText) {
  // The record with 1234 comes first, so a match on the leading digits alone would rewrite A1
  // instead of A2.
  makeCars({car("A1", "o", "1234"), car("A2", "o", "123")});
  ASSERT_TRUE(Table(cars()).update(car("B"), "cid", "123"));
  EXPECT_EQ(column("number"), (std::vector<std::string>{"A1", "B"}));
}

TEST_F(WriteTest, UpdateFindsARecordAppendedByAnotherHandle) {
  makeCars({car("A1")});
  // Opened while the table held one record; the update must search the file as it is now, not as
  // it was at opening.
  Table early(cars());
  ASSERT_TRUE(Table(cars()).append(car("A2")));
  EXPECT_TRUE(early.update(car("B2"), "number", "A2"));
  EXPECT_EQ(column("number"), (std::vector<std::string>{"A1", "B2"}));
}

TEST_F(WriteTest, RemoveTakesEveryMatchAndKeepsTheHeader) {
  // The matches are the first record and two neighbours, so survivors move by different distances:
  // A2 by one slot, A5 by three.
  makeCars({car("A1", "x"), car("A2", "y"), car("A3", "x"), car("A4", "x"), car("A5", "y")});
  const std::string header = read("datas/cars.bas").substr(0, 48);
  ASSERT_TRUE(Table(cars()).remove("owner", "x"));
  EXPECT_EQ(column("number"), (std::vector<std::string>{"A2", "A5"}));
  EXPECT_EQ(column("id"), (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(read("datas/cars.bas").substr(0, 48), header);
  EXPECT_EQ(read("datas/cars.bas").size(), 48u + 2 * 156);
}

// Unlike update, remove counts "nothing matched" as success; only a table that cannot be opened
// makes it false.
TEST_F(WriteTest, RemoveWithoutAMatchIsTrueAndChangesNothing) {
  makeCars({car("A1")});
  const std::string before = read("datas/cars.bas");
  EXPECT_TRUE(Table(cars()).remove("number", "nosuch"));
  EXPECT_EQ(read("datas/cars.bas"), before);
  EXPECT_FALSE(Table(path("datas/missing.bas")).remove("number", "A1"));
  EXPECT_FALSE(exists("datas/missing.bas"));
}

TEST_F(WriteTest, RemovingEveryRecordLeavesTheHeaderWithItsCounter) {
  makeCars({car("A1"), car("A2"), car("A3")});
  ASSERT_TRUE(Table(cars()).remove("owner", "owner"));
  EXPECT_EQ(read("datas/cars.bas").size(), 48u);
  EXPECT_EQ(counter(), "00 03");
  // Ids of removed records are not handed out again.
  ASSERT_TRUE(Table(cars()).append(car("B1")));
  EXPECT_EQ(column("id"), (std::vector<std::string>{"3"}));
}

TEST_F(WriteTest, RemoveOfTheLastRecordShortensByOneRecord) {
  makeCars({car("A1"), car("A2")});
  ASSERT_TRUE(Table(cars()).remove("number", "A2"));
  EXPECT_EQ(read("datas/cars.bas").size(), 48u + 156);
  ASSERT_TRUE(Table(cars()).append(car("A3")));
  // The new record gets id 2, not the freed 1: removal shortens the file but leaves the counter
  // alone.
  EXPECT_EQ(column("id"), (std::vector<std::string>{"0", "2"}));
}

// Remove as moving each later record one slot down would do it, for whole
// files: the bytes the one-pass remove must leave.
std::string removeByMoves(std::string file, std::size_t dataOffset, std::size_t width,
                          std::size_t fieldOffset, const std::string& stored) {
  std::size_t at = dataOffset;
  // Stops when less than a whole record is left, so a partial record at the end stays in place.
  while (at + width <= file.size()) {
    if (file.compare(at + fieldOffset, stored.size(), stored) == 0) {
      // The position stays put, because the next record now starts here; stepping on would skip
      // the second of two neighbouring matches.
      file.erase(at, width);  // later records one slot down, the file shorter by one record
    } else {
      at += width;
    }
  }
  return file;
}

TEST_F(WriteTest, RemoveLeavesTheBytesThatMovingRecordsDownWould) {
  // Each letter is the owner of one record, and "x" is removed. The patterns cover an empty table,
  // no match, all matching, and runs at the start, middle and end.
  const char* patterns[] = {"", "x", "y", "xx", "xy", "yx", "xxx", "xyx", "yxy", "xxyxx", "yyxyy", "xyyxxyx"};
  for (const char* pattern : patterns) {
    std::vector<store::Row> rows;
    for (const char* c = pattern; *c; ++c) rows.push_back(car(std::string("N") + *c, std::string(1, *c)));
    makeCars(rows);
    const std::string before = read("datas/cars.bas");
    ASSERT_TRUE(Table(cars()).remove("owner", "x")) << pattern;
    // 102 is where owner starts. The stored text includes its terminating zero, so "x" matches as
    // a whole value and not as the start of a longer one.
    EXPECT_EQ(read("datas/cars.bas"), removeByMoves(before, 48, 156, 102, std::string("x\0", 2))) << pattern;
  }
}

struct RemoveSetCase {
  const char* name;
  const char* field;
  std::vector<std::string> values;
};

// One pass over the file leaves exactly what removing the values one after
// another leaves, a partial record at the end included.
TEST_F(WriteTest, RemoveAnyLeavesTheBytesOfRemovingEachValueInTurn) {
  makeCars({car("N0", "x", "7"), car("N1", "y", "10"), car("N2", "x", "7"), car("N3", "y", "0"),
            car("N4", "x", "10"), car("N5", "y", "7"), car("N6", "x", "3")});
  // Seven extra bytes, far short of a 156-byte record, stand for an append that was cut off.
  const std::string before = read("datas/cars.bas") + std::string("partial");
  const RemoveSetCase cases[] = {
      {"numbers out of file order", "number", {"N5", "N1", "N3"}},
      {"a value twice", "number", {"N2", "N2"}},
      {"values no record has", "number", {"X1", "n1", "N1 "}},
      {"no values", "number", {}},
      {"numbers by their decimal text", "cid", {"7", "010", "0"}},
      {"every record", "owner", {"y", "x"}},
      {"a field the table lacks, read as Empty", "nosuch", {"N1", "Empty"}},
      {"a field the table lacks, other values", "nosuch", {"N1", ""}},
  };
  for (const RemoveSetCase& c : cases) {
    // Both ways must start from identical bytes, so the file is put back before each of them.
    write("datas/cars.bas", before);
    // With no values this loop does nothing, so removeAny on an empty list is held to succeed and
    // leave the file unchanged.
    for (const std::string& v : c.values) ASSERT_TRUE(Table(cars()).remove(c.field, v)) << c.name;
    const std::string oneByOne = read("datas/cars.bas");
    write("datas/cars.bas", before);
    ASSERT_TRUE(Table(cars()).removeAny(c.field, c.values)) << c.name;
    // Tells only that the two ways agree, not which records should go; the tests of remove above
    // pin that down.
    EXPECT_EQ(toHex(read("datas/cars.bas")), toHex(oneByOne)) << c.name;
  }
  EXPECT_FALSE(Table(path("datas/missing.bas")).removeAny("number", {"N1"}));
  EXPECT_FALSE(exists("datas/missing.bas"));
}

}  // namespace
}  // namespace storetest
