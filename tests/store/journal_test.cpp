// The journal of in-place updates after a crash: a reader finds the table as
// the completed updates left it, whatever part of their table writes reached
// the disk, and never a half-written record; what the journal did not write
// is left alone; the journal's file is never reached through a link.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::Table;

constexpr std::size_t kHeader = 48, kWidth = 156;  // the cars table's layout
const char* const kJournal = "datas/.cars.bas.journal";

class JournalTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
  std::vector<std::string> numbers() const {
    std::vector<std::string> out;
    for (const Record& r : readAll(cars())) out.push_back(r.at(2));
    return out;
  }
  // Three cars, and A2 changed to B2 in place: `before` and `after` are the
  // table's bytes without and with the change, and the journal holds it.
  void updateA2() {
    makeCars({car("A1"), car("A2"), car("A3")});
    before = read("datas/cars.bas");
    ASSERT_TRUE(Table(cars()).update(car("B2", "new owner", "7", "8", "Audi"), "number", "A2"));
    after = read("datas/cars.bas");
    ASSERT_TRUE(exists(kJournal));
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
    EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "B2", "A3"}));
    EXPECT_EQ(read("datas/cars.bas"), after);  // brought up to its journal, for good
  }
}

// A table put back from a copy holds records the journal never wrote: they
// are not taken for torn writes.
TEST_F(JournalTest, RecordsTheJournalDidNotWriteAreLeftAlone) {
  makeCars({car("C1"), car("C2"), car("C3", "z")});
  const std::string copy = read("datas/cars.bas");
  updateA2();
  write("datas/cars.bas", copy);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"C1", "C2", "C3"}));
  EXPECT_EQ(read("datas/cars.bas"), copy);
}

// An entry a crash cut short belonged to an update that had not touched the
// table yet; the next update writes its own entry after the good ones.
TEST_F(JournalTest, AnEntryCutShortIsNoChangeAndTheNextUpdateWorks) {
  updateA2();
  const std::string entry = read(kJournal);
  ASSERT_TRUE(Table(cars()).update(car("B3"), "number", "A3"));
  const std::string two = read(kJournal);
  ASSERT_EQ(two.size(), 2 * entry.size());
  write(kJournal, two.substr(0, two.size() - 10));
  putRecord(2, record(after, 2));  // the cut entry's record as it was
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "B2", "A3"}));
  ASSERT_TRUE(Table(cars()).update(car("C3"), "number", "A3"));
  EXPECT_EQ(numbers(), (std::vector<std::string>{"A1", "B2", "C3"}));
  EXPECT_EQ(read(kJournal).size(), 2 * entry.size());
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

}  // namespace
}  // namespace storetest
