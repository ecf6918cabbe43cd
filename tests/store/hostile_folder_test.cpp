// A table folder that other people can write to: nothing planted beside a
// table can redirect a write, hang an operation or take the table's owner,
// and a damaged counter never hands out an id that a record holds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

namespace fs = std::filesystem;
using store::RowList;
using store::Table;

// Plants a symbolic link to `victim` at the path of every other temporary
// file the store creates, just before it creates it: an attacker who guesses
// the name and wins the race half the time.
class PlantingFiles final : public storetest::ForwardingFiles {
 public:
  PlantingFiles(store::FileLayer& inner, std::string victim)
      : ForwardingFiles(inner), victim_(std::move(victim)) {}
  int planted = 0;

  store::Result<store::FileId> open(const std::string& path, store::OpenMode mode) override {
    const bool temporary = path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0;
    if (mode == store::OpenMode::kCreateNew && temporary && (turn_ = !turn_) &&
        ::symlink(victim_.c_str(), path.c_str()) == 0)
      ++planted;
    return inner_.open(path, mode);
  }

 private:
  std::string victim_;
  bool turn_ = false;
};

class HostileFolderTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
  struct stat statOf(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(::lstat(path(name).c_str(), &st), 0) << name;
    return st;
  }
};

TEST_F(HostileFolderTest, ALinkPlantedWhereTheStoreCreatesAFileIsNeitherFollowedNorKept) {
  makeCars({car("A1"), car("A2")});
  write("victim", "the victim's bytes");
  PlantingFiles planting(store::systemFileLayer(), path("victim"));
  {
    store::ScopedFileLayer scope(planting);
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(Table(cars()).update(car("A1", "owner " + std::to_string(i)), "number", "A1"));
      ASSERT_TRUE(Table(cars()).remove("number", "none"));
      ASSERT_TRUE(Table(cars()).append(car("B" + std::to_string(i))));
      ASSERT_TRUE(Table(cars()).remove("number", "B" + std::to_string(i)));
    }
    ASSERT_TRUE(Table(cars()).create(registry::carsTable().fields));
  }
  EXPECT_GT(planting.planted, 0);
  EXPECT_EQ(read("victim"), "the victim's bytes");
  EXPECT_TRUE(S_ISREG(statOf("datas/cars.bas").st_mode));
  EXPECT_EQ(Table(cars()).recordCount(), 0);
}

TEST_F(HostileFolderTest, LinksPlantedAsTheJournalOrTheLockAreRefusedAndFollowedNowhere) {
  makeCars({car("A1")});
  write("victim", "the victim's bytes");
  fs::create_directory(path("elsewhere"));
  const std::string before = read("datas/cars.bas");
  const struct {
    const char* name;
    std::string target;
  } links[] = {
      {".cars.bas.journal", path("victim")},
      {".cars.bas.lock", path("victim")},
      {".cars.bas.lock", path("elsewhere/made.lock")},  // a lock created there would be followed
  };
  for (const auto& link : links) {
    fs::remove(path("datas/.cars.bas.lock"));
    fs::remove(path("datas/.cars.bas.journal"));
    const Table opened(cars());
    fs::create_symlink(link.target, path(std::string("datas/") + link.name));
    const store::Status updated = Table(cars()).update(car("A1", "changed"), "number", "A1");
    EXPECT_FALSE(updated) << link.name;
    EXPECT_EQ(updated.reason(), "not a regular file") << link.name;
    EXPECT_FALSE(Table(cars()).append(car("B"))) << link.name;
    EXPECT_FALSE(opened.select("id", "0", [](const store::Row&) { return true; })) << link.name;
    EXPECT_EQ(read("victim"), "the victim's bytes") << link.name;
    EXPECT_FALSE(exists("elsewhere/made.lock")) << link.name;
    EXPECT_EQ(read("datas/cars.bas"), before) << link.name;
  }
}

// A FIFO or a folder in the place of a table or its lock file: every
// operation fails at once with the reason, nothing waits for a peer.
TEST_F(HostileFolderTest, NonRegularFilesAreRefusedWithoutBlocking) {
  alarm(20);  // a blocked open would end the test here
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"table is a FIFO", [&] { ASSERT_EQ(::mkfifo(cars().c_str(), 0666), 0); }},
      {"lock is a FIFO",
       [&] {
         makeCars({car("A1")});
         fs::remove(path("datas/.cars.bas.lock"));
         ASSERT_EQ(::mkfifo(path("datas/.cars.bas.lock").c_str(), 0666), 0);
       }},
      {"lock is a folder",
       [&] {
         makeCars({car("A1")});
         fs::remove(path("datas/.cars.bas.lock"));
         fs::create_directory(path("datas/.cars.bas.lock"));
       }},
  };
  for (const auto& c : cases) {
    fs::remove_all(path("datas"));
    fs::create_directory(path("datas"));
    c.plant();
    Table t(cars());
    EXPECT_TRUE(t.fields().empty()) << c.what;
    EXPECT_FALSE(t.exists()) << c.what;
    EXPECT_EQ(t.recordCount().status().reason(), "not a regular file") << c.what;
    const store::Status made = t.create(registry::carsTable().fields);
    EXPECT_FALSE(made) << c.what;
    EXPECT_EQ(made.reason(), "not a regular file") << c.what;
    Table opened(cars());
    EXPECT_FALSE(Table(cars()).append(car("B"))) << c.what;
    EXPECT_FALSE(Table(cars()).remove("id", "0")) << c.what;
  }
  alarm(0);
}

TEST_F(HostileFolderTest, ARewriteKeepsTheTablesOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  makeCars({car("A1"), car("A2")});
  ASSERT_EQ(::chown(cars().c_str(), 12345, 23456), 0);
  ASSERT_EQ(::chmod(cars().c_str(), 0664), 0);
  ASSERT_TRUE(Table(cars()).remove("number", "A2"));
  ASSERT_TRUE(Table(cars()).create(registry::carsTable().fields));
  const struct stat st = statOf("datas/cars.bas");
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(HostileFolderTest, ARewriteIsOwnerOnlyUntilCompleteAndANewTableGetsTheUsualMode) {
  const mode_t old = ::umask(027);
  ASSERT_TRUE(Table(cars()).create(registry::carsTable().fields));
  EXPECT_EQ(statOf("datas/cars.bas").st_mode & 07777, 0640u);
  ::umask(old);
  ASSERT_EQ(::chmod(cars().c_str(), 0666), 0);
  ASSERT_TRUE(Table(cars()).append(car("A1")));
  FaultFiles watch(store::systemFileLayer());
  std::vector<mode_t> whileWritten;
  watch.onCall([&](const std::string& call, int) {
    if (call != "writeAt") return;
    for (const std::string& name : leftovers())
      whileWritten.push_back(statOf("datas/" + name).st_mode & 07777);
  });
  {
    store::ScopedFileLayer scope(watch);
    ASSERT_TRUE(Table(cars()).remove("number", "A1"));
  }
  EXPECT_EQ(whileWritten, std::vector<mode_t>(whileWritten.size(), 0600));
  EXPECT_FALSE(whileWritten.empty());
  EXPECT_EQ(statOf("datas/cars.bas").st_mode & 07777, 0666u);
}

// A table of records (id, one text byte) with the given ids and counter.
std::string smallTable(const std::vector<unsigned>& ids, unsigned counter) {
  std::string bytes = hex("41 42 02 00") + std::string(1, char(counter >> 8)) + char(counter & 255) +
                      hex("00 02 02 69 64 00 01 01 76");
  for (unsigned id : ids) bytes += std::string(1, char(id >> 8)) + char(id & 255) + "v";
  return bytes;
}

TEST_F(HostileFolderTest, ADamagedCounterHandsOutNoIdThatARecordHolds) {
  const struct {
    std::vector<unsigned> ids;
    unsigned counter;
    std::vector<std::string> appended;  // the ids of three appends
    unsigned counterAfter;
  } cases[] = {
      {{0, 1, 2, 3}, 0, {"4", "5", "6"}, 7},               // counter below every id
      {{0, 2, 3}, 1, {"1", "4", "5"}, 6},                  // free at the counter, then taken ones skipped
      {{5, 6, 7}, 6, {"8", "9", "10"}, 11},                // taken at the counter: the next free above
      {{65534, 65535, 0}, 65534, {"1", "2", "3"}, 65535},  // nothing free above: the lowest free
      {{0, 1, 2}, 3, {"3", "4", "5"}, 6},                  // a sound counter: as always
  };
  for (const auto& c : cases) {
    write("datas/t.bas", smallTable(c.ids, c.counter));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Table(path("datas/t.bas")).append(row({{"v", "n"}})));
    RowList rows;
    EXPECT_TRUE(Table(path("datas/t.bas")).select(rows, "v", "n"));
    std::vector<std::string> got;
    for (const auto& r : rows) got.push_back(r.get("id"));
    EXPECT_EQ(got, c.appended) << "counter " << c.counter;
    EXPECT_EQ(Table(path("datas/t.bas")).idCounter(), static_cast<int>(c.counterAfter))
        << "counter " << c.counter;
  }
}

TEST_F(HostileFolderTest, ASoundCounterLeavesTheBytesAsBefore) {
  write("datas/t.bas", smallTable({0, 1, 2}, 3));
  ASSERT_TRUE(Table(path("datas/t.bas")).append(row({{"v", "w"}})));
  EXPECT_EQ(read("datas/t.bas"),
            hex("41 42 02 00 00 04 00 02 02 69 64 00 01 01 76 00 00 76 00 01 76 00 02 76 00 03 77"));
}

}  // namespace
}  // namespace storetest
