// Whole or nothing: every write is ended at each of its file-layer calls in
// turn, by a failure, by a stop with or without a power
// cut, and by a real kill, and the table must read back as its state before
// or after the operation; the next operation must then work normally.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::Table;

// What a reader can see of a table: its fields and its records (the counter
// may move on with no record, so it is left out).
std::string state(const std::string& path) {
  Table t(path);
  if (!t.exists()) return "missing";
  std::string out;
  for (const auto& f : t.fields()) out += f.name + ":" + std::to_string(f.width) + " ";
  for (const Record& r : readAll(path)) {
    out += "\n";
    for (const std::string& v : r) out += v + "|";
  }
  return out;
}

struct Operation {
  const char* name;
  bool startsMissing;  // the table is not there before
  std::function<store::Status(Table&)> run;
  bool foldersSyncLast = true;  // false: the folder is synced before the table changes
  // Updates made first, through the layer in force: their journal entries
  // are part of the state before, and their table writes may not be durable.
  int updatesFirst = 0;
};

// Gives A3 a new owner each time, so each update writes a journal entry.
void updateA3(const std::string& path, int times) {
  for (int i = 0; i < times; ++i)
    EXPECT_TRUE(Table(path).update(car("A3", "u" + std::to_string(i)), "number", "A3"));
}

std::vector<Operation> operations() {
  const auto update = [](Table& t) { return t.update(car("CHG", "chg", "7", "8"), "number", "A2"); };
  const auto remove = [](Table& t) { return t.remove("owner", "x"); };
  const auto append = [](Table& t) { return t.append(car("NEW", "new", "5", "6")); };
  const auto appendMany = [](Table& t) {
    return t.appendMany({car("NEW1", "new", "5", "6"), car("NEW2"), car("NEW3", "x")});
  };
  const auto create = [](Table& t) { return t.create(registry::carsTable().fields); };
  const auto createFilled = [](Table& t) {
    std::vector<store::Row> rows = {car("F1", "x"), car("F2"), car("F3", "x")};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].add("id", 2).setValue(std::to_string(10 + i));
    return t.createFilled(registry::carsTable().fields, rows, 20);
  };
  return {
      {"create over a table", false, create},
      {"create a new table", true, create},
      {"create a new table filled", true, createFilled},
      {"append", false, append},
      {"append many", false, appendMany},
      {"update", false, update, false},
      {"remove", false, remove},
      {"remove a set", false,
       [](Table& t) {
         return t.removeAny("number", {"A4", "Z9", "A1"});
       }},
      {"update after updates", false, update, false, 3},
      {"update of a record updated before", false,
       [](Table& t) { return t.update(car("A3", "chg"), "number", "A3"); }, false, 2},
      {"remove after updates", false, remove, true, 3},
      {"append after updates", false, append, true, 3},
      {"append many after updates", false, appendMany, true, 3},
      {"create after updates", false, create, true, 3},
  };
}

std::vector<store::Row> someCars() {
  return {car("A1", "x"), car("A2", "y"), car("A3", "x"), car("A4", "y"), car("A5", "x")};
}

class CrashTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }

  // The table's bytes before the updates made first, its bytes and its
  // journal's before the operation, and its state before and after.
  struct Case {
    std::string original, bytes, journal, before, after;
  };
  Case prepare(const Operation& op) {
    Case c;
    reset(c);
    if (!op.startsMissing) {
      makeCars(someCars());
      c.original = read("datas/cars.bas");
      updateA3(cars(), op.updatesFirst);
      c.bytes = read("datas/cars.bas");
      if (exists(kJournal)) c.journal = read(kJournal);
    }
    c.before = state(cars());
    Table t(cars());
    EXPECT_TRUE(op.run(t)) << op.name;
    c.after = state(cars());
    EXPECT_NE(c.before, c.after) << op.name;
    reset(c);
    return c;
  }
  // The table and its journal as they were before the operation.
  void reset(const Case& c) {
    std::error_code ec;
    std::filesystem::remove(cars(), ec);
    std::filesystem::remove(path(kJournal), ec);
    if (!c.bytes.empty()) write("datas/cars.bas", c.bytes);
    if (!c.journal.empty()) write(kJournal, c.journal);
  }
  // A memory folder with the table as the updates made first found it; they
  // run there, so only what they synced survives a power cut.
  void startIn(MemoryFiles& memory, const Operation& op, const Case& c) {
    memory.addFolder(path("datas"));
    if (c.original.empty()) return;
    memory.put(cars(), c.original);
    store::ScopedFileLayer scope(memory);
    updateA3(cars(), op.updatesFirst);
  }
  static constexpr const char* kJournal = "datas/.cars.bas.journal";

  // The next operation works normally and leaves no temporary file.
  void nextOperationWorks(const std::string& where) {
    if (state(cars()) == "missing") {
      ASSERT_TRUE(Table(cars()).create(registry::carsTable().fields)) << where;
    }
    ASSERT_TRUE(Table(cars()).append(car("NEXT"))) << where;
    store::RowList rows;
    EXPECT_TRUE(Table(cars()).select(rows, "number", "NEXT"));
    EXPECT_EQ(rows.size(), 1u) << where;
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << where;
  }
};

TEST_F(CrashTest, EveryFailedCallLeavesTheTableAsItWasAndIsReported) {
  for (const Operation& op : operations()) {
    const Case c = prepare(op);
    for (int k = 1;; ++k) {
      reset(c);
      FaultFiles faults(store::systemFileLayer());
      faults.failCall(k);
      bool result;
      Table t(cars());
      {
        store::ScopedFileLayer scope(faults);
        result = op.run(t).ok();
      }
      const std::string where = std::string(op.name) + ", call " + std::to_string(k) + " " + faults.failed();
      if (faults.calls() < k) {
        EXPECT_TRUE(result) << where;
        EXPECT_EQ(state(cars()), c.after) << where;
        EXPECT_GT(k, 5) << where;
        break;
      }
      const std::string now = state(cars());
      if (result) {
        // Only a call that does not decide the outcome may fail unnoticed:
        // closing the lock or a read-only file, looking for or clearing
        // temporary files that a crash left, taking the journal there for
        // the entry (a new one replaces it) or clearing it (it is removed).
        const bool onJournal = faults.failedPath() == path(kJournal);
        EXPECT_TRUE(faults.failed() == "close" || faults.failed() == "remove" ||
                    faults.failed() == "listFolder" || onJournal)
            << where << " " << faults.failedPath();
        EXPECT_EQ(now, c.after) << where;
      } else if (faults.failed() == "syncDirectory" && op.foldersSyncLast) {
        EXPECT_EQ(now, c.after) << where;  // renamed already; its durability is what failed
      } else {
        EXPECT_EQ(now, c.before) << where;
      }
      EXPECT_EQ(leftovers(), std::vector<std::string>{}) << where;
      nextOperationWorks(where);
    }
  }
}

TEST_F(CrashTest, StoppingAtAnyCallWithOrWithoutAPowerCutLeavesBeforeOrAfter) {
  for (const Operation& op : operations()) {
    const Case c = prepare(op);
    for (int k = 1;; ++k) {
      MemoryFiles memory;
      startIn(memory, op, c);
      FaultFiles faults(memory);
      faults.stopAt(k);
      {
        store::ScopedFileLayer scope(memory);
        Table t(cars());
        store::ScopedFileLayer stopping(faults);
        static_cast<void>(op.run(t));  // stopped partway: it fails
      }
      store::ScopedFileLayer scope(memory);
      const std::string where = std::string(op.name) + ", stopped at call " + std::to_string(k);
      if (faults.calls() < k) break;
      const std::string stopped = state(cars());
      EXPECT_TRUE(stopped == c.before || stopped == c.after) << where << "\n" << stopped;
      memory.crash();
      const std::string cut = state(cars());
      EXPECT_TRUE(cut == c.before || cut == c.after) << where << ", power cut\n" << cut;
      if (cut == "missing") {
        EXPECT_TRUE(Table(cars()).create(registry::carsTable().fields)) << where;
      }
      EXPECT_TRUE(Table(cars()).append(car("NEXT"))) << where;
      // A crash may skip an id, never hand one out twice.
      std::set<std::string> ids;
      const std::vector<Record> all = readAll(cars());
      for (const Record& r : all) ids.insert(r.at(0));
      EXPECT_EQ(ids.size(), all.size()) << where;
      for (const std::string& name : memory.names())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << where << ": " << name;
    }
  }
}

TEST_F(CrashTest, WhatAWriteReportsDoneSurvivesAPowerCut) {
  for (const Operation& op : operations()) {
    const Case c = prepare(op);
    MemoryFiles memory;
    startIn(memory, op, c);
    store::ScopedFileLayer scope(memory);
    Table t(cars());
    ASSERT_TRUE(op.run(t)) << op.name;
    memory.crash();
    EXPECT_EQ(state(cars()), c.after) << op.name;
  }
}

// A cars table near the format's full scale, made from bytes, not 65,280
// appends: ids 0 to 65279 and the counter at 65280, room for the appends below.
std::string fullCarsTable() {
  std::string bytes = hex(
      "41 42 06 00 ff ff 00 02 02 69 64 00 32 05 6d 6f 64 65 6c 00 32 06 6e 75 6d 62 65 72 00 32 05 6f 77 6e "
      "65 72 00 02 03 63 69 64 00 02 03 64 69 64");
  bytes[5] = 0;  // counter 0xff00
  for (unsigned id = 0; id < 0xff00; ++id) {
    std::string rec(156, '\0');
    rec[0] = char(id >> 8);
    rec[1] = char(id & 255);
    rec.replace(2, 5, "Volga");
    const std::string number = "N" + std::to_string(id);
    rec.replace(52, number.size(), number);
    rec[102] = id % 3 == 0 ? 'x' : 'y';
    rec[153] = char(id % 7);
    bytes += rec;
  }
  return bytes;
}

// Killed at calls spread over each write, and at each of its last ones. An
// update is killed both with the journal an earlier update left (as every
// update but a table's first finds it) and with none. Whatever the kill, the
// table's bytes are before or after, never a record half-written; every
// reader sees before or after; the next write works, and a copy of the
// table put back afterwards is what every reader sees.
TEST_F(CrashTest, AProcessKilledInsideAWriteOnAFullTableLeavesBeforeOrAfter) {
  const std::string before = fullCarsTable();
  std::vector<store::Row> manyCars;
  for (int i = 0; i < 200; ++i) manyCars.push_back(car("NEW" + std::to_string(i)));
  const auto update = [](Table& t) { return t.update(car("CHG"), "number", "N32000"); };
  const struct {
    const char* name;
    std::function<store::Status(Table&)> run;
    bool appends;       // the counter may move on with no record
    bool updates;       // readers may see the change through the journal
    bool freshJournal;  // no journal beside the table before the write
  } ops[] = {
      {"remove a third", [](Table& t) { return t.remove("owner", "x"); }, false, false, false},
      {"update the middle", update, false, true, false},
      {"update the middle, the table's first", update, false, true, true},
      {"append", [](Table& t) { return t.append(car("NEW")); }, true, false, false},
      {"append many", [&manyCars](Table& t) { return t.appendMany(manyCars); }, true, false, false},
  };
  write("datas/cars.bas", before);
  const std::vector<Record> beforeRecords = readAll(cars());
  ASSERT_TRUE(Table(cars()).update(car("N32000", "earlier"), "number", "N32000"));  // leaves the journal
  for (const auto& op : ops) {
    const auto reset = [&] {
      write("datas/cars.bas", before);
      if (op.freshJournal) std::filesystem::remove(path(kJournal));
    };
    reset();
    FaultFiles counting(store::systemFileLayer());
    {
      store::ScopedFileLayer scope(counting);
      Table t(cars());
      ASSERT_TRUE(op.run(t)) << op.name;
    }
    const std::string after = read("datas/cars.bas");
    const std::vector<Record> afterRecords = op.updates ? readAll(cars()) : std::vector<Record>{};
    const int calls = counting.calls();
    std::vector<int> points;
    for (int k = 1; k <= calls; k += std::max(1, calls / 12)) points.push_back(k);
    for (int k = std::max(1, calls - 4); k <= calls; ++k) points.push_back(k);
    for (int k : points) {
      reset();
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        FaultFiles killer(store::systemFileLayer());
        killer.killAt(k);
        store::ScopedFileLayer scope(killer);
        Table t(cars());
        static_cast<void>(op.run(t));  // killed partway
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      const std::string where = std::string(op.name) + ", killed at call " + std::to_string(k);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
      const std::string now = read("datas/cars.bas");
      if (op.appends) {
        // The counter may have moved on; the records are before or after.
        const std::string records = now.substr(48, now.size() - 48 - (now.size() - 48) % 156);
        EXPECT_TRUE(records == before.substr(48) || records == after.substr(48)) << where;
        EXPECT_EQ(now.substr(0, 4), before.substr(0, 4)) << where;
      } else {
        EXPECT_TRUE(now == before || now == after) << where;
      }
      if (op.updates) {
        const std::vector<Record> seen = readAll(cars());
        EXPECT_TRUE(seen == beforeRecords || seen == afterRecords) << where;
      }
      ASSERT_TRUE(Table(cars()).append(car("NEXT"))) << where;
      EXPECT_EQ(leftovers(), std::vector<std::string>{}) << where;
      if (op.updates) {
        write("datas/cars.bas", before);
        EXPECT_EQ(Table(cars()).contains("number", "CHG"), false) << where << ": the copy put back";
        ASSERT_TRUE(Table(cars()).append(car("NEXT")));
        EXPECT_EQ(read("datas/cars.bas").substr(6, before.size() - 6), before.substr(6)) << where;
      }
    }
  }
}

// Runs `op` in a child whose files may grow to `limit` bytes; its result.
bool withFileSizeLimit(std::size_t limit, const std::function<store::Status()>& op) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // EFBIG from the call instead of the signal
    rlimit r{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(op() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(CrashTest, AFullDiskFailsTheWriteAndChangesNoRecord) {
  makeCars(someCars());
  const std::string before = read("datas/cars.bas");
  const std::string beforeState = state(cars());
  EXPECT_FALSE(withFileSizeLimit(before.size() + 100, [&] { return Table(cars()).append(car("BIG")); }));
  EXPECT_EQ(state(cars()), beforeState);
  EXPECT_EQ(read("datas/cars.bas").size(), before.size());
  // An update needs room only for its journal entry.
  EXPECT_FALSE(withFileSizeLimit(100, [&] { return Table(cars()).update(car("CHG"), "number", "A1"); }));
  EXPECT_FALSE(withFileSizeLimit(100, [&] { return Table(cars()).remove("owner", "x"); }));
  EXPECT_EQ(read("datas/cars.bas").substr(6), before.substr(6));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_TRUE(withFileSizeLimit(before.size() + 156, [&] { return Table(cars()).append(car("FITS")); }));
}

TEST_F(CrashTest, WritesIntoAMissingFolderOrOntoAFolderFail) {
  Table missing(path("gone/cars.bas"));
  EXPECT_FALSE(missing.create(registry::carsTable().fields));
  EXPECT_FALSE(missing.append(car("A")));
  EXPECT_FALSE(missing.update(car("A"), "id", "0"));
  EXPECT_FALSE(missing.remove("id", "0"));
  EXPECT_FALSE(exists("gone"));
  std::filesystem::create_directory(path("datas/cars.bas"));
  Table folder(cars());
  EXPECT_FALSE(folder.create(registry::carsTable().fields));
  EXPECT_FALSE(folder.append(car("A")));
  EXPECT_FALSE(folder.remove("id", "0"));
  EXPECT_TRUE(std::filesystem::is_directory(cars()));
}

}  // namespace
}  // namespace storetest
