// Two processes on one table at once: their writes do not interleave, no id
// is handed out twice, and a reader never sees half a write.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::RowList;
using store::Table;

// Runs each job in a process of its own, all at once; true when all exit 0.
bool inProcesses(const std::vector<std::function<bool()>>& jobs) {
  std::vector<pid_t> children;
  for (const auto& job : jobs) {
    // The child gets its own copy of the test's memory, so the jobs share only the files on disk.
    // It leaves through _exit, which skips destructors and exit handlers, and so never runs the
    // rest of the test a second time.
    const pid_t child = fork();
    if (child == 0) _exit(job() ? 0 : 1);
    children.push_back(child);
  }
  bool ok = true;
  for (pid_t child : children) {
    int status = 0;
    // waitpid stands first and ok last, so a child is still waited for after an earlier one has
    // failed. A child killed by a signal fails WIFEXITED and counts as a failed job.
    ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  return ok;
}

class ConcurrencyTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
};

constexpr int kEach = 300;

TEST_F(ConcurrencyTest, TwoProcessesAppendingKeepEveryRecordWithDistinctIds) {
  makeCars({});
  // The tag keeps the numbers of the two processes apart (A0 to A299, B0 to B299), so a repeated
  // or absent number below means a record was overwritten or lost.
  auto appender = [this](const std::string& tag) {
    return [this, tag] {
      for (int i = 0; i < kEach; ++i)
        if (!Table(cars()).append(car(tag + std::to_string(i), tag))) return false;
      return true;
    };
  };
  ASSERT_TRUE(inProcesses({appender("A"), appender("B")}));
  RowList rows;
  EXPECT_TRUE(Table(cars()).selectContaining(rows, "id", ""));
  ASSERT_EQ(rows.size(), 2u * kEach);
  std::set<std::string> ids, numbers;
  for (const auto& r : rows) {
    ids.insert(r.get("id"));
    numbers.insert(r.get("number"));
  }
  // Sets drop duplicates: one id given to two cars would make this 599 instead of 600.
  EXPECT_EQ(ids.size(), 2u * kEach);
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(Table(cars()).idCounter(), 2 * kEach);
}

TEST_F(ConcurrencyTest, AppendsSurviveRemovesAndUpdatesOfAnotherProcess) {
  makeCars({car("KEEP", "k")});
  auto appender = [this] {
    for (int i = 0; i < kEach; ++i)
      if (!Table(cars()).append(car("A" + std::to_string(i), "a"))) return false;
    return true;
  };
  // Adds its own records and takes each away again, rewriting the file each time.
  auto churner = [this] {
    // The update's new owner is what the remove then selects by. Each round clears its own car, so
    // the remove finds just one; a lost update would leave a car with owner "b" behind, which the
    // check on the rows below rejects.
    for (int i = 0; i < kEach / 2; ++i) {
      const std::string n = "B" + std::to_string(i);
      if (!Table(cars()).append(car(n, "b"))) return false;
      if (!Table(cars()).update(car(n, "b2"), "number", n)) return false;
      if (!Table(cars()).remove("owner", "b2")) return false;
    }
    return true;
  };
  ASSERT_TRUE(inProcesses({appender, churner}));
  RowList rows;
  EXPECT_TRUE(Table(cars()).selectContaining(rows, "id", ""));
  std::set<std::string> ids;
  int appended = 0;
  for (const auto& r : rows) {
    ids.insert(r.get("id"));
    appended += r.get("owner") == "a";
    EXPECT_TRUE(r.get("owner") == "a" || r.get("number") == "KEEP") << r.get("number");
  }
  EXPECT_EQ(appended, kEach);
  EXPECT_EQ(ids.size(), rows.size());
  // The 300 appended cars and KEEP, with nothing left of the churner's 150.
  EXPECT_EQ(rows.size(), kEach + 1u);
}

TEST_F(ConcurrencyTest, AReaderSeesOnlyWholeWrites) {
  std::vector<store::Row> start;
  for (int i = 0; i < 50; ++i) start.push_back(car("S" + std::to_string(i), "same", "1", "1"));
  makeCars(start);
  // Every write keeps one invariant: all cars have one owner and cid == did.
  auto writer = [this] {
    for (int i = 0; i < 100; ++i) {
      // Car S0 gets 0 in round 0 and 5 in round 50, so its second update also changes the stored
      // values. Both fields get the same v in one update, so a half-written record would show them
      // unequal.
      const std::string v = std::to_string(i % 9);
      if (!Table(cars()).append(car("W" + std::to_string(i), "same", "1", "1"))) return false;
      if (!Table(cars()).update(car("S" + std::to_string(i % 50), "same", v, v), "number",
                                "S" + std::to_string(i % 50)))
        return false;
      if (i % 10 == 9 && !Table(cars()).remove("number", "W" + std::to_string(i - 5))) return false;
    }
    return true;
  };
  auto reader = [this] {
    for (int i = 0; i < 200; ++i) {
      RowList rows;
      EXPECT_TRUE(Table(cars()).selectContaining(rows, "id", ""));
      // Removes take only W cars (W4 in round 9, W14 in round 19), so the 50 S cars are there in
      // every whole state of the table.
      if (rows.size() < 50) return false;
      for (const auto& r : rows)
        if (r.get("owner") != "same" || r.get("cid") != r.get("did")) return false;
    }
    return true;
  };
  EXPECT_TRUE(inProcesses({writer, reader}));
}

}  // namespace
}  // namespace storetest
