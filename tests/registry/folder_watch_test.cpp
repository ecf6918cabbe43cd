// The folder's changedElsewhere: what another program, a backup put back or
// a table that comes or goes changes shows once; what this registry object
// writes itself, and a folder nobody touches, do not show.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "registry/folder_registry.h"
#include "store/file_layer.h"
#include "store/fixture.h"
#include "store/table.h"
#include "store/write_scope.h"
#include "support/registry_fixture.h"

namespace fs = std::filesystem;

namespace {

using registry::Car;
using registry::FolderRegistry;
using registry::Outcome;
using registry::Station;

// Another program on the same folder: a process forked before this one
// holds any lock, running the jobs it is sent by their index, each on a
// registry object of its own.
class Neighbour {
 public:
  using Job = std::function<bool(FolderRegistry&)>;

  explicit Neighbour(std::vector<Job> jobs) {
    int command[2], result[2];
    if (::pipe(command) != 0 || ::pipe(result) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(command[1]);
      ::close(result[0]);
      FolderRegistry theirs("datas");
      unsigned char job;
      while (::read(command[0], &job, 1) == 1) {
        const char done = job < jobs.size() && jobs[job](theirs) ? 'y' : 'n';
        if (::write(result[1], &done, 1) != 1) break;
      }
      _exit(0);
    }
    ::close(command[0]);
    ::close(result[1]);
    command_ = command[1];
    result_ = result[0];
  }
  ~Neighbour() {
    ::close(command_);
    ::close(result_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  Neighbour(const Neighbour&) = delete;
  Neighbour& operator=(const Neighbour&) = delete;

  // Sends job `index` without waiting for it.
  void start(std::size_t index) {
    const auto job = static_cast<unsigned char>(index);
    ASSERT_EQ(::write(command_, &job, 1), 1);
  }
  // Whether the job sent last finished within `ms`.
  bool finishedWithin(int ms) {
    pollfd ready{result_, POLLIN, 0};
    return ::poll(&ready, 1, ms) == 1;
  }
  // The job sent last succeeded.
  bool finish() {
    char done = 'n';
    return ::read(result_, &done, 1) == 1 && done == 'y';
  }
  bool run(std::size_t index) {
    start(index);
    return finish();
  }

 private:
  int command_ = -1, result_ = -1;
  pid_t pid_ = -1;
};

Car car(const std::string& number, const std::string& owner = "owner") {
  Car made = fixture::carNumbered(number);
  made.owner = owner;
  return made;
}

// Two districts, a station in the first, a model, two cars at the station.
class FolderWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::write(registry::districtsTable(), {{{"district", "North"}}, {{"district", "South"}}});
    fixture::write(registry::stationsTable(), {{{"station", "Depot"}, {"sid", "0"}}});
    fixture::write(registry::modelsTable(), {{{"model", "Volvo"}}});
    fixture::write(registry::carsTable(),
                   {{{"number", "A1"}, {"cid", "0"}, {"did", "0"}, {"model", "Volvo"}},
                    {{"number", "A2"}, {"cid", "0"}, {"did", "0"}, {"model", "Volvo"}}});
  }

  // Asked twice: whether it showed a change, and that the second answer,
  // with nothing done between, is false.
  ::testing::AssertionResult showsOnce() {
    const registry::Result<bool> first = mine.changedElsewhere();
    const registry::Result<bool> second = mine.changedElsewhere();
    if (!first.ok() || !second.ok())
      return ::testing::AssertionFailure() << "failed: " << (first.ok() ? second : first).status().reason();
    if (*second) return ::testing::AssertionFailure() << "shown twice";
    return *first ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not shown";
  }

  fixture::WorkDir dir;
  FolderRegistry mine{"datas"};
};

bool done(const registry::Result<Outcome>& outcome) {
  return outcome.ok() && *outcome == Outcome::kDone;
}

TEST_F(FolderWatch, AFolderNobodyTouchesStaysUnchangedHoweverOftenItIsAsked) {
  EXPECT_EQ(mine.changedElsewhere(), false) << "the first call starts the watch";
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(mine.changedElsewhere(), false) << "call " << i;
    if (i % 100 == 0) {
      ASSERT_TRUE(mine.carsAt(0).ok());  // reading changes nothing
      ASSERT_TRUE(mine.allDistricts().ok());
    }
  }
}

TEST_F(FolderWatch, EachChangeAnotherProgramMakesShowsOnce) {
  const struct {
    const char* what;
    Neighbour::Job job;
  } cases[] = {
      {"adds a car", [](FolderRegistry& r) { return done(r.addCar(car("B1"))); }},
      {"changes a car in place",
       [](FolderRegistry& r) { return done(r.changeCar("A1", car("A1", "other"))); }},
      {"removes a car", [](FolderRegistry& r) { return done(r.removeCars({"A2"})); }},
      {"adds a district", [](FolderRegistry& r) { return r.addDistrict("East").ok(); }},
      {"renames a model", [](FolderRegistry& r) { return done(r.renameModel("Volvo", "Volga")); }},
      {"changes a station",
       [](FolderRegistry& r) {
         return done(r.changeStation(Station{0, "Yard", 0}));
       }},
      {"deletes a district with its station and cars",
       [](FolderRegistry& r) {
         return r.deleteDistrict(registry::District{0, "North"}).ok();
       }},
  };
  std::vector<Neighbour::Job> jobs;
  for (const auto& c : cases) jobs.push_back(c.job);
  Neighbour neighbour(jobs);
  ASSERT_EQ(mine.changedElsewhere(), false);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    ASSERT_TRUE(neighbour.run(i)) << cases[i].what;
    EXPECT_TRUE(showsOnce()) << cases[i].what;
  }
}

TEST_F(FolderWatch, WhatThisObjectWritesItselfDoesNotShow) {
  fs::remove(registry::modelsTable().path());
  const struct {
    const char* what;
    std::function<bool()> write;
  } cases[] = {
      {"makes a missing table", [&] { return mine.ensureTable(registry::modelsTable()).ok(); }},
      {"adds a model", [&] { return mine.addModel("Volvo").ok(); }},
      {"adds a district", [&] { return mine.addDistrict("East").ok(); }},
      {"adds a station",
       [&] {
         return mine.addStation(Station{-1, "Yard", 1}).ok();
       }},
      {"adds a car", [&] { return done(mine.addCar(car("B1"))); }},
      {"refuses a taken number", [&] { return mine.addCar(car("A2")) == Outcome::kNumberTaken; }},
      {"changes a car in place", [&] { return done(mine.changeCar("B1", car("B1", "other"))); }},
      {"renames a district", [&] { return done(mine.renameDistrict("East", "West")); }},
      {"renames a model", [&] { return done(mine.renameModel("Volvo", "Volga")); }},
      {"changes a station",
       [&] {
         return done(mine.changeStation(Station{1, "Dock", 1}));
       }},
      {"removes cars",
       [&] {
         return done(mine.removeCars({"A1", "B1"}));
       }},
      {"deletes a model", [&] { return done(mine.deleteModel("Volga")); }},
      {"deletes a station and its cars", [&] { return mine.deleteStation(0).ok(); }},
      {"deletes a district",
       [&] {
         return mine.deleteDistrict(registry::District{1, "South"}).ok();
       }},
  };
  ASSERT_EQ(mine.changedElsewhere(), false);
  for (const auto& c : cases) {
    ASSERT_TRUE(c.write()) << c.what;
    EXPECT_EQ(mine.changedElsewhere(), false) << c.what;
  }
  // Nor did the own writes blind the watch to another's.
  ASSERT_TRUE(FolderRegistry("datas").addDistrict("Far").ok());
  EXPECT_TRUE(showsOnce());
}

// Another's change between this object's last look and its own write is
// not taken for its own, on the table it writes or on another.
TEST_F(FolderWatch, AChangeAnotherMadeJustBeforeOurWriteStillShows) {
  Neighbour neighbour({
      [](FolderRegistry& r) { return done(r.addCar(car("THEIRS"))); },
      [](FolderRegistry& r) { return r.addModel("Lada").ok(); },
  });
  ASSERT_EQ(mine.changedElsewhere(), false);
  ASSERT_TRUE(neighbour.run(0));
  ASSERT_TRUE(done(mine.addCar(car("MINE"))));
  EXPECT_TRUE(showsOnce()) << "the same table";

  ASSERT_TRUE(neighbour.run(1));
  ASSERT_TRUE(done(mine.addCar(car("MINE2"))));
  EXPECT_TRUE(showsOnce()) << "another table";
}

// Another program tries to write the moment this object's own write is
// done, before it looked at what it wrote: it waits for this object's
// lock, and its change lands after the look, where it shows.
TEST_F(FolderWatch, AWriteOfAnotherRightAfterOurOwnShows) {
  Neighbour neighbour({[](FolderRegistry& r) { return done(r.addCar(car("THEIRS"))); }});
  ASSERT_EQ(mine.changedElsewhere(), false);
  storetest::FaultFiles files(store::systemFileLayer());
  int stamps = 0;
  bool started = false, waitedOnUs = false;
  files.onCall([&](const std::string& name, int) {
    // The look after the write is the write's third stamp: the first two
    // are the look before it, at the table and its journal.
    if (name != "stamp" || ++stamps != 3) return;
    neighbour.start(0);
    started = true;
    waitedOnUs = !neighbour.finishedWithin(300);
  });
  {
    const store::ScopedFileLayer layer(files);
    ASSERT_TRUE(done(mine.addCar(car("MINE"))));
  }
  ASSERT_TRUE(started) << "no look after the write";
  EXPECT_TRUE(waitedOnUs) << "the other program wrote inside our write";
  ASSERT_TRUE(neighbour.finish());
  EXPECT_TRUE(showsOnce());
}

// A copy of the table taken earlier, put back over it, as a restore of a
// backup does: also with its own times and the same size.
TEST_F(FolderWatch, ABackupPutBackShows) {
  const std::string cars = registry::carsTable().path();
  fs::copy_file(cars, "backup.bas");
  ASSERT_EQ(mine.changedElsewhere(), false);
  ASSERT_TRUE(done(mine.addCar(car("B1"))));
  ASSERT_EQ(mine.changedElsewhere(), false);
  fs::copy_file("backup.bas", cars, fs::copy_options::overwrite_existing);
  EXPECT_TRUE(showsOnce()) << "a smaller table";

  ASSERT_TRUE(done(mine.changeCar("A1", car("A1", "other"))));  // same size
  ASSERT_EQ(mine.changedElsewhere(), false);
  fs::copy_file("backup.bas", cars, fs::copy_options::overwrite_existing);
  fs::last_write_time(cars, fs::last_write_time("backup.bas"));
  EXPECT_TRUE(showsOnce()) << "the same size, with the backup's time";
}

TEST_F(FolderWatch, ATableOrTheFolderThatGoesOrComesShows) {
  ASSERT_EQ(mine.changedElsewhere(), false);
  fs::rename(registry::modelsTable().path(), "models.bas");
  EXPECT_TRUE(showsOnce()) << "a table gone";
  fs::rename("models.bas", registry::modelsTable().path());
  EXPECT_TRUE(showsOnce()) << "a table back";
  fs::rename("datas", "away");
  EXPECT_TRUE(showsOnce()) << "the folder gone";
  fs::rename("away", "datas");
  EXPECT_TRUE(showsOnce()) << "the folder back";

  // A journal left by an update cut short changes what is read, though the
  // table is as it was.
  fs::copy_file(registry::carsTable().path(), "datas/.cars.bas.journal");
  EXPECT_TRUE(showsOnce()) << "a journal";
}

// What each write gives, as text: "done", the outcome's number, or the
// failure's reason.
std::string told(const registry::Status& written) {
  return written.ok() ? "done" : "failed: " + written.reason();
}
std::string told(const registry::Result<Outcome>& written) {
  if (!written.ok()) return told(written.status());
  return "outcome " + std::to_string(static_cast<int>(*written));
}

// The writes that find no table, or no folder, to change: each tells the
// same with the watch as without, and makes nothing.
TEST_F(FolderWatch, WatchingChangesNoWritesOutcome) {
  const std::function<std::string(FolderRegistry&)> writes[] = {
      [](FolderRegistry& r) { return told(r.renameDistrict("North", "West")); },
      [](FolderRegistry& r) { return told(r.renameModel("Volvo", "Volga")); },
      [](FolderRegistry& r) {
        return told(r.changeStation(Station{0, "Yard", 0}));
      },
      [](FolderRegistry& r) { return told(r.changeCar("A1", car("A1", "other"))); },
      [](FolderRegistry& r) { return told(r.removeCars({"A1"})); },
      [](FolderRegistry& r) { return told(r.deleteModel("Volvo")); },
      [](FolderRegistry& r) { return told(r.deleteStation(0)); },
      [](FolderRegistry& r) { return told(r.addCar(car("B1"))); },
      [](FolderRegistry& r) { return told(r.addDistrict("East")); },
  };
  for (const char* folder : {"no folder", "empty"}) {
    fs::create_directory("empty");
    FolderRegistry plain(folder), watched(folder);
    ASSERT_EQ(watched.changedElsewhere(), false);
    for (std::size_t i = 0; i + (folder[0] == 'e' ? 2 : 0) < std::size(writes); ++i) {
      const std::string without = writes[i](plain);
      EXPECT_EQ(writes[i](watched), without) << folder << ", write " << i;
    }
    EXPECT_FALSE(fs::exists("no folder"));
  }
}

// Another program holds the cars table's lock past the store's wait: the
// write is refused as it is without the watch, after one wait.
TEST_F(FolderWatch, AWriteWhoseLockAnotherKeepsIsRefusedAsWithoutTheWatch) {
  const storetest::ScopedLockWait wait(std::chrono::milliseconds(50));
  std::promise<void> held, done;
  std::thread other([&] {
    const store::WriteScope scope(store::Table(registry::carsTable().path()));
    held.set_value();
    done.get_future().wait();
  });
  held.get_future().wait();
  const std::string without = told(FolderRegistry("datas").addCar(car("B1")));
  ASSERT_EQ(mine.changedElsewhere(), false);
  EXPECT_EQ(told(mine.addCar(car("B1"))), without);
  EXPECT_EQ(without, "failed: " + registry::carsTable().path() + ": in use by another program");
  done.set_value();
  other.join();
  EXPECT_EQ(mine.changedElsewhere(), false);
}

TEST_F(FolderWatch, AStampThatCannotBeTakenIsAFailureAndTheWatchKeepsWhatItSaw) {
  ASSERT_EQ(mine.changedElsewhere(), false);
  storetest::FaultFiles files(store::systemFileLayer());
  files.failCall(1);
  {
    const store::ScopedFileLayer layer(files);
    const registry::Result<bool> failed = mine.changedElsewhere();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.status().reason(), registry::districtsTable().path() + ": injected failure of stamp");
  }
  EXPECT_EQ(mine.changedElsewhere(), false);
  ASSERT_TRUE(FolderRegistry("datas").addModel("Lada").ok());
  EXPECT_TRUE(showsOnce());
}

}  // namespace
