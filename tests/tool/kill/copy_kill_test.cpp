// A copy into a folder killed at each of its file-layer calls in turn (a
// real SIGKILL of the copying process): each table of the destination is
// then empty or the source's own bytes, filled in their order (models,
// districts, stations, cars), so no car is ever left without its station,
// and check finds the destination clean.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../store/fixture.h"
#include "args.h"
#include "check.h"
#include "copy.h"
#include "registry/folder_registry.h"
#include "store/file_layer.h"

namespace {

namespace fs = std::filesystem;

// In the order a copy fills them.
const char* const kTables[] = {"models.bas", "districts.bas", "stations.bas", "cars.bas"};

std::string bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CopyKillTest : public testing::Test {
 protected:
  // The source is built through the registry's own operations and never touched again, so each
  // later run can compare its target with the same bytes.
  void SetUp() override {
    dir_ = testing::TempDir() + "carbook_copy_kill_" + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(from());
    registry::FolderRegistry source(from());
    ASSERT_TRUE(source.create());
    for (const char* name : {"North", "South"}) ASSERT_TRUE(source.addDistrict(name));
    for (const char* name : {"Volga", "Lada"}) ASSERT_TRUE(source.addModel(name));
    // Stations alternate between the two districts, and a car's numbers must agree with that: car
    // 5 gets station 5 % 4 = 1 and district 5 % 2 = 1, and station 1 was added with district 1 % 2
    // = 1.
    for (int s = 0; s < 4; ++s) ASSERT_TRUE(source.addStation({-1, "Station " + std::to_string(s), s % 2}));
    for (int c = 0; c < 6; ++c)
      ASSERT_EQ(*source.addCar({-1, "Volga", "N" + std::to_string(c), "Owner", c % 4, c % 2}),
                registry::Outcome::kDone);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string from() const { return dir_ + "/from"; }
  // Wipes the target before each run; tables left by the previous kill would otherwise pass for
  // this run's work.
  std::string freshTarget() const {
    const std::string to = dir_ + "/to";
    fs::remove_all(to);
    fs::create_directories(to);
    return to;
  }
  int copy(const std::string& to) const {
    tool::Args args;
    args.operands = {"copy", from(), to};
    return tool::runCopy(args);
  }

  std::string dir_;
};

TEST_F(CopyKillTest, AKillAtAnyCallLeavesWholeTablesInTheirOrder) {
  int calls = 0;
  {
    // A full copy with no kill counts the calls, which sets the range of k below. The count is
    // read before the block ends, as the counting layer goes with it.
    storetest::FaultFiles counting(store::systemFileLayer());
    store::ScopedFileLayer scope(counting);
    ASSERT_EQ(copy(freshTarget()), 0);
    calls = counting.calls();
  }
  ASSERT_GT(calls, 10);
  for (int k = 1; k <= calls; ++k) {
    const std::string to = freshTarget();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The killing layer is installed after the fork, so the parent reads the result through its
      // ordinary layer.
      storetest::FaultFiles killer(store::systemFileLayer());
      killer.killAt(k);
      store::ScopedFileLayer scope(killer);
      copy(to);
      // Reached only if the kill never fired; the normal exit then fails the signal check in the
      // parent. _exit also keeps the child from running TearDown, which would delete the shared
      // folder.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string where = "killed at call " + std::to_string(k) + " of " + std::to_string(calls);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;

    // Holds whether the table just before was filled. Comparing neighbours is enough: filled,
    // empty, filled fails at the third table, while filled, filled, empty, empty passes.
    bool earlierFilled = true;
    for (const char* table : kTables) {
      const bool filled = bytesOf(to + "/" + table) == bytesOf(from() + "/" + table);
      const registry::TableSchema* schema = nullptr;
      for (const registry::TableSchema* s : {&registry::districtsTable(), &registry::stationsTable(),
                                             &registry::modelsTable(), &registry::carsTable()})
        if (s->fileName == table) schema = s;
      const store::Table there(schema->pathIn(to));
      // The layout is tested before the record count is dereferenced, so a table with a damaged
      // header counts as not empty.
      const bool empty = there.missing() || (schema->laysOut(there) && *there.recordCount() == 0);
      EXPECT_TRUE(filled || empty) << where << ": " << table;
      EXPECT_TRUE(earlierFilled || !filled) << where << ": " << table << " before the tables ahead of it";
      earlierFilled = filled;
    }
    // check reports a missing table as a fault, so it is asked only once cars.bas exists.
    if (fs::exists(to + "/cars.bas")) {
      EXPECT_TRUE(tool::checkFolder(to).faultless()) << where << "\n" << tool::checkFolder(to).text();
    }
  }
}

}  // namespace
