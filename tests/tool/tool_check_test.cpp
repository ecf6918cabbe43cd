// check: one small damaged folder per fault, the exact lines reported, and
// a folder left exactly as it was.

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "text/cp1251.h"
#include "tool_fixture.h"

namespace tooltest {
namespace {

const char* const kDistrictsHeader = "41 42 02 00 00 00 00 02 02 69 64 00 32 08 64 69 73 74 72 69 63 74";
const char* const kModelsHeader = "41 42 02 00 00 00 00 02 02 69 64 00 32 05 6d 6f 64 65 6c";
const char* const kStationsHeader =
    "41 42 03 00 00 00 00 02 02 69 64 00 32 07 73 74 61 74 69 6f 6e 00 02 03 73 69 64";
const char* const kCarsHeader =
    "41 42 06 00 00 00 00 02 02 69 64 00 32 05 6d 6f 64 65 6c 00 32 06 6e 75 6d 62 65 72 00 32 05 6f 77 6e "
    "65 "
    "72 00 02 03 63 69 64 00 02 03 64 69 64";

std::string num(unsigned n) {
  return {static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)};
}

// A text field of width 50: the Windows-1251 bytes, then zeros.
std::string txt(const std::string& utf8) {
  std::string bytes = text::cp1251(utf8);
  bytes.resize(50, '\0');
  return bytes;
}

// A header with its counter set.
std::string header(const char* hexBytes, unsigned counter) {
  std::string h = hex(hexBytes);
  h.replace(4, 2, num(counter));
  return h;
}

std::string district(unsigned id, const std::string& name) {
  return num(id) + txt(name);
}
std::string model(unsigned id, const std::string& name) {
  return num(id) + txt(name);
}
std::string station(unsigned id, const std::string& name, unsigned sid) {
  return num(id) + txt(name) + num(sid);
}
std::string car(unsigned id, const std::string& number, unsigned cid, unsigned did) {
  return num(id) + txt("Волга") + txt(number) + txt("Иванов") + num(cid) + num(did);
}

// The four files of a folder; nullopt: the file is not there.
struct Folder {
  std::optional<std::string> districts, models, stations, cars;
};

// Two districts with a station each, a model, and a car at each station.
Folder cleanFolder() {
  Folder f;
  f.districts = header(kDistrictsHeader, 2) + district(0, "Центр") + district(1, "Север");
  f.models = header(kModelsHeader, 1) + model(0, "Волга");
  f.stations = header(kStationsHeader, 2) + station(0, "Первая", 0) + station(1, "Вторая", 1);
  f.cars = header(kCarsHeader, 2) + car(0, "А001", 0, 0) + car(1, "А002", 1, 1);
  return f;
}

class Check : public ToolTest {
 protected:
  void writeFolder(const Folder& f) const {
    const std::pair<const char*, const std::optional<std::string>*> files[] = {
        {"districts.bas", &f.districts},
        {"models.bas", &f.models},
        {"stations.bas", &f.stations},
        {"cars.bas", &f.cars}};
    for (const auto& [name, bytes] : files)
      if (*bytes) write(name, **bytes);
  }
  // The lines check prints, each "FILE: ..." with FILE the table's path.
  std::string lines(const std::vector<std::string>& findings) const {
    std::string out;
    for (const std::string& line : findings) out += path(line) + "\n";
    return out;
  }
};

TEST_F(Check, ACleanFolderGivesNoLineAndStatus0) {
  writeFolder(cleanFolder());
  const Result r = run({"check", path("")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// The journal that completed updates leave beside the cars holds nothing:
// check finds no fault, and the cars put back from a copy stay as the copy
// has them, for check, dump and the next update.
TEST_F(Check, CompletedUpdatesLeaveACleanFolderAndACopyPutBackStays) {
  const Folder f = cleanFolder();
  writeFolder(f);
  for (const char* owner : {"owner=Sidorov", "owner=Petrov"})
    ASSERT_EQ(run({"update", path("cars.bas"), "--where", "id=1", owner}).status, 0);
  Result r = run({"check", path("")});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  write("cars.bas", *f.cars);
  r = run({"check", path("")});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(run({"dump", path("cars.bas")}).out.find("Petrov"), std::string::npos);
  EXPECT_EQ(read("cars.bas"), *f.cars);
  ASSERT_EQ(run({"update", path("cars.bas"), "--where", "id=0", "owner=Kuznetsov"}).status, 0);
  const std::string dump = run({"dump", path("cars.bas")}).out;
  EXPECT_NE(dump.find("Kuznetsov"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("Petrov"), std::string::npos) << dump;
}

struct Damage {
  const char* name;
  std::function<void(Folder&)> apply;
  std::vector<std::string> expected;  // lines, each after the folder's path
};

std::string numberedModels(unsigned count) {
  std::string records;
  for (unsigned i = 0; i < count; ++i) records += model(i & 0xFFFF, "M" + std::to_string(i));
  return records;
}

const Damage kDamages[] = {
    {"missing table", [](Folder& f) { f.models.reset(); }, {"models.bas: missing"}},
    // A missing table holds no records, so what refers to it names nothing.
    {"missing referenced table",
     [](Folder& f) { f.stations.reset(); },
     {"stations.bas: missing", "cars.bas: record 1, id 0: cid 0 names no station",
      "cars.bas: record 2, id 1: cid 1 names no station"}},
    // A table that cannot be read says nothing about what refers to it.
    {"empty file",
     [](Folder& f) { f.districts = ""; },
     {"districts.bas: missing header: the file does not begin with \"AB\""}},
    {"no magic",
     [](Folder& f) { (*f.cars)[1] = 'C'; },
     {"cars.bas: missing header: the file does not begin with \"AB\""}},
    {"header cut short",
     [](Folder& f) { f.stations->resize(20); },
     {"stations.bas: damaged header: the file ends inside its field definitions"}},
    {"other width",
     [](Folder& f) { (*f.models)[12] = 0x28; },
     {"models.bas: header differs from the registry's layout: id:2:key model:40, expected id:2:key "
      "model:50"}},
    {"other key",
     [](Folder& f) { (*f.districts)[3] = 1; },
     {"districts.bas: header differs from the registry's layout: id:2 district:50:key, expected id:2:key "
      "district:50"}},
    {"partial record",
     [](Folder& f) { *f.cars += std::string(10, 'x'); },
     {"cars.bas: partial record at the end: 10 bytes after the last whole record"}},
    {"id held twice",
     [](Folder& f) { *f.models = header(kModelsHeader, 2) + model(0, "Волга") + model(0, "Москвич"); },
     {"models.bas: record 2, id 0: id held twice (also by record 1)"}},
    {"id at the counter",
     [](Folder& f) { f.districts->replace(4, 2, num(1)); },
     {"districts.bas: record 2, id 1: id at or above the counter 1"}},
    {"station of no district",
     [](Folder& f) {
       *f.stations = header(kStationsHeader, 3) + f.stations->substr(27) + station(2, "Третья", 7);
     },
     {"stations.bas: record 3, id 2: sid 7 names no district"}},
    {"car at no station",
     [](Folder& f) { *f.cars = header(kCarsHeader, 3) + f.cars->substr(48) + car(2, "А003", 9, 0); },
     {"cars.bas: record 3, id 2: cid 9 names no station"}},
    {"car in no district",
     [](Folder& f) { *f.cars = header(kCarsHeader, 3) + f.cars->substr(48) + car(2, "А003", 0, 5); },
     {"cars.bas: record 3, id 2: did 5 names no district",
      "cars.bas: record 3, id 2: did 5 is not the district of station 0 (district 0)"}},
    {"car outside its station's district",
     [](Folder& f) { *f.cars = header(kCarsHeader, 3) + f.cars->substr(48) + car(2, "А003", 0, 1); },
     {"cars.bas: record 3, id 2: did 1 is not the district of station 0 (district 0)"}},
    {"two cars with one number",
     [](Folder& f) { *f.cars = header(kCarsHeader, 3) + f.cars->substr(48) + car(2, "А001", 1, 1); },
     {"cars.bas: record 3, id 2: number \"А001\" is also the number of record 1"}},
    // 0x98 is the one byte the code page leaves unassigned.
    {"not Windows-1251",
     [](Folder& f) { (*f.cars)[48 + 2 + 50 + 50 + 2] = '\x98'; },
     {"cars.bas: record 1, id 0: owner is not valid Windows-1251 (byte 0x98 at offset 2)"}},
    // Ids run 0..65535 and then repeat: only the first 65536 records are looked at.
    {"more than 65536 records",
     [](Folder& f) { *f.models = header(kModelsHeader, 65535) + numberedModels(65537); },
     {"models.bas: 65537 records, more than 65536: records past 65536 are not checked"}},
};

TEST_F(Check, EachFaultIsOneLineNamingTheTableAndRecord) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    Folder f = cleanFolder();
    d.apply(f);
    for (const char* name : {"districts.bas", "models.bas", "stations.bas", "cars.bas"})
      std::filesystem::remove(path(name));
    writeFolder(f);
    const Result r = run({"check", path("")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, lines(d.expected));
  }
}

// Ids at or above the counter are what append hands out next, unless the
// counter is at its limit, or has wrapped round to 0 after handing out
// 65535: append then hands out free ids below the ids held.
TEST_F(Check, AnIdAboveACounterAtItsLimitOrWrappedIsNoFault) {
  for (unsigned counter : {65535u, 0u, 2u}) {
    SCOPED_TRACE(counter);
    Folder f = cleanFolder();
    *f.models = header(kModelsHeader, counter) + model(65535, "Волга") + model(3, "Москвич");
    writeFolder(f);
    const Result r = run({"check", path("")});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
  }
}

// An update whose table write a file-size limit stops after its journal
// entry was synced: the journal stays, as after a crash inside the update.
// Check sees the table as every reader does, with the entry worked in, and
// writes nothing; put back from a copy the table no longer fits the journal,
// which check reports.
TEST_F(Check, SeesWhatTheJournalCompletesAndReportsOneThatDoesNotFit) {
  Folder f = cleanFolder();
  std::string cars = header(kCarsHeader, 9);
  for (unsigned id = 0; id < 9; ++id) cars += car(id, "А00" + std::to_string(id), 0, 0);
  *f.cars = cars;
  writeFolder(f);
  const auto smallFiles = [] {
    const rlimit limit{1024, 1024};  // below the last record's offset
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  ASSERT_EQ(run({"update", path("cars.bas"), "--where", "id=8", "owner=Sidorov"}, smallFiles).status, 0);
  ASSERT_TRUE(exists(".cars.bas.journal"));
  ASSERT_EQ(read("cars.bas"), cars);
  const std::string journal = read(".cars.bas.journal");

  Result r = run({"check", path("")});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(run({"dump", path("cars.bas")}).out.find("Sidorov"), std::string::npos);
  EXPECT_EQ(read("cars.bas"), cars);
  EXPECT_EQ(read(".cars.bas.journal"), journal);

  write("cars.bas",
        header(kCarsHeader, 10) + cars.substr(header(kCarsHeader, 9).size()) + car(9, "А009", 0, 0));
  r = run({"check", path("")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, path("cars.bas") + ": journal refused: " + path(".cars.bas.journal") +
                       ": the table has changed since it was written (it was put back from a copy, or "
                       "rewritten); it is left as it is\n");
  EXPECT_EQ(run({"dump", path("cars.bas")}).out.find("Sidorov"), std::string::npos);
}

// With no descriptor to spare, check gives the system's reason.
TEST_F(Check, ATableThatCannotBeOpenedIsReportedWithTheSystemsReason) {
  writeFolder(cleanFolder());
  const Result r = run({"check", path("")}, [] {
    const rlimit limit{4, 4};
    setrlimit(RLIMIT_NOFILE, &limit);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("districts.bas: cannot be read: Too many open files"), std::string::npos) << r.out;
}

TEST_F(Check, ATableThatIsNoRegularFileIsReportedWithoutWaiting) {
  writeFolder(cleanFolder());
  std::filesystem::remove(path("cars.bas"));
  std::filesystem::remove(path("models.bas"));
  ASSERT_EQ(mkfifo(path("cars.bas").c_str(), 0600), 0);  // a read would wait for a writer forever
  std::filesystem::create_directory(path("models.bas"));
  const Result r = run({"check", path("")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, lines({"models.bas: not a regular file", "cars.bas: not a regular file"}));
}

TEST_F(Check, LeavesTheFolderAsItWas) {
  Folder f = cleanFolder();
  *f.cars += "xyz";
  f.models.reset();
  writeFolder(f);
  const auto snapshot = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::directory_iterator(path("")))
      files.emplace_back(e.path().filename().string(), read(e.path().filename().string()));
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto before = snapshot();
  EXPECT_EQ(run({"check", path("")}).status, 1);
  EXPECT_EQ(snapshot(), before);  // no table made, no lock file, nothing mended
}

TEST_F(Check, UsageErrorsGiveStatus2) {
  writeFolder(cleanFolder());
  const std::vector<std::vector<std::string>> cases = {
      {"check"},
      {"check", path(""), path("")},
      {"check", path(""), "--format", "csv"},
      {"check", path("no-such-folder")},
      {"check", path("cars.bas")},
  };
  for (const auto& args : cases) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

}  // namespace
}  // namespace tooltest
