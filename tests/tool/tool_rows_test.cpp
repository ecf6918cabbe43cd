// append, select, update, remove and dump on real tables, with Cyrillic
// UTF-8 on the command line and Windows-1251 in the files.

#include <string>

#include "text/cp1251.h"
#include "tool_fixture.h"

namespace tooltest {
namespace {

// Runs the tool's row verbs against freshly made tables and checks the exit status, the printed
// rows and, where the layout matters, the file's bytes. SetUp prepares the base fixture first and
// then makes the registry, so the tables exist and hold no rows when a test body starts. Tests add
// rows through the tool itself, then look at them through dump or select, which answer in UTF-8,
// or through read, which gives the stored Windows-1251 bytes. File sizes are spelled as header
// plus records, so a change of layout shows up there.
class Rows : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    makeRegistry();
  }
  // The ASSERT leaves only this helper: a failed append is reported, but the calling test runs on.
  // Rows get the ids 0, 1, 2 in the order of the calls.
  void addCar(const std::string& model, const std::string& number, const std::string& owner) {
    const Result r = run({"append", path("cars.bas"), "model=" + model, "number=" + number, "owner=" + owner,
                          "cid=3", "did=1"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that returns a string.
  std::string dump(const std::string& file, const std::string& format = "csv") {
    const Result r = run({"dump", path(file), "--format", format});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
};

TEST_F(Rows, AppendStoresWindows1251AndDumpShowsUtf8) {
  ASSERT_EQ(run({"append", path("districts.bas"), "district=Центральный"}).status, 0);
  ASSERT_EQ(run({"append", path("districts.bas"), "district=Ленинский"}).status, 0);

  const std::string bytes = read("districts.bas");
  // A header of 22 bytes and two records of 2 bytes of id plus 50 of text make 126 bytes.
  ASSERT_EQ(bytes.size(), 22u + 2 * 52);
  // High byte first, and one past the last id given: 0 and 1 are used, so it holds 2.
  EXPECT_EQ(bytes.substr(4, 2), hex("00 02"));  // the counter
  // id 0, then "Центральный" zero-filled to 50.
  EXPECT_EQ(bytes.substr(22, 52), hex("00 00 d6 e5 ed f2 f0 e0 eb fc ed fb e9") + std::string(39, '\0'));
  // The second record starts at 22 + 52 = 74.
  EXPECT_EQ(bytes.substr(74, 2), hex("00 01"));

  EXPECT_EQ(dump("districts.bas"), "id,district\r\n0,Центральный\r\n1,Ленинский\r\n");
}

TEST_F(Rows, DumpOfAnEmptyTableIsItsHeaderRow) {
  // Csv rows end in CRLF, while tsv and json use a bare newline.
  EXPECT_EQ(dump("cars.bas"), "id,model,number,owner,cid,did\r\n");
  EXPECT_EQ(dump("cars.bas", "tsv"), "id\tmodel\tnumber\towner\tcid\tdid\n");
  EXPECT_EQ(dump("cars.bas", "json"), "[]\n");
}

TEST_F(Rows, AFieldNotGivenIsWrittenAsTheStoreDoes) {
  ASSERT_EQ(run({"append", path("cars.bas"), "number=А1"}).status, 0);
  // Text fields left out read back as the word Empty, numeric ones as 0.
  EXPECT_EQ(dump("cars.bas"), "id,model,number,owner,cid,did\r\n0,Empty,А1,Empty,0,0\r\n");
}

TEST_F(Rows, SelectIsExactAndCaseSensitiveContainingFindsInside) {
  addCar("Волга", "А123ВС", "Иванов");
  addCar("волга", "В456ЕК", "Петров");
  addCar("Лада", "Е789КМ", "Сидоров");

  Result r = run({"select", path("cars.bas"), "model", "Волга"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "id,model,number,owner,cid,did\r\n0,Волга,А123ВС,Иванов,3,1\r\n");

  // The fragment leaves out the first letter, the only one whose case differs, so it finds rows 0
  // and 1 but not Лада.
  r = run({"select", path("cars.bas"), "model", "олг", "--containing", "--format", "tsv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "id\tmodel\tnumber\towner\tcid\tdid\n0\tВолга\tА123ВС\tИванов\t3\t1\n1\tволга\tВ456ЕК\tПетров\t3\t1\n");

  // Numbers match by their decimal text.
  r = run({"select", path("cars.bas"), "id", "2", "--format=json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "[\n{\"id\":2,\"model\":\"Лада\",\"number\":\"Е789КМ\",\"owner\":\"Сидоров\",\"cid\":3,\"did\":1}"
            "\n]\n");
  // Equal as a number but not as text: "02" is not "2", so only the header row comes back.
  EXPECT_EQ(run({"select", path("cars.bas"), "id", "02"}).out, "id,model,number,owner,cid,did\r\n");
}

TEST_F(Rows, UpdateChangesTheGivenFieldsOfTheFirstMatchAndKeepsTheRest) {
  // Both rows have the same owner, so the second one keeping Иванов and did 1 shows that update
  // stops at the first match.
  addCar("Волга", "А123ВС", "Иванов");
  addCar("Лада", "В456ЕК", "Иванов");
  const Result r = run({"update", path("cars.bas"), "--where", "owner=Иванов", "owner=Петров", "did=7"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dump("cars.bas"),
            "id,model,number,owner,cid,did\r\n0,Волга,А123ВС,Петров,3,7\r\n1,Лада,В456ЕК,Иванов,3,1\r\n");
  // By the key, which itself is never rewritten.
  ASSERT_EQ(run({"update", path("cars.bas"), "--where=id=1", "model=Лада Калина"}).status, 0);
  EXPECT_EQ(run({"select", path("cars.bas"), "id", "1"}).out,
            "id,model,number,owner,cid,did\r\n1,Лада Калина,В456ЕК,Иванов,3,1\r\n");
}

TEST_F(Rows, UpdateWithoutAMatchFailsAndWritesNothing) {
  addCar("Волга", "А123ВС", "Иванов");
  const std::string before = read("cars.bas");
  // The same number in lower case is no match. Update then exits with 1 and names the table, and
  // the file must stay the same byte for byte.
  const Result r = run({"update", path("cars.bas"), "--where", "number=а123вс", "owner=Петров"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(path("cars.bas")), std::string::npos) << r.err;
  EXPECT_EQ(read("cars.bas"), before);
}

TEST_F(Rows, RemoveTakesEveryMatchAndNothingMatchedIsNoError) {
  addCar("Волга", "А1", "Иванов");
  addCar("Волга", "А2", "Петров");
  addCar("Лада", "А3", "Сидоров");
  ASSERT_EQ(run({"remove", path("cars.bas"), "--where", "model=Волга"}).status, 0);
  EXPECT_EQ(dump("cars.bas"), "id,model,number,owner,cid,did\r\n2,Лада,А3,Сидоров,3,1\r\n");
  // The file shrinks: the 48-byte header and one record remain, the record being 2 + 3 * 50 + 2 +
  // 2 = 156 bytes.
  EXPECT_EQ(read("cars.bas").size(), 48u + 156);

  const std::string before = read("cars.bas");
  // Unlike update, remove with no match succeeds, and it too leaves the file's bytes alone.
  const Result r = run({"remove", path("cars.bas"), "--where", "model=Волга"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("cars.bas"), before);

  // Ids of removed records are not handed out again.
  addCar("Москвич", "А4", "Орлов");
  // Three appends left the counter at 3. An id taken from the number of rows left would be 1,
  // which a removed record had.
  EXPECT_EQ(run({"select", path("cars.bas"), "number", "А4"}).out,
            "id,model,number,owner,cid,did\r\n3,Москвич,А4,Орлов,3,1\r\n");
}

TEST_F(Rows, AValueOfExactlyTheWidthReadsBackWhole) {
  // Fifty letters are 100 bytes in UTF-8 but 50 in Windows-1251, so they fill the field with no
  // zero after them. The reader has to stop at the width, not at a terminator.
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "Ж";
  ASSERT_EQ(run({"append", path("models.bas"), "model=" + fifty}).status, 0);
  EXPECT_EQ(read("models.bas").size(), 19u + 52);
  EXPECT_EQ(dump("models.bas"), "id,model\r\n0," + fifty + "\r\n");
}

// RFC 4180 quoting, tsv escapes, json strings.
TEST_F(Rows, FormatsQuoteWhatTheyMust) {
  for (const char* model : {"Газ, \"Волга\"", "two\nlines", "tab\there", "back\\slash", "plain"}) {
    ASSERT_EQ(run({"append", path("models.bas"), std::string("model=") + model}).status, 0);
  }
  // Csv quotes only the values with a comma, a quote or a newline and doubles the inner quotes.
  // Tab and backslash pass through as they are, and the newline inside the quotes stays a bare
  // one.
  EXPECT_EQ(dump("models.bas"),
            "id,model\r\n"
            "0,\"Газ, \"\"Волга\"\"\"\r\n"
            "1,\"two\nlines\"\r\n"
            "2,tab\there\r\n"
            "3,back\\slash\r\n"
            "4,plain\r\n");
  // Tsv has no quoting, so newline, tab and backslash are escaped to keep one row on one line;
  // quotes stay plain.
  EXPECT_EQ(dump("models.bas", "tsv"),
            "id\tmodel\n"
            "0\tГаз, \"Волга\"\n"
            "1\ttwo\\nlines\n"
            "2\ttab\\there\n"
            "3\tback\\\\slash\n"
            "4\tplain\n");
  EXPECT_EQ(dump("models.bas", "json"),
            "[\n"
            "{\"id\":0,\"model\":\"Газ, \\\"Волга\\\"\"},\n"
            "{\"id\":1,\"model\":\"two\\u000alines\"},\n"
            "{\"id\":2,\"model\":\"tab\\u0009here\"},\n"
            "{\"id\":3,\"model\":\"back\\\\slash\"},\n"
            "{\"id\":4,\"model\":\"plain\"}\n"
            "]\n");
}

// Stored bytes that are not text the user typed still come out as UTF-8.
TEST_F(Rows, EveryStoredByteComesOutAsUtf8) {
  // The record is built by hand: two zero bytes for id 0, then 0x80 to 0xB1, exactly the 50 bytes
  // of the field, so no filling is needed.
  std::string record = hex("00 00");
  std::string name;
  for (int b = 0x80; b <= 0xB1; ++b) name += static_cast<char>(b);  // 50 bytes of the upper half
  record += name;
  // Keeps the header but replaces bytes 4 and 5, the counter, with 1, as it would stand after one
  // append had given out id 0.
  write("models.bas", read("models.bas").substr(0, 4) + hex("00 01") + read("models.bas").substr(6) + record);
  EXPECT_EQ(dump("models.bas"), "id,model\r\n0," + text::toUtf8(name) + "\r\n");
}

TEST_F(Rows, InfoReportsHeaderCountsAndTrailingBytes) {
  ASSERT_EQ(run({"append", path("districts.bas"), "district=Центральный"}).status, 0);
  ASSERT_EQ(run({"append", path("districts.bas"), "district=Ленинский"}).status, 0);
  write("districts.bas", read("districts.bas") + "\x01\x02\x03\x04\x05");
  const Result r = run({"info", path("districts.bas")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The file has 22 + 2 * 52 + 5 = 131 bytes: past the header, 109 bytes hold two whole records
  // and leave 5 over.
  EXPECT_EQ(r.out,
            "fields: id:2:key district:50\n"
            "key index: 0\n"
            "id counter: 2\n"
            "data offset: 22\n"
            "record width: 52\n"
            "records: 2\n"
            "trailing bytes: 5\n");
  // The partial record is not a row.
  EXPECT_EQ(dump("districts.bas"), "id,district\r\n0,Центральный\r\n1,Ленинский\r\n");
}

}  // namespace
}  // namespace tooltest
