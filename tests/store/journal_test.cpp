// The journal of an in-place update: a completed update leaves it holding
// nothing, so the table alone is the registry; after a crash inside an update a reader finds
// the table as the update left it, whatever part of its table write reached
// the disk, and never a half-written record, without writing; the journal
// is played only into the table it was written for, only when it is the
// table's, and never through a link.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::Table;

constexpr std::size_t kHeader = 48, kWidth = 156;  // the cars table's layout
const char* const kJournal = "datas/.cars.bas.journal";

// The entry's check, recomputed after a test changed its bytes.
void resealEntry(std::string& entry) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i + 8 < entry.size(); ++i)
    h = (h ^ static_cast<unsigned char>(entry[i])) * 0x100000001b3ull;
  for (std::size_t i = 0; i < 8; ++i) entry[entry.size() - 1 - i] = static_cast<char>((h >> (8 * i)) & 0xFF);
}

// An entry of the journal the earlier version of the store kept: record i's
// offset, its length, its old and new bytes, and the check.
std::string earlierEntry(int i, const std::string& old, const std::string& now) {
  std::string entry;
  const std::uint64_t offset = kHeader + static_cast<std::uint64_t>(i) * kWidth;
  for (int b = 7; b >= 0; --b) entry += static_cast<char>((offset >> (8 * b)) & 0xFF);
  entry += std::string{0, 0, 0, static_cast<char>(kWidth)};
  entry += old + now + std::string(8, '\0');
  resealEntry(entry);
  return entry;
}

// Record `rec` with another number and owner.
std::string withCar(std::string rec, const std::string& number, const std::string& owner) {
  rec.replace(52, 100, std::string(100, '\0'));
  rec.replace(52, number.size(), number);
  rec.replace(102, owner.size(), owner);
  return rec;
}

class JournalTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
  // The cars' numbers as rows give them; the values read in place, under
  // the lock, give the same.
  std::vector<std::string> numbers() const {
    std::vector<std::string> out, inPlace;
    for (const Record& r : readAll(cars())) out.push_back(r.at(2));
    EXPECT_TRUE(Table(cars()).selectContainingValues("id", "", [&inPlace](const Table::Values& v) {
      inPlace.push_back(v.text(2));
      return true;
    }));
    EXPECT_EQ(inPlace, out);
    return out;
  }
  // Three cars, and A2 changed to B2 by an update a crash stopped before the
  // table's sync: `before` and `after` are the table's bytes without and with
  // the change, and the journal holds it.
  void updateA2() {
    makeCars({car("A1"), car("A2"), car("A3")});
    before = read("datas/cars.bas");
    updateStoppedBeforeTableSync(cars(), car("B2", "new owner", "7", "8", "Audi"), "number", "A2");
    after = read("datas/cars.bas");
    ASSERT_TRUE(exists(kJournal));
  }
  // The journal is there with an entry in it: not cleared, not missing.
  bool journalHoldsEntry() const {
    return exists(kJournal) && read(kJournal).find_first_not_of('\0') != std::string::npos;
  }
  std::string record(const std::string& table, int i) const {
    return table.substr(kHeader + i * kWidth, kWidth);
  }
  // The table's file with record i replaced, as a crash may leave it.
  void putRecord(int i, const std::string& bytes) {
    std::string table = read("datas/cars.bas");
    table.replace(kHeader + i * kWidth, kWidth, bytes);
    write("datas/cars.bas", table);
  }

  std::string before, after;
};

TEST_F(JournalTest, ACompletedUpdateLeavesTheTableAloneAsTheRegistry) {
  makeCars({car("A1"), car("A2"), car("A3")});
  const std::string backup = read("datas/cars.bas");
  // Each update takes the journal the one before it left, and leaves it
  // holding nothing.
  const std::pair<const char*, const char*> changes[] = {{"A2", "B2"}, {"B2", "C2"}, {"C2", "B2"}};
  for (const auto& [from, to] : changes) {
    ASSERT_TRUE(isDone(Table(cars()).update(car(to, "Sidorov"), "number", from)));
    EXPECT_TRUE(exists(kJournal));
    EXPECT_FALSE(journalHoldsEntry());
  }
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "B2", "A3"}));

  // The backup copied back is the registry again, for readers and writers.
  write("datas/cars.bas", backup);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "A2", "A3"}));
  EXPECT_EQ(read("datas/cars.bas"), backup);
  EXPECT_EQ(Table(cars()).refusedJournal(), "");
  ASSERT_TRUE(Table(cars()).update(car("C1"), "number", "A1"));
  EXPECT_EQ(numbers(), (std::vector<std::string>{"C1", "A2", "A3"}));
}

TEST_F(JournalTest, AReaderFindsTheUpdateWholeWhateverPartOfItsWriteReachedTheDisk) {
  const struct {
    const char* name;
    std::size_t newBytes;  // how many leading bytes of the record are the new ones
    bool newFirst;
  } cases[] = {
      {"the write never reached the disk", 0, true},
      {"torn after its first half", kWidth / 2, true},
      {"torn with only its end written", kWidth - 100, false},
      {"written whole", kWidth, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path("datas"));
    std::filesystem::create_directory(path("datas"));
    updateA2();
    const std::string oldRecord = record(before, 1), newRecord = record(after, 1);
    std::string torn = c.newFirst
                           ? newRecord.substr(0, c.newBytes) + oldRecord.substr(c.newBytes)
                           : oldRecord.substr(0, kWidth - c.newBytes) + newRecord.substr(kWidth - c.newBytes);
    putRecord(1, torn);
    const std::string crashed = read("datas/cars.bas");
    EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "B2", "A3"}));
    EXPECT_EQ(read("datas/cars.bas"), crashed);  // a reader writes nothing
    // The next writer plays it in for good and clears it.
    ASSERT_TRUE(Table(cars()).append(car("A4")));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "B2", "A3", "A4"}));
    EXPECT_EQ(read("datas/cars.bas").substr(0, after.size()).substr(6), after.substr(6));
    EXPECT_FALSE(journalHoldsEntry());
  }
}

// A folder this user may only read (a read-only medium, a copy) reads as the
// update left it.
TEST_F(JournalTest, AReaderThatMayNotWriteWorksTheJournalOutInMemory) {
  updateA2();
  putRecord(1, record(before, 1));
  FaultFiles readOnly(store::systemFileLayer());
  readOnly.refuseWrites();
  store::ScopedFileLayer scope(readOnly);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "B2", "A3"}));
  EXPECT_EQ(Table(cars()).contains("number", "B2"), true);
  EXPECT_EQ(Table(cars()).contains("number", "A2"), false);
}

// A journal is played only into the table as it was when the entry was
// written: anything else is left as it is, for readers and writers, and the
// handle tells of it.
TEST_F(JournalTest, AJournalNotWrittenForTheTableAsItIsIsLeftAlone) {
  const struct {
    const char* name;
    std::function<std::string(const std::string& crashed, const std::string& before)> table;
  } cases[] = {
      {"a copy with one more record",
       [](const std::string&, const std::string& b) { return b + b.substr(kHeader, kWidth); }},
      {"a copy whose neighbouring record differs",
       [](const std::string& crashed, const std::string&) {
         std::string t = crashed;
         t[kHeader + 10] = 'Z';  // in record 0's model
         return t;
       }},
      {"a copy whose record holds other bytes",
       [](const std::string& crashed, const std::string&) {
         std::string t = crashed;
         t[kHeader + kWidth + 60] = 'Q';  // in record 1's number, neither old nor new
         return t;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path("datas"));
    std::filesystem::create_directory(path("datas"));
    updateA2();
    putRecord(1, record(before, 1));
    const std::string table = c.table(read("datas/cars.bas"), before);
    write("datas/cars.bas", table);
    const std::string journal = read(kJournal);
    const std::vector<std::string> asItIs = numbers();
    EXPECT_EQ(std::count(asItIs.begin(), asItIs.end(), "B2"), 0);
    EXPECT_NE(Table(cars()).refusedJournal().find(".cars.bas.journal: "), std::string::npos);
    const store::Status updated = Table(cars()).update(car("C3"), "number", "A3");
    EXPECT_FALSE(updated);
    EXPECT_NE(updated.reason().find(".cars.bas.journal"), std::string::npos) << updated.reason();
    EXPECT_EQ(read("datas/cars.bas"), table);
    EXPECT_EQ(read(kJournal), journal);
  }
}

// An entry a crash cut short belonged to an update that had not touched the
// table yet: no reader plays it, and the next update writes over it and works.
TEST_F(JournalTest, AnEntryCutShortIsNoChangeAndTheNextUpdateWorks) {
  updateA2();
  putRecord(1, record(before, 1));
  const std::string entry = read(kJournal);
  write(kJournal, entry.substr(0, entry.size() - 10));
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "A2", "A3"}));
  EXPECT_EQ(Table(cars()).refusedJournal(), "");
  ASSERT_TRUE(Table(cars()).update(car("C3"), "number", "A3"));
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "A2", "C3"}));
  EXPECT_FALSE(journalHoldsEntry());
}

// Only a journal that is the table's is played: its owner may write the
// table, it has no other name, and it keeps every record's id.
TEST_F(JournalTest, AJournalThatIsNotTheTablesIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  const uid_t stranger = 4321;
  const gid_t group = 4322;
  const struct {
    const char* name;
    mode_t tableMode;
    std::function<void(const std::string& journal)> plant;
    bool played;
  } cases[] = {
      {"another user's, on a table only its owner writes", 0644,
       [&](const std::string& j) { ASSERT_EQ(chown(j.c_str(), stranger, stranger), 0); }, false},
      {"a member's of the group, on a table its group writes", 0664,
       [&](const std::string& j) { ASSERT_EQ(chown(j.c_str(), stranger, group), 0); }, true},
      {"another group's, on a table its group writes", 0664,
       [&](const std::string& j) { ASSERT_EQ(chown(j.c_str(), stranger, stranger), 0); }, false},
      {"a hard link", 0644,
       [&](const std::string& j) { ASSERT_EQ(link(j.c_str(), (j + ".second").c_str()), 0); }, false},
      {"one changing the record's id", 0644,
       [&](const std::string& j) {
         std::ifstream in(j, std::ios::binary);
         std::string entry((std::istreambuf_iterator<char>(in)), {});
         entry[28 + kWidth + 1] ^= 1;  // the new record's id
         resealEntry(entry);
         std::ofstream(j, std::ios::binary | std::ios::trunc) << entry;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path("datas"));
    std::filesystem::create_directory(path("datas"));
    updateA2();
    putRecord(1, record(before, 1));
    ASSERT_EQ(chown(cars().c_str(), 0, group), 0);
    ASSERT_EQ(chmod(cars().c_str(), c.tableMode), 0);
    c.plant(path(kJournal));
    EXPECT_EQ(numbers(), (c.played ? std::vector<std::string>{"A1", "B2", "A3"}
                                   : std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_EQ(Table(cars()).refusedJournal().empty(), c.played) << Table(cars()).refusedJournal();
    const bool wrote = Table(cars()).append(car("A4")).ok();
    EXPECT_TRUE(wrote);
    EXPECT_EQ(journalHoldsEntry(), !c.played);
    const std::vector<std::string> ids = {readAll(cars()).at(1).at(0)};
    EXPECT_EQ(ids, std::vector<std::string>{"1"});
  }
}

// The journal gets the table's mode, owner and group, whatever the writer's
// umask: the table's other writers can read it and trust it. Kept for the
// next update, it follows the table's mode when that changes.
TEST_F(JournalTest, AJournalTakesTheTablesPermissions) {
  makeCars({car("A1"), car("A2"), car("A3")});
  const auto expectTheTables = [&](mode_t mode) {
    struct stat table, journal;
    ASSERT_EQ(stat(cars().c_str(), &table), 0);
    ASSERT_EQ(stat(path(kJournal).c_str(), &journal), 0);
    EXPECT_EQ(journal.st_mode & 07777, mode);
    EXPECT_EQ(journal.st_uid, table.st_uid);
    EXPECT_EQ(journal.st_gid, table.st_gid);
  };
  ASSERT_EQ(chmod(cars().c_str(), 0664), 0);
  const mode_t mask = umask(077);
  updateStoppedBeforeTableSync(cars(), car("B2"), "number", "A2");
  expectTheTables(0664);
  ASSERT_TRUE(Table(cars()).update(car("C2"), "number", "B2"));
  expectTheTables(0664);
  ASSERT_EQ(chmod(cars().c_str(), 0640), 0);
  ASSERT_TRUE(Table(cars()).update(car("D2"), "number", "C2"));
  umask(mask);
  expectTheTables(0640);
  EXPECT_FALSE(journalHoldsEntry());
}

// The journal a completed update leaves is written over by the next one
// only while it is the table's own file: a hard link to another file, or a
// file of other permissions, put in its place is replaced, and nothing is
// written through it.
TEST_F(JournalTest, TheNextUpdateWritesOnlyIntoAJournalThatIsTheTables) {
  const struct {
    const char* name;
    std::function<void(const std::string& journal)> plant;
  } cases[] = {
      {"a hard link to another file",
       [&](const std::string& j) {
         std::filesystem::remove(j);
         ASSERT_EQ(link(path("victim").c_str(), j.c_str()), 0);
       }},
      {"a file only its owner may read", [](const std::string& j) { ASSERT_EQ(chmod(j.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path("datas"));
    std::filesystem::create_directory(path("datas"));
    write("victim", "not a journal");
    makeCars({car("A1"), car("A2")});
    ASSERT_EQ(chmod(cars().c_str(), 0644), 0);
    ASSERT_TRUE(Table(cars()).update(car("B2"), "number", "A2"));
    c.plant(path(kJournal));
    ASSERT_TRUE(isDone(Table(cars()).update(car("C2"), "number", "B2")));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "C2"}));
    EXPECT_EQ(read("victim"), "not a journal");
    struct stat journal;
    ASSERT_EQ(stat(path(kJournal).c_str(), &journal), 0);
    EXPECT_EQ(journal.st_nlink, 1u);
    EXPECT_EQ(journal.st_mode & 07777, 0644u);
    EXPECT_FALSE(journalHoldsEntry());
  }
}

// A table made anew, here with other fields, takes no journal of the table
// it replaced: entries of its own size go beside it.
TEST_F(JournalTest, ATableMadeAnewWithOtherFieldsUpdatesNormally) {
  makeCars({car("A1"), car("A2")});
  ASSERT_TRUE(Table(cars()).update(car("B2"), "number", "A2"));
  ASSERT_TRUE(Table(cars()).create(registry::districtsTable().fields));
  EXPECT_FALSE(exists(kJournal));
  ASSERT_TRUE(Table(cars()).append(row({{"district", "North"}})));
  ASSERT_TRUE(isDone(Table(cars()).update(row({{"district", "South"}}), "district", "North")));
  EXPECT_EQ(Table(cars()).refusedJournal(), "");
  EXPECT_EQ(readAll(cars()), (std::vector<Record>{{"0", "South"}}));
}

// A reader holds the lock only while it reads: a visitor that waits (on a
// full pipe, on a user) keeps no writer out.
TEST_F(JournalTest, AWaitingVisitorKeepsNoWriterOut) {
  makeCars({car("A1"), car("A2"), car("A3")});
  ScopedLockWait wait(std::chrono::milliseconds(100));
  int visited = 0;
  store::Status updated = store::Status::failure("not run");
  ASSERT_TRUE(Table(cars()).select("did", "2", [&](const store::Row&) {
    if (visited++ == 0)
      std::thread([&] { updated = Table(cars()).update(car("B3"), "number", "A3"); }).join();
    return true;
  }));
  EXPECT_EQ(visited, 3);
  EXPECT_TRUE(isDone(updated));
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "A2", "B3"}));
}

TEST_F(JournalTest, AJournalThatIsNoRegularFileIsRefusedAndNothingIsWrittenThroughIt) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"a link to another file",
       [&](const std::string& p) { ASSERT_EQ(symlink(path("victim").c_str(), p.c_str()), 0); }},
      {"a link to nowhere",
       [](const std::string& p) { ASSERT_EQ(symlink("/nonexistent/victim", p.c_str()), 0); }},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path("datas"));
    std::filesystem::create_directory(path("datas"));
    write("victim", "not a journal");
    makeCars({car("A1"), car("A2")});
    const std::string table = read("datas/cars.bas");
    c.make(path(kJournal));
    EXPECT_FALSE(Table(cars()).update(car("B2"), "number", "A2"));
    EXPECT_EQ(read("datas/cars.bas"), table);
    EXPECT_EQ(read("victim"), "not a journal");
    EXPECT_FALSE(exists("/nonexistent/victim"));
  }
}

// A journal the earlier version of the store left beside cars.bas: its
// updates went into the journal, synced, and into the table, not synced, so
// after a power cut the table may lack them. Three cars; A2 became B2, then
// C2, and A3 became B3.
class EarlierJournalTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    makeCars({car("A1"), car("A2"), car("A3")});
    before = read("datas/cars.bas");
    a1 = record(before, 0), a2 = record(before, 1), a3 = record(before, 2);
    b2 = withCar(a2, "B2", "Petrov"), c2 = withCar(a2, "C2", "Sidorov"), b3 = withCar(a3, "B3", "Orlov");
    entries = earlierEntry(1, a2, b2) + earlierEntry(1, b2, c2) + earlierEntry(2, a3, b3);
  }
  // The table with records 1 and 2 as given.
  std::string tableWith(const std::string& one, const std::string& two) const {
    std::string t = before;
    t.replace(kHeader + kWidth, kWidth, one);
    t.replace(kHeader + 2 * kWidth, kWidth, two);
    return t;
  }

  std::string a1, a2, a3, b2, c2, b3, entries;
};

// Whatever the earlier version's last run reached, readers see its
// completed updates and write nothing, and the next update works: it
// completes them, removes that journal and leaves one of its own, cleared.
TEST_F(EarlierJournalTest, ReadersSeeItsUpdatesAndTheNextWriteCompletesThemAndRemovesIt) {
  const struct {
    const char* name;
    std::function<std::string()> table, journal;
    std::vector<std::string> numbers;  // as its updates left them
  } cases[] = {
      {"the table holds every change",
       [&] { return tableWith(c2, b3); },
       [&] { return entries; },
       {"A1", "C2", "B3"}},
      {"the table lacks every change (a power cut)",
       [&] { return before; },
       [&] { return entries; },
       {"A1", "C2", "B3"}},
      {"a record torn between B2 and C2, with C2's number and B2's owner",
       [&] { return tableWith(c2.substr(0, 78) + b2.substr(78), a3); },
       [&] { return entries; },
       {"A1", "C2", "B3"}},
      {"one entry, shorter than an entry of this version",
       [&] { return before; },
       [&] { return earlierEntry(1, a2, b2); },
       {"A1", "B2", "A3"}},
      {"an entry cut short by a power cut at its end",
       [&] { return before; },
       [&] { return entries + earlierEntry(0, a1, withCar(a1, "X1", "Y")).substr(0, 100); },
       {"A1", "C2", "B3"}},
      {"an entry failing its check, and one after it",
       [&] { return before; },
       [&] {
         std::string torn = earlierEntry(2, a3, b3);
         torn[20 + kWidth + 60] = 'Q';
         return earlierEntry(1, a2, b2) + torn + earlierEntry(0, a1, withCar(a1, "X1", "Y"));
       },
       {"A1", "B2", "A3"}},
      {"an entry whose record holds neither its old nor its new bytes (a copy put back)",
       [&] { return before; },
       [&] { return earlierEntry(0, withCar(a1, "W1", "Y"), withCar(a1, "X1", "Y")) + entries; },
       {"A1", "C2", "B3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("datas/cars.bas", c.table());
    write(kJournal, c.journal());
    const std::string table = read("datas/cars.bas"), journal = read(kJournal);
    EXPECT_EQ(numbers(), c.numbers);
    EXPECT_EQ(Table(cars()).refusedJournal(), "");
    EXPECT_EQ(read("datas/cars.bas"), table);
    EXPECT_EQ(read(kJournal), journal);

    const store::Status done = Table(cars()).update(car("Z1"), "number", "A1");
    ASSERT_TRUE(done) << done.reason();
    std::vector<std::string> updated = c.numbers;
    updated[0] = "Z1";
    EXPECT_EQ(numbers(), updated);
    EXPECT_EQ(read(kJournal).size(), 28 + 2 * kWidth + 8);  // this version's, cleared
    EXPECT_FALSE(journalHoldsEntry());
    EXPECT_EQ(read("datas/cars.bas").size(), before.size());
    makeCars({car("A1"), car("A2"), car("A3")});
  }
}

// A power cut at any moment of the write that completes the earlier
// version's journal loses none of its updates, and once that write is done
// they are in the synced table and the journal's removal is synced too.
TEST_F(EarlierJournalTest, APowerCutWhileTheNextWriteCompletesItLosesNothing) {
  const std::vector<std::string> done = {"A1", "C2", "B3"};
  for (int k = 1;; ++k) {
    const std::string where = "stopped at call " + std::to_string(k);
    MemoryFiles memory;
    memory.addFolder(path("datas"));
    memory.put(cars(), before);
    memory.put(path(kJournal), entries);
    FaultFiles faults(memory);
    faults.stopAt(k);
    bool appended;
    {
      store::ScopedFileLayer stopping(faults);
      appended = Table(cars()).append(car("A4")).ok();
    }
    store::ScopedFileLayer scope(memory);
    memory.crash();
    std::vector<std::string> now = numbers();
    if (now.size() == 4 && now.back() == "A4") now.pop_back();
    EXPECT_EQ(now, done) << where;
    if (faults.calls() < k) {
      ASSERT_TRUE(appended);
      EXPECT_FALSE(memory.has(path(kJournal)));
      EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "C2", "B3", "A4"}));
      break;
    }
    const store::Status updated = Table(cars()).update(car("Z1"), "number", "A1");
    EXPECT_TRUE(updated) << where << ": " << updated.reason();
    memory.crash();
    now = numbers();
    EXPECT_EQ(now.at(0), "Z1") << where;
    EXPECT_EQ(std::vector<std::string>(now.begin() + 1, now.begin() + 3),
              (std::vector<std::string>{"C2", "B3"}))
        << where;
  }
}

// The earlier version's journal is refused as any journal is when it is not
// the table's: nothing of it is played, and updates stop until it is removed.
TEST_F(EarlierJournalTest, OneThatIsNotTheTablesIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  const struct {
    const char* name;
    std::function<void(const std::string& journal)> plant;
    const char* why;
  } cases[] = {
      {"another user's, on a table only its owner writes",
       [](const std::string& j) { ASSERT_EQ(chown(j.c_str(), 4321, 4321), 0); }, "its owner may not write"},
      {"a hard link", [](const std::string& j) { ASSERT_EQ(link(j.c_str(), (j + ".second").c_str()), 0); },
       "hard link"},
      {"one changing a record's id",
       [&](const std::string& j) {
         std::string stranger = a2;
         stranger[1] ^= 1;
         std::ofstream(j, std::ios::binary | std::ios::trunc) << entries + earlierEntry(1, c2, stranger);
       },
       "id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& j : {path(kJournal), path(kJournal) + ".second"}) std::filesystem::remove(j);
    write("datas/cars.bas", before);
    write(kJournal, entries);
    ASSERT_EQ(chmod(cars().c_str(), 0644), 0);
    c.plant(path(kJournal));
    const std::string journal = read(kJournal);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_NE(Table(cars()).refusedJournal().find(c.why), std::string::npos)
        << Table(cars()).refusedJournal();
    const store::Status updated = Table(cars()).update(car("Z1"), "number", "A1");
    EXPECT_FALSE(updated);
    EXPECT_NE(updated.reason().find(".cars.bas.journal: "), std::string::npos) << updated.reason();
    EXPECT_EQ(read("datas/cars.bas"), before);
    EXPECT_EQ(read(kJournal), journal);
  }
}

}  // namespace
}  // namespace storetest
