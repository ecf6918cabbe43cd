// The handle, the existence test and the two selections.

#include <gtest/gtest.h>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::RowList;
using store::Table;

class SelectTest : public StoreTest {
 protected:
  // Stations: ids 0..3, names, sid.
  std::string stations() {
    const std::string p = registry::stationsTable().pathIn(path("datas"));
    EXPECT_TRUE(Table(p).create(registry::stationsTable().fields));
    // The values overlap on purpose. The sid "1" stands in two rows and also inside "10" and "21",
    // so an exact search gives ids 0 and 3 and a substring search all four. "North" and "north"
    // differ only in case. Ids follow the order of the appends.
    const std::pair<const char*, const char*> rows[] = {
        {"North", "1"}, {"north", "10"}, {"\xD1\xE5\xE2\xE5\xF0", "21"}, {"Northeast", "1"}};  // Север
    for (const auto& [name, sid] : rows) EXPECT_TRUE(Table(p).append(row({{"station", name}, {"sid", sid}})));
    return p;
  }
};

TEST_F(SelectTest, ExistsNeedsTheMagic) {
  // exists() asks for the two magic bytes and no more: "AB" alone passes, although no header
  // follows it, while "A" is too short.
  const struct {
    const char* name;
    std::string bytes;
    store::Code code;
  } cases[] = {
      {"empty.bas", "", store::Code::kNotATable},
      {"one.bas", "A", store::Code::kNotATable},
      {"magic.bas", "AB", store::Code::kOk},
      {"wrong.bas", "AC\x01", store::Code::kNotATable},
      {"header.bas", hex("41 42 01 00 00 00 00 02 02 69 64"), store::Code::kOk},
  };
  for (const auto& c : cases) {
    write(std::string("datas/") + c.name, c.bytes);
    EXPECT_EQ(Table(path(std::string("datas/") + c.name)).exists().code(), c.code) << c.name;
  }
  // A missing file and a folder have codes of their own, so a caller can tell them from a file
  // with foreign content.
  EXPECT_EQ(Table(path("datas/missing.bas")).exists().code(), store::Code::kNotFound);
  EXPECT_EQ(Table(path("datas")).exists().code(), store::Code::kNotRegular);
}

TEST_F(SelectTest, HandleReadsTheHeader) {
  // After "AB" come 03 for the number of fields, 01 for the index of the key field, and 01 2c,
  // high byte first, for the counter: 0x012c is 300. Each field is then a width, a name length and
  // a name: 00 32 01 61 is width 50, length 1, "a". The header is 6 + 4 + 5 + 4 = 19 bytes, where
  // the records begin, and a record is 50 + 2 + 5 = 57 bytes.
  write("datas/t.bas", hex("41 42 03 01 01 2c 00 32 01 61 00 02 02 69 64 00 05 01 62"));
  Table t(path("datas/t.bas"));
  ASSERT_EQ(t.fields().size(), 3u);
  EXPECT_EQ(t.fields()[0].name, "a");
  EXPECT_FALSE(t.fields()[0].key);
  EXPECT_TRUE(t.fields()[1].key);
  EXPECT_EQ(t.fields()[2].width, 5);
  EXPECT_EQ(t.idCounter(), 300);
  EXPECT_EQ(t.dataOffset(), 19);
  EXPECT_EQ(t.recordWidth(), 57);
  EXPECT_EQ(t.path(), path("datas/t.bas"));
}

// Such a handle's reads fail with the reason it has no fields: no file, or
// no table, is never read as a table without records.
TEST_F(SelectTest, MissingOrForeignFileGivesAHandleWithoutFields) {
  write("datas/foreign.bas", "PK\x03\x04 something else entirely");
  const struct {
    const char* name;
    store::Code code;
  } cases[] = {{"datas/missing.bas", store::Code::kNotFound}, {"datas/foreign.bas", store::Code::kNotATable}};
  for (const auto& c : cases) {
    Table t(path(c.name));
    EXPECT_TRUE(t.fields().empty());
    EXPECT_EQ(t.dataOffset(), 0);
    EXPECT_EQ(t.idCounter(), 0);
    EXPECT_EQ(t.recordWidth(), 0);
    EXPECT_EQ(t.headerStatus().code(), c.code) << c.name;
    EXPECT_EQ(t.recordCount().status().code(), c.code) << c.name;
    RowList rows;
    EXPECT_EQ(t.selectContaining(rows, "id", "").code(), c.code) << c.name;
    // "Empty" is what a field that does not exist reads as, so a handle without fields could seem
    // to match it. The call has to fail instead of giving a match or an empty success.
    EXPECT_EQ(t.select(rows, "id", "Empty").code(), c.code) << c.name;
    EXPECT_EQ(t.contains("id", "Empty").status().code(), c.code) << c.name;
    EXPECT_TRUE(rows.empty());
  }
}

TEST_F(SelectTest, SelectAndContainsAreExactAndByDecimalText) {
  const Table t(stations());
  // Numbers are compared as the decimal text they read back as, so "01" does not find a stored 1.
  // An unknown field reads as "Empty" in every record: searching it for "Empty" gives all four
  // rows, and searching it for "" gives none.
  const struct {
    const char* field;
    const char* value;
    std::vector<std::string> ids;
  } cases[] = {
      {"sid", "1", {"0", "3"}},
      {"sid", "01", {}},
      {"sid", "10", {"1"}},
      {"station", "North", {"0"}},
      {"station", "NORTH", {}},
      {"station", "Nort", {}},
      {"station", "\xD1\xE5\xE2\xE5\xF0", {"2"}},
      {"id", "3", {"3"}},
      {"nosuch", "Empty", {"0", "1", "2", "3"}},
      {"nosuch", "", {}},
  };
  for (const auto& c : cases) {
    RowList rows;
    EXPECT_TRUE(t.select(rows, c.field, c.value));
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.get("id"));
    EXPECT_EQ(ids, c.ids) << c.field << "=" << c.value;
    // contains finds a record exactly when select does.
    EXPECT_EQ(t.contains(c.field, c.value), !c.ids.empty()) << c.field << "=" << c.value;
  }
  EXPECT_EQ(Table(path("datas/missing.bas")).contains("nosuch", "Empty").status().code(),
            store::Code::kNotFound);
}

TEST_F(SelectTest, SelectContainingIsASubstringSearch) {
  const Table t(stations());
  // The empty text is inside every value, so it selects the whole table. "0" is found only in the
  // sid "10", and "mpt" matches the "Empty" that an unknown field reads as. Text is compared byte
  // by byte, with no folding of case.
  const struct {
    const char* field;
    const char* text;
    std::vector<std::string> ids;
  } cases[] = {
      {"id", "", {"0", "1", "2", "3"}},
      {"sid", "1", {"0", "1", "2", "3"}},
      {"sid", "0", {"1"}},
      {"station", "orth", {"0", "1", "3"}},
      {"station", "N", {"0", "3"}},
      {"station", "\xE5\xE2", {"2"}},  // "ев" inside "Север"
      {"station", "\xC5\xC2", {}},     // "ЕВ": another case, other bytes
      {"nosuch", "mpt", {"0", "1", "2", "3"}},
  };
  for (const auto& c : cases) {
    RowList rows;
    EXPECT_TRUE(t.selectContaining(rows, c.field, c.text));
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.get("id"));
    EXPECT_EQ(ids, c.ids) << c.field << "~" << c.text;
  }
}

TEST_F(SelectTest, RowsHoldEveryFieldInOrder) {
  const Table t(stations());
  RowList rows;
  EXPECT_TRUE(t.select(rows, "id", "2"));
  ASSERT_EQ(rows.size(), 1u);
  const auto& cells = rows[0].cells();
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].name, "id");
  EXPECT_EQ(cells[1].name, "station");
  EXPECT_EQ(cells[2].value, "21");
}

// The value selections give what the row selections give, field for field,
// for exact and contained matches, numbers to their full range and texts of
// the full width; a number field's value comes also as a number, and the
// scan stops where the visitor says.
TEST_F(SelectTest, ValueSelectionsMatchTheRowsFieldForField) {
  const std::string p = stations();
  // The extremes become ids 4 and 5: a name filling all 50 bytes with the highest byte value
  // beside the largest number two bytes hold, then an empty name beside 0.
  ASSERT_TRUE(Table(p).append(row({{"station", std::string(50, '\xFF')}, {"sid", "65535"}})));
  ASSERT_TRUE(Table(p).append(row({{"station", ""}, {"sid", "0"}})));
  const Table t(p);
  const struct {
    const char* field;
    const char* value;
    bool containing;
  } cases[] = {
      {"sid", "1", false},         {"sid", "65535", false},    {"station", "", false},
      {"station", "North", false}, {"nosuch", "Empty", false}, {"id", "", true},
      {"station", "orth", true},   {"sid", "5", true},         {"station", "\xFF\xFF", true},
  };
  for (const auto& c : cases) {
    RowList rows;
    if (c.containing) {
      EXPECT_TRUE(t.selectContaining(rows, c.field, c.value));
    } else {
      EXPECT_TRUE(t.select(rows, c.field, c.value));
    }
    std::vector<Record> texts;
    std::vector<std::vector<int>> numbers, rowNumbers;
    // Copies out the three fields of each visited record, both as text and as number. Returning
    // true asks for the next record, so every match is gathered.
    auto keep = [&](const Table::Values& v) {
      texts.push_back({v.text(0), v.text(1), v.text(2)});
      numbers.push_back({v.number(0), v.number(1), v.number(2)});
      return true;
    };
    EXPECT_TRUE(c.containing ? t.selectContainingValues(c.field, c.value, keep)
                             : t.selectValues(c.field, c.value, keep));
    // The name is a text field and has no number, so 0 is expected in the middle; id and sid must
    // equal the decimal text of the row selection.
    for (const Record& r : records(rows)) rowNumbers.push_back({std::stoi(r[0]), 0, std::stoi(r[2])});
    EXPECT_EQ(texts, records(rows)) << c.field << (c.containing ? "~" : "=") << c.value;
    EXPECT_EQ(numbers, rowNumbers) << c.field << (c.containing ? "~" : "=") << c.value;
  }

  // The visitor returns true with one name held and false with two, so the scan ends after the
  // second of six records. Stopping early still counts as success.
  std::vector<std::string> names;
  EXPECT_TRUE(t.selectContainingValues("id", "", [&names](const Table::Values& v) {
    names.push_back(v.text(1));
    return names.size() < 2;
  }));
  EXPECT_EQ(names, (std::vector<std::string>{"North", "north"}));
  bool visited = false;
  EXPECT_FALSE(
      Table(path("datas/missing.bas")).selectContainingValues("id", "", [&visited](const Table::Values&) {
        // Assigns and returns true at once. The flag staying false shows that a failed selection
        // calls the visitor for no record.
        return visited = true;
      }));
  EXPECT_FALSE(visited);
}

TEST_F(SelectTest, SelectionsAppendToTheCallersList) {
  const Table t(stations());
  RowList rows;
  rows.push_back(row({{"mine", "kept"}}));
  EXPECT_TRUE(t.select(rows, "sid", "1"));
  EXPECT_TRUE(t.selectContaining(rows, "station", "orth"));
  // One row of the caller's, then ids 0 and 3 for the sid "1", then 0, 1 and 3 for "orth". A
  // record matching both searches is listed twice, and the second selection does not clear the
  // first.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].get("mine"), "kept");
  EXPECT_EQ(rows[1].get("id"), "0");
  EXPECT_EQ(rows[5].get("id"), "3");
}

TEST_F(SelectTest, HeaderOnlyTableHasNoRows) {
  const Table t(registry::carsTable().pathIn(path("datas")));
  ASSERT_TRUE(Table(t.path()).create(registry::carsTable().fields));
  // A new handle, opened once the file exists; t was made before there was a header to read and
  // serves here only for its path.
  const Table fresh(t.path());
  RowList rows;
  EXPECT_TRUE(fresh.selectContaining(rows, "id", ""));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(fresh.recordCount(), 0);
}

TEST_F(SelectTest, TrailingPartialRecordIsNeverReturned) {
  const std::string p = stations();
  const std::string whole = read("datas/stations.bas");
  // A record is 2 + 50 + 2 = 54 bytes, so each cut leaves three whole records and part of the
  // fourth. Cutting 53 leaves a single byte of it, the smallest remainder there is.
  for (std::size_t cut : {1, 2, 53}) {
    write("datas/stations.bas", whole.substr(0, whole.size() - cut));
    const Table t(p);
    EXPECT_EQ(t.recordCount(), 3) << cut;
    RowList rows;
    EXPECT_TRUE(t.selectContaining(rows, "id", ""));
    EXPECT_EQ(rows.size(), 3u) << cut;
  }
}

TEST_F(SelectTest, TextOfExactlyTheWidthReadsBackWhole) {
  const std::string p = stations();
  // The longer name has 52 characters and is stored cut to the field's 50, so a search for the
  // fifty finds both rows, told apart by their sid.
  const std::string fifty(50, 'x'), longer = fifty + "yz";
  ASSERT_TRUE(Table(p).append(row({{"station", fifty}, {"sid", "5"}})));
  ASSERT_TRUE(Table(p).append(row({{"station", longer}, {"sid", "6"}})));
  RowList rows;
  EXPECT_TRUE(Table(p).select(rows, "station", fifty));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].get("sid"), "5");
  EXPECT_EQ(rows[1].get("sid"), "6");
}

TEST_F(SelectTest, RecordCountNeedsNoWriteAccess) {
  // A table this user may only read shows its true count. Refusing every
  // writable open stands for such a file.
  const std::string p = stations();
  // Set up only after stations() has run, as making the table needs writable opens. The scope puts
  // the refusing layer in place for the count alone.
  FaultFiles readOnly(store::systemFileLayer());
  readOnly.refuseWrites();
  store::ScopedFileLayer scope(readOnly);
  EXPECT_EQ(Table(p).recordCount(), 4);
}

}  // namespace
}  // namespace storetest

namespace storetest {
namespace {

// Reading makes no file: looking at a folder the program never wrote to
// leaves it exactly as it was.
TEST_F(StoreTest, ReadingLeavesTheFolderUntouched) {
  // The handle, the existence test, a selection and a count are each tried on a missing table, and
  // the folder must still be empty after them.
  Table t(path("datas/cars.bas"));
  EXPECT_FALSE(t.exists());
  store::RowList rows;
  EXPECT_FALSE(t.selectContaining(rows, "id", ""));
  EXPECT_FALSE(t.recordCount().ok());
  EXPECT_TRUE(list().empty());

  makeCars({car("A1")});
  // Taken after the write, so whatever files writing leaves beside the table are already in the
  // list. A successful read and a look for a missing table must then add nothing to it.
  const std::vector<std::string> afterWrite = list();
  EXPECT_TRUE(Table(path("datas/cars.bas")).select(rows, "number", "A1"));
  EXPECT_EQ(Table(path("datas/models.bas")).exists().code(), store::Code::kNotFound);
  EXPECT_EQ(list(), afterWrite);
}

}  // namespace
}  // namespace storetest
