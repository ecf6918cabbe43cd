// export: the registry of a small fixture folder as csv and json, the
// formula guard, and what export refuses.

#include <filesystem>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

// The tests share one small registry, made through the tool itself, and compare whole outputs with
// it. Ids follow the order of the append calls, so a record moved or added in makeFixture changes
// the expected texts too.
class Export : public ToolTest {
 protected:
  void append(const std::string& table, const std::vector<std::string>& values) {
    std::vector<std::string> args{"append", path(table)};
    args.insert(args.end(), values.begin(), values.end());
    ASSERT_EQ(run(args).status, 0) << table;
  }
  // Two districts, two stations, cars with names to quote and to guard, and
  // one whose station and district ids name no record.
  void makeFixture() {
    // The registry lies directly in the test's folder, which is why the tests export path("").
    makeRegistry();
    append("districts.bas", {"district=Центр"});
    append("districts.bas", {"district=Север"});
    append("stations.bas", {"station=Вокзал", "sid=0"});
    append("stations.bas", {"station=Парк, север", "sid=1"});
    append("models.bas", {"model=Volvo"});
    append("cars.bas", {"model=Volvo", "number=А123ВС", "owner=Иванов", "cid=0", "did=0"});
    // The first equals sign parts the field from its value, so "number==1+2" stores "=1+2".
    append("cars.bas", {"model=Lada \"Нива\"", "number==1+2", "owner=-Петров", "cid=1", "did=1"});
    append("cars.bas", {"model=Volvo", "number=@x", "owner='=y", "cid=7", "did=9"});
    // This car stands at station 1, which belongs to district 1, but its own did is 0. Its line in
    // the export shows Центр, so the district name comes from the car and not from its station.
    append("cars.bas", {"model=+", "number=K1", "owner=Smith, John", "cid=1", "did=0"});
  }
};

// A text beginning with =, +, - or @ gets an apostrophe in front, and '=y, which has one already,
// gets a second. Texts with a comma or a quote are quoted, with inner quotes doubled. The car with
// cid 7 and did 9 keeps those numbers but has empty names.
const char kCsv[] =
    "number,owner,model,station,district,id,cid,did\r\n"
    "А123ВС,Иванов,Volvo,Вокзал,Центр,0,0,0\r\n"
    "'=1+2,'-Петров,\"Lada \"\"Нива\"\"\",\"Парк, север\",Север,1,1,1\r\n"
    "'@x,''=y,Volvo,,,2,7,9\r\n"
    "K1,\"Smith, John\",'+,\"Парк, север\",Центр,3,1,0\r\n";

TEST_F(Export, CsvHasOneLinePerCarWithNamesIdsAndGuardedFormulas) {
  makeFixture();
  const Result r = run({"export", path("")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kCsv);
  EXPECT_EQ(r.err, "");
}

TEST_F(Export, BomAndOutputFile) {
  makeFixture();
  Result r = run({"export", path(""), "--bom"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\xEF\xBB\xBF" + std::string(kCsv));

  r = run({"export", path(""), "-o", path("cars.csv")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read("cars.csv"), kCsv);
  // No temporary file may stay beside the finished output.
  EXPECT_FALSE(exists("cars.csv.export-tmp"));
}

// Texts stand as stored, with inner quotes escaped by a backslash; ids are bare numbers. A station
// that is not found is an empty string, not null.
TEST_F(Export, JsonIsAnArrayOfObjectsWithUnguardedTexts) {
  makeFixture();
  const Result r = run({"export", path(""), "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "[\n"
            "{\"number\":\"А123ВС\",\"owner\":\"Иванов\",\"model\":\"Volvo\",\"station\":\"Вокзал\","
            "\"district\":\"Центр\",\"id\":0,\"cid\":0,\"did\":0},\n"
            "{\"number\":\"=1+2\",\"owner\":\"-Петров\",\"model\":\"Lada \\\"Нива\\\"\",\"station\":\"Парк, "
            "север\",\"district\":\"Север\",\"id\":1,\"cid\":1,\"did\":1},\n"
            "{\"number\":\"@x\",\"owner\":\"'=y\",\"model\":\"Volvo\",\"station\":\"\",\"district\":\"\","
            "\"id\":2,\"cid\":7,\"did\":9},\n"
            "{\"number\":\"K1\",\"owner\":\"Smith, John\",\"model\":\"+\",\"station\":\"Парк, север\","
            "\"district\":\"Центр\",\"id\":3,\"cid\":1,\"did\":0}\n"
            "]\n");
}

// An existing folder with no tables counts as an empty registry, unlike a folder that does not
// exist, which is refused below.
TEST_F(Export, AFolderWithoutTablesHasNoCars) {
  Result r = run({"export", path("")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "number,owner,model,station,district,id,cid,did\r\n");
  r = run({"export", path(""), "--format=json"});
  EXPECT_EQ(r.out, "[]\n");
}

TEST_F(Export, RefusesWhatItCannotDo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  makeFixture();
  // Spoils one table of the fixture while the others stay sound, so a single damaged table must
  // stop the whole export.
  write("stations.bas", "not a table");
  // This folder is empty and would export without error, so the cases that use it fail through
  // their options or operands alone.
  std::filesystem::create_directory(path("folder"));
  std::filesystem::create_directories(path("above/datas"));
  // A cars table of more records than 16-bit ids can name: a header, then zeros.
  std::filesystem::create_directory(path("big"));
  ASSERT_EQ(run({"create-registry", path("big")}).status, 0);
  // 16-bit ids run from 0 to 65535 and so name 65536 records; 65537 is one too many. The file
  // grows by 65537 * 156 = 10,223,772 bytes, which resize_file fills with zeros.
  std::filesystem::resize_file(path("big/cars.bas"),
                               std::filesystem::file_size(path("big/cars.bas")) + 65537ull * 156);
  // Status 1 stands for folders, tables and outputs that cannot be used, status 2 for arguments
  // that are wrong in themselves.
  const Case cases[] = {
      {"no such folder", {"export", path("missing")}, 1},
      {"the folder above datas", {"export", path("above")}, 1},
      {"damaged table", {"export", path("")}, 1},
      {"more cars than ids", {"export", path("big")}, 1},
      {"unknown format", {"export", path("folder"), "--format", "tsv"}, 2},
      {"json with a byte order mark", {"export", path("folder"), "--format", "json", "--bom"}, 2},
      {"no folder given", {"export"}, 2},
      {"two folders", {"export", path("folder"), path("folder")}, 2},
      {"output is a folder", {"export", path("folder"), "-o", path("folder")}, 1},
      {"--bom for another verb", {"dump", path("cars.bas"), "--bom"}, 2},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err, "") << c.name;
  }
  EXPECT_FALSE(exists("folder.export-tmp"));
}

}  // namespace
}  // namespace tooltest
