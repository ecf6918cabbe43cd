// demo: the sample registry, its size, its sameness from run to run, and
// that it never touches a folder that has tables.

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

using Demo = ToolTest;

const char* const kTables[] = {"districts.bas", "stations.bas", "models.bas", "cars.bas"};

TEST_F(Demo, MakesTheSameCleanSampleEveryTime) {
  Result r = run({"demo", path("one")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A sample registry in " + path("one") +
                       "/datas: 8 districts, 40 stations, 25 models, 2000 cars\n");
  ASSERT_EQ(run({"demo", path("two")}).status, 0);
  for (const char* table : kTables)
    EXPECT_EQ(read(std::string("one/datas/") + table), read(std::string("two/datas/") + table)) << table;

  const std::pair<const char*, const char*> counts[] = {{"districts.bas", "records: 8\n"},
                                                        {"stations.bas", "records: 40\n"},
                                                        {"models.bas", "records: 25\n"},
                                                        {"cars.bas", "records: 2000\n"}};
  for (const auto& [table, count] : counts) {
    r = run({"info", path("one/datas/") + table});
    EXPECT_NE(r.out.find(count), std::string::npos) << table << ": " << r.out;
  }
  // Unique numbers, every car at a station of its own district, every text
  // Windows-1251.
  r = run({"check", path("one/datas")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;

  // The generator is the program's own, so the first car is the same on
  // every platform.
  r = run({"export", path("one/datas")});
  const std::string second = r.out.substr(r.out.find("\r\n") + 2);
  EXPECT_EQ(second.substr(0, second.find("\r\n")),
            "О190ОВ799,Попов Ю.Г.,Geely Coolray,ул. Профсоюзная,Юго-Западный,0,30,6");
}

TEST_F(Demo, RefusesAFolderThatHasTables) {
  std::filesystem::create_directories(path("full/datas"));
  ASSERT_EQ(run({"create-registry", path("full/datas")}).status, 0);
  const std::string before = read("full/datas/cars.bas");
  Result r = run({"demo", path("full")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_EQ(read("full/datas/cars.bas"), before);

  // Any one table is enough to refuse, and nothing is written beside it.
  for (const char* table : kTables) {
    SCOPED_TRACE(table);
    const std::string dir = std::string("only-") + table;
    std::filesystem::create_directories(path(dir + "/datas"));
    write(dir + "/datas/" + table, "AB");
    r = run({"demo", path(dir)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path(dir + "/datas")), {}), 1);
    EXPECT_EQ(read(dir + "/datas/" + table), "AB");
  }
}

}  // namespace
}  // namespace tooltest
