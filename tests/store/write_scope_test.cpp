// Read-modify-write under one hold of the lock: inside a write scope the
// table's own reads and writes go on, and no other program writes between
// them; a lock another program keeps is waited for a bounded time only.

#include "store/write_scope.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using std::chrono::milliseconds;
using store::RowList;
using store::Table;
using store::WriteScope;

class WriteScopeTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
  std::string stations() const { return registry::stationsTable().pathIn(path("datas")); }
  std::string lockOf(const std::string& table) const { return path("datas/." + table + ".lock"); }
  // Another program's append to `table`, waiting at most 100 ms for the lock.
  std::function<store::Status()> appendTo(const std::string& table) const {
    return [table] { return Table(table).append(car("OTHER")); };
  }
};

TEST_F(WriteScopeTest, InsideAScopeTheTablesOwnOperationsWorkAndNoOtherProgramWrites) {
  makeCars({car("A1")});
  OtherProcess other(appendTo(cars()));
  {
    WriteScope scope{Table(cars())};
    ASSERT_TRUE(scope);
    RowList rows;
    EXPECT_TRUE(Table(cars()).select(rows, "number", "A1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(other.run());
    EXPECT_TRUE(Table(cars()).update(car("A1", "new owner"), "number", "A1"));
    EXPECT_TRUE(Table(cars()).append(car("A2")));
    EXPECT_TRUE(Table(cars()).remove("number", "A2"));
    EXPECT_TRUE(Table(cars()).create(registry::carsTable().fields));
    EXPECT_TRUE(Table(cars()).append(car("A3")));
    EXPECT_EQ(Table(cars()).recordCount(), 1);
    // A scope inside a scope of the same table holds it too.
    WriteScope inner{Table(cars())};
    EXPECT_TRUE(inner);
  }
  EXPECT_TRUE(other.run());
  EXPECT_EQ(readAll(cars()).size(), 2u);
}

TEST_F(WriteScopeTest, SeveralTablesAreHeldTogetherOrNotAtAll) {
  makeCars({});
  ASSERT_TRUE(Table(stations()).create(registry::stationsTable().fields));
  OtherProcess toCars(appendTo(cars())), toStations(appendTo(stations()));
  {
    WriteScope both({cars(), stations(), cars()});
    ASSERT_TRUE(both);
    EXPECT_FALSE(toCars.run());
    EXPECT_FALSE(toStations.run());
  }
  {
    ScopedLockWait wait(milliseconds(100));
    LockHolder other(lockOf("stations.bas"));
    WriteScope both({cars(), stations()});
    EXPECT_FALSE(both);
    EXPECT_EQ(both.status().reason(), "in use by another program");
    EXPECT_EQ(both.status().code(), store::Code::kInUse);
    // What it had taken before the refusal is let go again.
    EXPECT_TRUE(toCars.run());
  }
}

TEST_F(WriteScopeTest, TwoProgramsTakingTablesInOppositeOrdersBothFinish) {
  makeCars({});
  ASSERT_TRUE(Table(stations()).create(registry::stationsTable().fields));
  auto worker = [](std::vector<std::string> order) {
    return [order] {
      for (int i = 0; i < 200; ++i) {
        WriteScope scope(order);
        if (!scope || !Table(order.front()).append(car("N")).ok()) return false;
      }
      return true;
    };
  };
  const pid_t child = fork();
  if (child == 0) _exit(worker({stations(), cars()})() ? 0 : 1);
  EXPECT_TRUE(worker({cars(), stations()})());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(valueOf(Table(cars()).recordCount()) + valueOf(Table(stations()).recordCount()), 400);
}

TEST_F(WriteScopeTest, ALockKeptByAnotherProgramFailsEveryOperationAfterTheWait) {
  makeCars({car("A1")});
  const std::string before = read("datas/cars.bas");
  ScopedLockWait wait(milliseconds(100));
  const Table opened(cars());
  LockHolder other(lockOf("cars.bas"));
  const std::vector<std::pair<const char*, std::function<store::Status()>>> operations = {
      {"scope", [&] { return WriteScope{Table(cars())}.status(); }},
      {"create", [&] { return Table(cars()).create(registry::carsTable().fields); }},
      {"append", [&] { return Table(opened).append(car("B")); }},
      {"update", [&] { return Table(opened).update(car("B"), "number", "A1"); }},
      {"remove", [&] { return Table(opened).remove("number", "A1"); }},
      {"read", [&] { return opened.select("id", "0", [](const store::Row&) { return true; }); }},
      {"count", [&] { return opened.recordCount().status(); }},
      {"contains", [&] { return opened.contains("number", "A1").status(); }},
      {"open", [&] { return Table(cars()).headerStatus(); }},
  };
  for (const auto& [name, run] : operations) {
    const store::Status done = run();
    EXPECT_FALSE(done) << name;
    EXPECT_EQ(done.reason(), "in use by another program") << name;
    EXPECT_EQ(done.code(), store::Code::kInUse) << name;
  }
  EXPECT_EQ(read("datas/cars.bas"), before);
}

TEST_F(WriteScopeTest, ReadersShareTheLockWithOtherReaders) {
  makeCars({car("A1")});
  ScopedLockWait wait(milliseconds(100));
  LockHolder reader(lockOf("cars.bas"), false);
  EXPECT_EQ(readAll(cars()).size(), 1u);
  EXPECT_FALSE(Table(cars()).append(car("B")));
}

// One user action reads a table several times: a lock waited for in vain is
// tried once more within the next second, not waited for again, and waited
// for in full after that.
TEST_F(WriteScopeTest, ALockWaitedForInVainIsNotWaitedForAgainAtOnce) {
  makeCars({car("A1")});
  ScopedLockWait wait(milliseconds(400));
  const Table opened(cars());
  auto timedAppend = [&opened] {
    const auto start = std::chrono::steady_clock::now();
    const store::Status appended = Table(opened).append(car("B"));
    EXPECT_FALSE(appended);
    EXPECT_EQ(appended.reason(), "in use by another program");
    return std::chrono::steady_clock::now() - start;
  };
  {
    LockHolder other(lockOf("cars.bas"));
    EXPECT_GE(timedAppend(), milliseconds(390));
    EXPECT_LT(timedAppend(), milliseconds(200));
    std::this_thread::sleep_for(milliseconds(1100));
    EXPECT_GE(timedAppend(), milliseconds(390));
  }
  // Let go meanwhile: the one try takes it.
  EXPECT_TRUE(Table(opened).append(car("C")));
  EXPECT_EQ(readAll(cars()).size(), 2u);
}

// The default wait, for real: about five seconds, then the reason.
TEST_F(WriteScopeTest, TheDefaultWaitEndsWithTheReason) {
  makeCars({car("A1")});
  EXPECT_EQ(store::lockWait(), milliseconds(5000));
  Table opened(cars());
  LockHolder other(lockOf("cars.bas"));
  const auto start = std::chrono::steady_clock::now();
  const store::Status appended = opened.append(car("B"));
  EXPECT_FALSE(appended);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(4900));
  EXPECT_EQ(appended.reason(), "in use by another program");
}

TEST_F(WriteScopeTest, AnAppendOfManyRowsRunsUnderTheCallersScopeAndWaitsForNoOtherProgram) {
  makeCars({car("A1")});
  {
    OtherProcess other([p = cars()] { return Table(p).append(car("OTHER")); });
    store::WriteScope scope{Table(cars())};
    ASSERT_TRUE(scope);
    EXPECT_TRUE(Table(cars()).appendMany({car("B0"), car("B1"), car("B2")}));
    EXPECT_FALSE(other.run());  // the scope keeps other programs out throughout
  }
  EXPECT_EQ(readAll(cars()).size(), 4u);

  // Without a scope of its own, a lock another program keeps fails it.
  const std::string before = read("datas/cars.bas");
  const ScopedLockWait shortWait(std::chrono::milliseconds(100));
  const LockHolder holder(path("datas/.cars.bas.lock"));
  EXPECT_FALSE(Table(cars()).appendMany({car("B0"), car("B1")}));
  EXPECT_EQ(read("datas/cars.bas"), before);
}

}  // namespace
}  // namespace storetest
