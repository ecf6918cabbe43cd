// import: cars and their missing references added in the harmless order,
// all-or-nothing over a table of bad files, and the round trip from export.

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

const char* const kTables[] = {"districts.bas", "stations.bas", "models.bas", "cars.bas"};

class Import : public ToolTest {
 protected:
  void append(const std::string& table, const std::vector<std::string>& values) {
    std::vector<std::string> args{"append", path(table)};
    args.insert(args.end(), values.begin(), values.end());
    ASSERT_EQ(run(args).status, 0) << table;
  }
  // One district with one station, one model, one car.
  void makeFixture() {
    makeRegistry();
    append("districts.bas", {"district=Центр"});
    append("stations.bas", {"station=Вокзал", "sid=0"});
    append("models.bas", {"model=Volvo"});
    append("cars.bas", {"model=Volvo", "number=R1", "owner=Ким", "cid=0", "did=0"});
  }
  std::string dump(const std::string& table) { return run({"dump", path(table)}).out; }
  std::string tables() {
    std::string all;
    for (const char* t : kTables) all += read(t);
    return all;
  }
  // The lines of a dump without its header, each split at its commas.
  std::vector<std::vector<std::string>> records(const std::string& table) {
    std::vector<std::vector<std::string>> out;
    const std::string text = dump(table);
    for (std::size_t at = text.find("\r\n") + 2; at < text.size(); at = text.find("\r\n", at) + 2) {
      const std::string line = text.substr(at, text.find("\r\n", at) - at);
      std::vector<std::string> fields;
      for (std::size_t from = 0;; from = line.find(',', from) + 1) {
        fields.push_back(line.substr(from, line.find(',', from) - from));
        if (line.find(',', from) == std::string::npos) break;
      }
      out.push_back(fields);
    }
    return out;
  }
  // The names of a registry's districts and models, and its stations with
  // their district's name, sorted: what stays the same whatever the ids.
  std::multiset<std::string> references(const std::string& dir) {
    std::multiset<std::string> out;
    std::map<std::string, std::string> districts;
    for (const auto& d : records(dir + "/districts.bas")) {
      districts[d[0]] = d[1];
      out.insert("district " + d[1]);
    }
    for (const auto& m : records(dir + "/models.bas")) out.insert("model " + m[1]);
    for (const auto& s : records(dir + "/stations.bas"))
      out.insert("station " + s[1] + " of " + districts[s[2]]);
    return out;
  }
  Result import(const std::string& csv) {
    write("in.csv", csv);
    return run({"import", path(""), path("in.csv")});
  }
};

TEST_F(Import, AddsTheCarsAndTheReferencesTheyLack) {
  makeFixture();
  // A byte order mark, semicolons, any column order, a column it ignores, a
  // quoted field and a cell an export guarded.
  const Result r = import(
      "\xEF\xBB\xBFowner;District;number;extra;station;model\r\n"
      "Иванов;Центр;A1;x;Вокзал;Volvo\r\n"
      "Петров;Центр;A2;;Парк;Lada\r\n"
      "\r\n"
      "Сидоров;Север;A3;;Парк;Lada\n"
      "\"Smith; John\";Север;'=A4;;Парк;Volvo\r\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "imported 4 cars; added 1 districts, 2 stations, 1 models\n");
  EXPECT_EQ(dump("districts.bas"), "id,district\r\n0,Центр\r\n1,Север\r\n");
  // Парк of Центр and Парк of Север are two stations.
  EXPECT_EQ(dump("stations.bas"), "id,station,sid\r\n0,Вокзал,0\r\n1,Парк,0\r\n2,Парк,1\r\n");
  EXPECT_EQ(dump("models.bas"), "id,model\r\n0,Volvo\r\n1,Lada\r\n");
  EXPECT_EQ(dump("cars.bas"),
            "id,model,number,owner,cid,did\r\n"
            "0,Volvo,R1,Ким,0,0\r\n"
            "1,Volvo,A1,Иванов,0,0\r\n"
            "2,Lada,A2,Петров,1,0\r\n"
            "3,Lada,A3,Сидоров,2,1\r\n"
            "4,Volvo,=A4,Smith; John,2,1\r\n");
  EXPECT_EQ(run({"check", path("")}).status, 0);
}

TEST_F(Import, ABadFileIsReportedWholeAndChangesNothing) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> problems;  // each as FILE:LINE: ..., in this order
  };
  const std::string header = "number,owner,model,station,district\n";
  const std::string tooLong(51, 'x');
  const Case cases[] = {
      {"number in the registry",
       header + "A1,Ли,Volvo,Вокзал,Центр\nR1,Ли,Volvo,Вокзал,Центр\n",
       {":3: the number \"R1\" is in the registry already"}},
      {"number twice in the file",
       header + "A1,Ли,Volvo,Вокзал,Центр\nA2,Ли,Volvo,Вокзал,Центр\nA1,Ли,Volvo,Вокзал,Центр\n",
       {":4: the number \"A1\" is on line 2 too"}},
      {"empty number and owner",
       header + "A1,Ли,Volvo,Вокзал,Центр\n,Ли,Volvo,Вокзал,Центр\nA3,,Volvo,Вокзал,Центр\n",
       {":3: the number is empty", ":4: the owner is empty"}},
      {"longer than a field",
       header + "A1," + tooLong + ",Volvo,Вокзал,Центр\n",
       {":2: the owner \"" + tooLong + "\" is 51 bytes in Windows-1251; the field holds 50"}},
      {"no Windows-1251 form",
       header + "A1,Ли,Volvo,Вокзал ✓,Центр\n",
       {":2: the station \"Вокзал ✓\" has a character Windows-1251 cannot hold (U+2713)"}},
      {"not UTF-8", header + "A1,\xC8\xE2,Volvo,Вокзал,Центр\n", {":2: the owner is not valid UTF-8"}},
      {"missing columns",
       "number;owner;model\nA1;Ли;Volvo\n",
       {":1: no column \"station\"", ":1: no column \"district\""}},
      {"a short line", header + "A1,Ли,Volvo,Вокзал\n", {":2: 4 fields where the header has 5"}},
      {"an open quote",
       header + "A1,\"Ли,Volvo,Вокзал,Центр\n",
       {":2: a quoted field is not closed, or text follows its closing quote"}},
      {"an empty file", "", {":1: no header row (the columns number, owner, model, station, district)"}},
      {"a value shown cut",
       header + "A1," + std::string(70, 'y') + ",Volvo,Вокзал,Центр\n",
       {":2: the owner \"" + std::string(60, 'y') + "...\" is 70 bytes in Windows-1251; the field holds 50"}},
      {"a NUL in a cell",
       header + "A1,Own" + std::string(1, '\0') + "er,Volvo,Вокзал,Центр\n",
       {":2: the owner holds a control character (U+0000)"}},
      {"a line end in a quoted cell",
       header + "A1,Ли,\"Vol\nvo\",Вокзал,Центр\nA2,Ли,Volvo\t2,Вокзал,Центр\n",
       {":2: the model holds a control character (U+000A)",
        ":4: the model holds a control character (U+0009)"}},
      {"a cell longer than any field",
       header + "A1,Ли,Volvo,Вокзал,Центр\nA2," + std::string(152, 'z') + ",Volvo,Вокзал,Центр\nA3\n",
       {":3: a field of more than 151 bytes: no column holds that much"}},
      {"a line longer than any car's",
       header + "A1,Ли,Volvo,Вокзал,Центр" + std::string(4000, ',') + "\n",
       {":2: a line of more than 3080 bytes: longer than any car's line"}},
      {"problems on several lines",
       header + "A1,,Volvo,Вокзал,Центр\nA2,Ли,Volvo,Вокзал,Центр\nR1,Ли,,Вокзал,Центр\n",
       {":2: the owner is empty", ":4: the model is empty"}},
  };
  makeFixture();
  const std::string before = tables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = import(c.csv);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    std::string expected;
    for (const std::string& p : c.problems) expected += path("in.csv") + p + "\n";
    expected += "carbook-tool: " + std::to_string(c.problems.size()) +
                (c.problems.size() == 1 ? " problem" : " problems") + " in " + path("in.csv") +
                "; nothing imported\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(tables(), before);
  }
}

// A file no registry could take is refused as soon as that shows, with
// its line, in a bounded message and bounded memory; a file that is no
// file is refused too, with exit status 1 and no abort.
TEST_F(Import, RefusesHugeAndUnreadableFilesEarlyWithinAMemoryLimit) {
  struct Case {
    const char* name;
    std::string file;     // in the test's folder
    std::string problem;  // the first line of stderr
  };
  makeFixture();
  const std::string before = tables();
  {
    std::ofstream out(path("million.csv"));
    out << "number,owner,model,station,district\n";
    for (int i = 0; i < 1000000; ++i) out << "N" << i << ",Owner " << i << ",Model,Station,District\n";
    std::ofstream line(path("line.csv"));
    line << "number,owner,model,station,district\nA1," << std::string(200 << 20, 'x') << "\n";
  }
  const Case cases[] = {
      {"a million lines", "million.csv",
       path("million.csv") +
           ":65537: the cars table has room for 65535 more cars, and this is car 65536 of the file; nothing "
           "after it is read"},
      {"a line of 200 MB", "line.csv",
       path("line.csv") + ":2: a field of more than 151 bytes: no column holds that much"},
      {"a folder", ".", "carbook-tool: " + path(".") + ": is a folder, not a csv file; nothing imported"},
      {"no file", "missing.csv",
       "carbook-tool: " + path("missing.csv") +
           ": cannot be read: No such file or directory; nothing imported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run({"import", path(""), path(c.file)}, [] {
      if (kSanitized) return;
      const rlimit l{rlim_t{256} << 20, rlim_t{256} << 20};
      setrlimit(RLIMIT_AS, &l);
    });
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.problem);
    EXPECT_LT(r.err.size(), 500u);
    if (!kSanitized) {
      EXPECT_LT(r.maxResidentKb, 64 * 1024);
    }
    EXPECT_EQ(tables(), before);
  }
}

// Naming the folder Carbook runs in, not its datas, would make a second,
// empty registry beside the real one.
TEST_F(Import, RefusesTheFolderAboveDatas) {
  std::filesystem::create_directories(path("above/datas"));
  write("in.csv", "number,owner,model,station,district\nA1,Ли,Volvo,Вокзал,Центр\n");
  const Result r = run({"import", path("above"), path("in.csv")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(path("above/datas") + " is a folder: name that one"), std::string::npos) << r.err;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("above")), {}), 1);
  EXPECT_TRUE(std::filesystem::is_empty(path("above/datas")));
}

TEST_F(Import, RefusesToPassTheRecordLimit) {
  struct Case {
    const char* table;
    std::size_t width;    // of a record
    std::string problem;  // at the line that adds the 65,537th record
  };
  const Case cases[] = {
      {"cars.bas", 156,
       ":3: the cars table has room for 1 more cars, and this is car 2 of the file; nothing after it is "
       "read"},
      {"districts.bas", 52, ":4: the districts table would hold 65537 records; it holds at most 65,536"},
  };
  const std::string csv = "number,owner,model,station,district\nA1,Ли,V,S,X\nA2,Ли,V,S,X\nA3,Ли,V,S,Y\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::filesystem::remove_all(path(""));
    std::filesystem::create_directories(path(""));
    makeRegistry();
    // 65,535 records already: room for one more.
    std::string table = read(c.table);
    table[4] = table[5] = '\xFF';
    for (int i = 0; i < 65535; ++i) {
      std::string record(c.width, '\0');
      record[0] = static_cast<char>(i >> 8);
      record[1] = static_cast<char>(i & 0xFF);
      table += record;
    }
    write(c.table, table);
    const std::string before = tables();
    const Result r = import(csv);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(path("in.csv") + c.problem), std::string::npos) << r.err;
    EXPECT_EQ(tables(), before);
  }
}

// A write the file-size limit refuses, at each step of the import: what
// was written before it is taken back, whatever table it is in.
TEST_F(Import, AFailedWriteLeavesTheRecordsAsTheyWere) {
  struct Case {
    const char* name;
    rlim_t limit;  // bytes a file may hold
    const char* csv;
  };
  // The fixture's tables: districts 74 bytes, 52 a record; stations 81, 54;
  // models 71, 50; cars 204, 156.
  const Case cases[] = {
      // District, station and model fit below 300 bytes; the car (360) does not.
      {"at the car", 300, "number,owner,model,station,district\nA1,Ли,Lada,Парк,Север\n"},
      // The new district (126) and the first new station (135) fit, the second
      // station (189) does not: the station of the new district goes too.
      {"at the second station", 150,
       "number,owner,model,station,district\nA1,Ли,Volvo,Лес,Север\nA2,Ли,Volvo,Парк,Центр\n"},
      // One new model fits (121), the second (171) does not.
      {"at the second model", 150,
       "number,owner,model,station,district\nA1,Ли,Lada,Вокзал,Центр\n"
       "A2,Ли,Kia,Вокзал,Центр\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path(""));
    std::filesystem::create_directories(path(""));
    makeFixture();
    std::string before;
    for (const char* t : kTables) before += dump(t);
    const std::string bytesBefore = tables();
    write("in.csv", c.csv);
    const rlim_t limit = c.limit;
    const Result r = run({"import", path(""), path("in.csv")}, [limit] {
      const rlimit l{limit, limit};
      setrlimit(RLIMIT_FSIZE, &l);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nothing imported"), std::string::npos) << r.err;
    std::string after;
    for (const char* t : kTables) after += dump(t);
    EXPECT_EQ(after, before);
    // The counters too: the next car gets the id it would have got.
    EXPECT_EQ(tables(), bytesBefore);
    EXPECT_EQ(run({"check", path("")}).status, 0);
  }
}

TEST_F(Import, AnExportImportedIntoAnEmptyRegistryGivesBackTheSameRegistry) {
  // Names to quote and to guard, one station name in two districts, a
  // model renamed after its cars were stored.
  makeFixture();
  append("districts.bas", {"district=Север, дальний"});
  append("stations.bas", {"station=Вокзал", "sid=1"});
  append("stations.bas", {"station=\"Парк\"", "sid=1"});
  append("models.bas", {"model=-Lada"});
  append("cars.bas", {"model=-Lada", "number==A2", "owner=@Петров", "cid=1", "did=1"});
  append("cars.bas", {"model=Volvo", "number=''+A3", "owner=Smith, John", "cid=2", "did=1"});
  append("cars.bas", {"model=Volvo 740", "number=A4", "owner='Ли", "cid=0", "did=0"});
  append("models.bas", {"model=Volvo 740"});
  std::filesystem::create_directories(path("sample"));
  ASSERT_EQ(run({"export", path(""), "-o", path("sample/all.csv")}).status, 0);
  std::filesystem::create_directories(path("empty"));
  const Result r = run({"import", path("empty"), path("sample/all.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "imported 4 cars; added 2 districts, 3 stations, 3 models\n");

  // The same cars with the same names; ids are the new registry's own.
  auto withoutIds = [&](const std::string& dir) {
    const std::string out = run({"export", path(dir)}).out;
    std::string kept;
    for (std::size_t at = 0; at < out.size();) {
      std::size_t end = out.find("\r\n", at);
      std::string line = out.substr(at, end - at);
      for (int i = 0; i < 3; ++i) line.erase(line.rfind(','));
      kept += line + "\n";
      at = end + 2;
    }
    return kept;
  };
  EXPECT_EQ(withoutIds("empty"), withoutIds(""));
  // The same reference lists, each station in the same district.
  EXPECT_EQ(references("empty"), references(""));
  EXPECT_EQ(run({"check", path("empty")}).status, 0);
}

}  // namespace
}  // namespace tooltest
