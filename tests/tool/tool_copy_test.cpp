// copy: a whole registry moved between folders keeps every byte of its
// tables; a destination holding records, a faulty source and a write that
// fails leave the destination as it was.

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

namespace fs = std::filesystem;

class Copy : public ToolTest {
 protected:
  // The demo's registry in `dir`/datas; its path.
  std::string demo(const std::string& dir) const {
    EXPECT_EQ(run({"demo", path(dir)}).status, 0);
    return path(dir + "/datas");
  }
  // The files of a folder, for what a refused copy must leave as it was.
  std::map<std::string, std::string> files(const std::string& dir) const {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(path(dir)))
      if (entry.is_regular_file())
        out[entry.path().filename().string()] = read(dir + "/" + entry.path().filename().string());
    return out;
  }
};

TEST_F(Copy, AFolderCopiedToAFolderHasTheSameTablesByteForByte) {
  const struct {
    const char* name;
    std::string source;  // in the test's folder
  } cases[] = {{"the demo", "demo/datas"}, {"a worked registry", "worked"}};
  demo("demo");
  workedRegistry("worked");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run({"check", path(c.source)}).status, 0);
    fs::create_directories(path(std::string("copy of ") + c.name));
    const std::string to = path(std::string("copy of ") + c.name);
    const Result r = run({"copy", path(c.source), to});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(tableDifference(std::string("copy of ") + c.name, c.source), "");
    EXPECT_EQ(tables(std::string("copy of ") + c.name).size(), 4u);
  }
  EXPECT_EQ(run({"copy", path("demo/datas"), path("copy of the demo2")}).status, 1);  // no such folder
  fs::create_directories(path("again"));
  EXPECT_EQ(run({"copy", path("demo/datas"), path("again")}).out,
            "copied 8 districts, 40 stations, 25 models, 2000 cars from " + path("demo/datas") + " to " +
                path("again") + "\n");
}

// Into a registry of empty tables as into an empty folder; and from the
// copy, the next record added gets the id the source would give.
TEST_F(Copy, FillsEmptyTablesAndTheCopyGoesOnAsTheOriginal) {
  const std::string from = workedRegistry("worked");
  const std::string to = emptyRegistry("empty");
  ASSERT_EQ(run({"copy", from, to}).status, 0);
  for (const std::string& dir : {from, to})
    ok({"append", dir + "/cars.bas", "model=Модель 0", "number=Б1", "owner=Кто-то", "cid=0", "did=0"});
  EXPECT_EQ(tableDifference("empty", "worked"), "");
}

TEST_F(Copy, RefusesADestinationHoldingARecordAndAFaultySourceLeavingTheDestinationAsItWas) {
  const std::string source = demo("demo");
  const std::string duplicate = emptyRegistry("duplicate");
  for (const char* number : {"А1", "Б2", "А1"})
    ok({"append", duplicate + "/cars.bas", "model=M", std::string("number=") + number, "owner=O", "cid=0",
        "did=0"});
  ok({"append", duplicate + "/stations.bas", "station=S", "sid=0"});
  ok({"append", duplicate + "/districts.bas", "district=D"});
  const std::string missing = emptyRegistry("missing");
  fs::remove(missing + "/models.bas");
  fs::create_directories(path("above/datas"));
  for (const char* table : {"districts.bas", "cars.bas"}) {
    const std::string dir = emptyRegistry(std::string("holding ") + table);
    ok({"append", dir + "/" + table, table == std::string("cars.bas") ? "number=X" : "district=X"});
  }
  fs::create_directories(path("empty"));
  const struct {
    const char* name;
    std::string from, to;  // `to` in the test's folder
    std::string message;   // the end of stderr
  } cases[] = {
      {"a district there", source, "holding districts.bas",
       path("holding districts.bas") +
           ": holds records already; a registry is loaded only where there are none; "
           "nothing copied\n"},
      {"a car there", source, "holding cars.bas", "nothing copied\n"},
      {"the source itself", source, "demo/datas", "nothing copied\n"},
      {"two cars with one number", duplicate, "empty",
       duplicate + "/cars.bas: record 3, id 2: number \"А1\" is also the number of record 1\ncarbook-tool: " +
           duplicate + ": check finds the faults above in it; nothing copied\n"},
      {"a missing table", missing, "empty",
       missing + "/models.bas: missing\ncarbook-tool: " + missing +
           ": check finds the faults above in it; nothing copied\n"},
      {"no such source", path("nowhere"), "empty", path("nowhere") + ": no such folder; nothing copied\n"},
      {"the folder above datas", path("above"), "empty",
       path("above/datas") + " is a folder: name that one\n"},
      {"to the folder above datas", source, "above", path("above/datas") + " is a folder: name that one\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = files(c.to);
    const Result r = run({"copy", c.from, path(c.to)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    ASSERT_GE(r.err.size(), c.message.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.message.size()), c.message);
    EXPECT_EQ(files(c.to), before);
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"copy", source},
                                             {"copy", source, path("empty"), path("empty")},
                                             {"copy", source, path("empty"), "--bom"}}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_TRUE(fs::is_empty(path("empty")));
  }
}

// A write the file-size limit stops, at each table of the copy: what was
// written is taken back, and the next copy finds the room it needs.
TEST_F(Copy, AFailedWriteIsTakenBack) {
  const std::string source = demo("demo");
  emptyRegistry("fresh");
  // The demo's tables: models 1,319 bytes, districts 438, stations 2,187,
  // cars 312,048; each is written whole, in that order.
  for (const rlim_t limit : {rlim_t{1000}, rlim_t{2000}, rlim_t{100000}}) {
    SCOPED_TRACE(limit);
    fs::remove_all(path("to"));
    fs::create_directories(path("to"));
    const Result r = run({"copy", source, path("to")}, [limit] {
      const rlimit l{limit, limit};
      setrlimit(RLIMIT_FSIZE, &l);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; nothing copied\n"), std::string::npos) << r.err;
    EXPECT_EQ(tableDifference("to", "fresh"), "");
    ASSERT_EQ(run({"copy", source, path("to")}).status, 0);
    EXPECT_EQ(tableDifference("to", "demo/datas"), "");
  }
}

}  // namespace
}  // namespace tooltest
