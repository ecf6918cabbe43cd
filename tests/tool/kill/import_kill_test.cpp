// An import killed at each of its file-layer calls in turn (a real SIGKILL
// of the importing process): the registry then holds four clean tables or
// fewer, and what the import wrote is a beginning of its work in its order:
// models, districts, stations, then cars from the file's first line on, each
// record whole; never a car without its station, district or model. The next
// import of the file into that folder then finishes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../store/fixture.h"
#include "args.h"
#include "check.h"
#include "import.h"
#include "registry/folder.h"
#include "store/file_layer.h"

namespace {

using storetest::FaultFiles;

constexpr int kCars = 300, kModels = 7, kDistricts = 3, kStations = 15;

std::string modelOf(int i) {
  return "Model " + std::to_string(i % kModels);
}
std::string districtOf(int i) {
  return "District " + std::to_string(i % kDistricts);
}
std::string stationOf(int i) {
  return "Station " + std::to_string(i % kStations);
}

class ImportKillTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "carbook_import_kill_" + std::to_string(getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    csv_ = dir_ + "/cars.csv";
    std::ofstream out(csv_);
    out << "number,owner,model,station,district\n";
    for (int i = 1; i <= kCars; ++i)
      out << "N" << i << ",Owner," << modelOf(i) << "," << stationOf(i) << "," << districtOf(i) << "\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string freshRegistry() const {
    const std::string datas = dir_ + "/datas";
    std::filesystem::remove_all(datas);
    std::filesystem::create_directories(datas);
    return datas;
  }
  int import(const std::string& datas) const {
    tool::Args args;
    args.operands = {"import", datas, csv_};
    return tool::runImport(args);
  }
  static int check(const std::string& datas) {
    tool::Args args;
    args.operands = {"check", datas};
    return tool::runCheck(args);
  }

  std::string dir_, csv_;
};

// What a complete import adds, each table's names in the order it writes them.
struct Expected {
  std::vector<std::string> models, districts, stations;
};

Expected expected() {
  Expected e;
  for (int i = 1; i <= kCars; ++i) {
    auto addOnce = [](std::vector<std::string>& list, const std::string& name) {
      for (const std::string& n : list)
        if (n == name) return;
      list.push_back(name);
    };
    addOnce(e.models, modelOf(i));
    addOnce(e.districts, districtOf(i));
    addOnce(e.stations, stationOf(i));
  }
  return e;
}

template <class Record>
std::vector<std::string> namesOf(const std::vector<Record>& records) {
  std::vector<std::string> names;
  for (const Record& r : records) names.push_back(r.name);
  return names;
}

bool beginsWith(const std::vector<std::string>& all, const std::vector<std::string>& part) {
  return part.size() <= all.size() && std::equal(part.begin(), part.end(), all.begin());
}

TEST_F(ImportKillTest, AKillAtAnyCallLeavesABeginningOfTheImportInItsOrder) {
  int calls = 0;
  {
    FaultFiles counting(store::systemFileLayer());
    store::ScopedFileLayer scope(counting);
    ASSERT_EQ(import(freshRegistry()), 0);
    calls = counting.calls();
  }
  ASSERT_GT(calls, 10);
  const Expected e = expected();
  for (int k = 1; k <= calls; ++k) {
    const std::string datas = freshRegistry();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultFiles killer(store::systemFileLayer());
      killer.killAt(k);
      store::ScopedFileLayer scope(killer);
      import(datas);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string where = "killed at call " + std::to_string(k) + " of " + std::to_string(calls);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;

    registry::Folder now;
    registry::FolderFault fault;
    ASSERT_TRUE(registry::readFolder(datas, now, fault)) << where << ": " << fault.path;
    const std::vector<std::string> models = namesOf(now.models), districts = namesOf(now.districts),
                                   stations = namesOf(now.stations);
    EXPECT_TRUE(beginsWith(e.models, models)) << where;
    EXPECT_TRUE(beginsWith(e.districts, districts)) << where;
    EXPECT_TRUE(beginsWith(e.stations, stations)) << where;
    if (!districts.empty()) {
      EXPECT_EQ(models, e.models) << where;
    }
    if (!stations.empty()) {
      EXPECT_EQ(districts, e.districts) << where;
    }
    if (!now.cars.empty()) {
      EXPECT_EQ(stations, e.stations) << where;
    }
    ASSERT_LE(now.cars.size(), static_cast<std::size_t>(kCars)) << where;
    for (std::size_t i = 0; i < now.cars.size(); ++i) {
      const registry::Car& car = now.cars[i];
      const int line = static_cast<int>(i) + 1;
      EXPECT_EQ(car.number, "N" + std::to_string(line)) << where;
      bool stationThere = false;
      for (const registry::Station& s : now.stations)
        stationThere = stationThere ||
                       (s.id == car.stationId && s.districtId == car.districtId && s.name == stationOf(line));
      EXPECT_TRUE(stationThere) << where << ", car " << car.number;
    }
    const bool allFour = std::filesystem::exists(datas + "/cars.bas");
    if (allFour) {
      EXPECT_EQ(check(datas), 0) << where;
    }
    // What a kill left in the way of a complete import: the next one takes
    // the rest, or finds the cars there already and refuses.
    if (now.cars.empty()) {
      EXPECT_EQ(import(datas), 0) << where;
    }
  }
}

// The system's files, but the k-th write that spans a page boundary stops
// there, as a SIGKILL inside a long write stops it, and the process dies.
class CutWrites final : public storetest::ForwardingFiles {
 public:
  explicit CutWrites(int cutAt) : ForwardingFiles(store::systemFileLayer()), cutAt_(cutAt) {}
  int spanning() const { return spanning_; }

  store::Status writeAt(store::FileId file, std::int64_t offset, const void* buffer,
                        std::size_t size) override {
    constexpr std::int64_t kPage = 4096;
    const std::int64_t boundary = (offset / kPage + 1) * kPage;
    if (offset + static_cast<std::int64_t>(size) > boundary && ++spanning_ == cutAt_) {
      static_cast<void>(inner_.writeAt(file, offset, buffer, static_cast<std::size_t>(boundary - offset)));
      kill(getpid(), SIGKILL);
    }
    return inner_.writeAt(file, offset, buffer, size);
  }

 private:
  int cutAt_;
  int spanning_ = 0;
};

// A kill that cuts a write of many records short leaves whole records only:
// check finds nothing, and the next import finishes the work.
TEST_F(ImportKillTest, AKillInsideALongWriteLeavesOnlyWholeRecords) {
  int spanning = 0;
  {
    CutWrites counting(0);
    store::ScopedFileLayer scope(counting);
    ASSERT_EQ(import(freshRegistry()), 0);
    spanning = counting.spanning();
  }
  ASSERT_GT(spanning, 0);
  for (int k = 1; k <= spanning; ++k) {
    const std::string datas = freshRegistry();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CutWrites cutting(k);
      store::ScopedFileLayer scope(cutting);
      import(datas);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string where = "cut at long write " + std::to_string(k) + " of " + std::to_string(spanning);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
    EXPECT_EQ(check(datas), 0) << where;
    registry::Folder now;
    registry::FolderFault fault;
    ASSERT_TRUE(registry::readFolder(datas, now, fault)) << where << ": " << fault.path;
    if (now.cars.empty()) {
      EXPECT_EQ(import(datas), 0) << where;
      EXPECT_EQ(check(datas), 0) << where;
    }
  }
}

}  // namespace
