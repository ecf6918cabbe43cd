// What the store guarantees beyond reading and writing the format: damaged
// headers and records handled without harm, ids never handed out twice, the
// lock held by every write, temporary files cleared, numbers checked. One
// test each; a store without the guarantee fails it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::RowList;
using store::Table;

class MendedTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
  std::vector<std::string> ids(const std::string& p) const {
    RowList rows;
    EXPECT_TRUE(Table(p).selectContaining(rows, "id", ""));
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.get("id"));
    return out;
  }
  // A table of `count` records (id, one text byte) with the given ids and counter.
  std::string smallTable(const std::vector<unsigned>& recordIds, unsigned counter) const {
    std::string bytes = hex("41 42 02 00") + std::string(1, char(counter >> 8)) + char(counter & 255) +
                        hex("00 02 02 69 64 00 01 01 76");
    for (unsigned id : recordIds) bytes += std::string(1, char(id >> 8)) + char(id & 255) + "v";
    write("datas/small.bas", bytes);
    return path("datas/small.bas");
  }
};

TEST_F(MendedTest, AHeaderCutShortIsNoHeader) {
  makeCars({car("A1")});
  const std::string header = read("datas/cars.bas").substr(0, 48);
  for (std::size_t n = 2; n < 48; ++n) {
    write("datas/cars.bas", header.substr(0, n));
    Table t(cars());
    EXPECT_TRUE(t.fields().empty()) << n;
    // A header cut short is said, never read as a table without records.
    EXPECT_EQ(t.headerStatus().code(), store::Code::kNotATable) << n;
    EXPECT_FALSE(t.recordCount().ok()) << n;
    RowList rows;
    EXPECT_FALSE(t.selectContaining(rows, "id", "")) << n;
    EXPECT_TRUE(rows.empty()) << n;
    EXPECT_FALSE(t.append(car("B"))) << n;
    EXPECT_FALSE(t.update(car("B"), "id", "0")) << n;
    EXPECT_EQ(read("datas/cars.bas"), header.substr(0, n)) << n;
  }
}

TEST_F(MendedTest, NamesRunningPastTheEndAreNoHeader) {
  // 255 fields claimed, one present, a name length of 255 over 3 bytes.
  write("datas/t.bas", hex("41 42 ff 00 00 00 00 02 ff 61 62 63"));
  EXPECT_TRUE(Table(path("datas/t.bas")).fields().empty());
}

TEST_F(MendedTest, RecordWidthZeroScansNoRowsAndNeverDivides) {
  // One text field of width 0, then bytes that would be records.
  write("datas/zero.bas", hex("41 42 01 00 00 00 00 00 01 61") + "garbage after the header");
  Table t(path("datas/zero.bas"));
  ASSERT_EQ(t.fields().size(), 1u);
  EXPECT_EQ(t.recordWidth(), 0);
  EXPECT_EQ(t.recordCount(), 0);
  RowList rows;
  EXPECT_TRUE(t.selectContaining(rows, "a", ""));
  EXPECT_TRUE(t.select(rows, "a", ""));
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(t.append(row({{"a", "x"}})));
  EXPECT_FALSE(t.update(row({{"a", "x"}}), "a", ""));
  EXPECT_TRUE(t.remove("a", ""));
  EXPECT_EQ(read("datas/zero.bas").size(), 34u);
}

TEST_F(MendedTest, WidestFieldsPassThroughBuffersOfTheirOwnSize) {
  Table t(path("datas/wide.bas"));
  ASSERT_TRUE(t.create({{"id", 2, true}, {"big", 65535}, {"odd", 300}, {"none", 0}}));
  const std::string big(70000, 'b'), odd(300, 'o');
  ASSERT_TRUE(Table(t.path()).append(row({{"big", big}, {"odd", odd}, {"none", "x"}})));
  RowList rows;
  EXPECT_TRUE(Table(t.path()).select(rows, "odd", odd));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].get("big"), big.substr(0, 65535));
  EXPECT_EQ(rows[0].get("none"), "");
  EXPECT_EQ(Table(t.path()).recordCount(), 1);
  ASSERT_TRUE(Table(t.path()).update(row({{"big", "small"}, {"odd", "short"}}), "id", "0"));
  rows.clear();
  EXPECT_TRUE(Table(t.path()).select(rows, "id", "0"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].get("big"), "small");
  EXPECT_EQ(rows[0].get("odd"), "short");
}

TEST_F(MendedTest, AppendWritesRightAfterTheLastWholeRecord) {
  makeCars({car("A1"), car("A2")});
  const std::string whole = read("datas/cars.bas");
  write("datas/cars.bas", whole + std::string(17, '\x7f'));  // a torn record at the end
  ASSERT_TRUE(Table(cars()).append(car("A3")));
  const std::string after = read("datas/cars.bas");
  EXPECT_EQ(after.size(), whole.size() + 156);
  EXPECT_EQ(after.substr(0, 4), whole.substr(0, 4));
  EXPECT_EQ(after.substr(6, whole.size() - 6), whole.substr(6));
  RowList rows;
  EXPECT_TRUE(Table(cars()).select(rows, "number", "A3"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].get("id"), "2");
  EXPECT_EQ(rows[0].get("cid"), "1");
}

TEST_F(MendedTest, TwoHandlesNeverHandOutOneIdTwice) {
  makeCars({});
  Table first(cars()), second(cars());
  ASSERT_TRUE(first.append(car("A1")));
  ASSERT_TRUE(second.append(car("A2")));
  ASSERT_TRUE(first.append(car("A3")));
  EXPECT_EQ(ids(cars()), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(toHex(read("datas/cars.bas").substr(4, 2)), "00 03");
}

TEST_F(MendedTest, CounterReachingItsLimitStopsThere) {
  const std::string p = smallTable({65533}, 65534);
  ASSERT_TRUE(Table(p).append(row({{"v", "a"}})));
  EXPECT_EQ(toHex(read("datas/small.bas").substr(4, 2)), "ff ff");
  EXPECT_EQ(ids(p), (std::vector<std::string>{"65533", "65534"}));
}

TEST_F(MendedTest, AtTheLimitAppendTakesTheLowestFreeId) {
  const std::string p = smallTable({0, 1, 3, 65535}, 65535);
  ASSERT_TRUE(Table(p).append(row({{"v", "a"}})));
  ASSERT_TRUE(Table(p).append(row({{"v", "b"}})));
  EXPECT_EQ(ids(p), (std::vector<std::string>{"0", "1", "3", "65535", "2", "4"}));
  EXPECT_EQ(toHex(read("datas/small.bas").substr(4, 2)), "ff ff");
}

// With 65535 free at the counter, append hands it out and the counter's two
// bytes wrap to 0, as they always did; from there no id a record holds is
// handed out.
TEST_F(MendedTest, AtTheLimitWithItsIdFreeAppendTakesItAndTheCounterWraps) {
  const std::string p = smallTable({0, 1, 3}, 65535);
  ASSERT_TRUE(Table(p).append(row({{"v", "a"}})));
  EXPECT_EQ(toHex(read("datas/small.bas").substr(4, 2)), "00 00");
  ASSERT_TRUE(Table(p).append(row({{"v", "b"}})));
  EXPECT_EQ(ids(p), (std::vector<std::string>{"0", "1", "3", "65535", "2"}));
  EXPECT_EQ(toHex(read("datas/small.bas").substr(4, 2)), "00 03");
}

TEST_F(MendedTest, WhenEveryIdIsHeldAppendFailsAndWritesNothing) {
  std::vector<unsigned> all;
  for (unsigned i = 0; i <= 65535; ++i) all.push_back(i);
  const std::string p = smallTable(all, 65535);
  const std::string before = read("datas/small.bas");
  EXPECT_FALSE(Table(p).append(row({{"v", "a"}})));
  EXPECT_EQ(read("datas/small.bas"), before);
  // Removing one frees its id for the next append.
  ASSERT_TRUE(Table(p).remove("id", "40000"));
  ASSERT_TRUE(Table(p).append(row({{"v", "n"}})));
  RowList rows;
  EXPECT_TRUE(Table(p).select(rows, "v", "n"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].get("id"), "40000");
}

TEST_F(MendedTest, NumbersOutsideSixteenBitsAreRefused) {
  makeCars({car("A1")});
  const std::string before = read("datas/cars.bas");
  for (const char* bad : {"-1", "65536", "70000", "-65535", "99999999999999999999"}) {
    EXPECT_FALSE(Table(cars()).append(car("B", "o", bad))) << bad;
    EXPECT_FALSE(Table(cars()).update(car("B", "o", "1", bad), "number", "A1")) << bad;
    EXPECT_EQ(read("datas/cars.bas"), before) << bad;
  }
  EXPECT_TRUE(Table(cars()).append(car("B", "o", "65535", "-0")));
}

TEST_F(MendedTest, AHandleWhoseFileWasRecreatedWithOtherFieldsWritesNothing) {
  makeCars({car("A1")});
  Table stale(cars());
  ASSERT_TRUE(Table(cars()).create(registry::stationsTable().fields));
  const std::string before = read("datas/cars.bas");
  EXPECT_FALSE(stale.append(car("B")));
  EXPECT_FALSE(stale.update(car("B"), "id", "0"));
  EXPECT_FALSE(stale.remove("id", "0"));
  EXPECT_EQ(read("datas/cars.bas"), before);
}

TEST_F(MendedTest, NoTemporaryFileOutlivesAnOperation) {
  makeCars({car("A1"), car("A2")});
  ASSERT_TRUE(Table(cars()).update(car("B1"), "number", "A1"));
  ASSERT_TRUE(Table(cars()).remove("number", "A2"));
  ASSERT_TRUE(Table(cars()).append(car("A3")));
  EXPECT_EQ(list(), (std::vector<std::string>{".cars.bas.journal", ".cars.bas.lock", "cars.bas"}));
}

TEST_F(MendedTest, TemporaryFilesLeftByACrashAreIgnoredThenCleared) {
  makeCars({car("A1")});
  write("datas/models.bas", "");
  const std::vector<std::string> planted = {".cars.bas.0123456789ab.tmp", ".cars.bas.tmp",
                                            ".cars.bas.x.y.tmp"};
  for (const std::string& name : planted) write("datas/" + name, "half a rewrite");
  // Another table's, and names that only look alike, are not this table's to clear.
  const std::vector<std::string> others = {".models.bas.0123456789ab.tmp", ".cars.bas.tmp.bak",
                                           "cars.bas.1.tmp"};
  for (const std::string& name : others) write("datas/" + name, "keep");
  EXPECT_EQ(readAll(cars()).size(), 1u);
  EXPECT_EQ(leftovers().size(), 4u);  // readers leave them alone
  ASSERT_TRUE(Table(cars()).append(car("A2")));
  EXPECT_EQ(leftovers(), std::vector<std::string>{".models.bas.0123456789ab.tmp"});
  for (const std::string& name : others) EXPECT_EQ(read("datas/" + name), "keep") << name;
  EXPECT_EQ(readAll(cars()).size(), 2u);
}

// Probes the lock file from a descriptor of its own, as another process would.
int probe(const std::string& lockPath, int how) {
  const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int r = ::flock(fd, how | LOCK_NB);
  ::close(fd);
  return r;
}

TEST_F(MendedTest, WritesHoldTheLockExclusivelyAndReadersShareIt) {
  makeCars({car("A1"), car("A2")});
  const std::string lockPath = path("datas/.cars.bas.lock");
  FaultFiles watch(store::systemFileLayer());
  std::set<std::string> seen;
  watch.onCall([&](const std::string& call, int) {
    if (call != "readAt" && call != "writeAt" && call != "rename") return;
    const bool exclusiveFree = probe(lockPath, LOCK_EX) == 0;
    const bool sharedFree = probe(lockPath, LOCK_SH) == 0;
    seen.insert(call + (exclusiveFree ? " unlocked" : sharedFree ? " shared" : " exclusive"));
  });
  store::ScopedFileLayer scope(watch);
  RowList rows;
  Table reader(cars());
  EXPECT_TRUE(reader.selectContaining(rows, "id", ""));
  EXPECT_EQ(seen, (std::set<std::string>{"readAt shared"}));
  Table a(cars()), b(cars()), c(cars());
  seen.clear();
  ASSERT_TRUE(a.append(car("A3")));
  ASSERT_TRUE(b.update(car("B"), "number", "A1"));
  ASSERT_TRUE(c.remove("number", "A2"));
  EXPECT_EQ(seen, (std::set<std::string>{"readAt exclusive", "writeAt exclusive", "rename exclusive"}));
}

TEST_F(MendedTest, RemoveIsOnePassWhateverTheNumberOfMatches) {
  std::vector<store::Row> rows;
  for (int i = 0; i < 2000; ++i) rows.push_back(car("N" + std::to_string(i), i % 2 ? "odd" : "even"));
  makeCars(rows);
  FaultFiles count(store::systemFileLayer());
  int reads = 0, writes = 0;
  count.onCall([&](const std::string& call, int) {
    reads += call == "readAt";
    writes += call == "writeAt";
  });
  {
    store::ScopedFileLayer scope(count);
    ASSERT_TRUE(Table(cars()).remove("owner", "odd"));
  }
  // 312 KB of records: a handful of chunked reads and writes, not a move per match.
  EXPECT_LT(reads, 12);
  EXPECT_LT(writes, 6);
  EXPECT_EQ(readAll(cars()).size(), 1000u);
}

TEST_F(MendedTest, RecordCountNeedsOnlyReadAccess) {
  makeCars({car("A1"), car("A2")});
  FaultFiles readOnly(store::systemFileLayer());
  readOnly.refuseWrites();
  store::ScopedFileLayer scope(readOnly);
  EXPECT_EQ(Table(cars()).recordCount(), 2);
  EXPECT_FALSE(Table(cars()).append(car("A3")));
}

}  // namespace
}  // namespace storetest

namespace storetest {
namespace {

class CorruptHeaderTest : public StoreTest {};

// The count of a handle is of whole records after its header, in a file of
// `fileSize` bytes: none without a record width.
bool holdsOnlyWholeRecords(const Table& t, std::size_t fileSize) {
  const store::Result<long> counted = t.recordCount();
  if (!counted.ok()) return t.fields().empty();  // only a header that could not be read fails it
  const long count = *counted;
  if (count == 0) return true;
  return count > 0 && t.recordWidth() > 0 &&
         t.dataOffset() + static_cast<int64_t>(count) * t.recordWidth() <= static_cast<int64_t>(fileSize);
}

// Whatever byte of the header is damaged, every operation ends, stays inside
// its buffers and leaves a file that the next handle reads without harm.
TEST_F(CorruptHeaderTest, NoHeaderByteCanMakeAnOperationMisbehave) {
  const std::string p = makeCars({car("A1"), car("A2", "o", "3"), car("A3")});
  const std::string original = read("datas/cars.bas");
  for (std::size_t offset = 0; offset < 48; ++offset) {
    for (unsigned char value : {0x00, 0x01, 0x32, 0x7f, 0xff}) {
      write("datas/cars.bas", original);
      corruptByte("datas/cars.bas", offset, value);
      const std::string where = "byte " + std::to_string(offset) + " = " + std::to_string(value);
      Table t(p);
      store::RowList rows;
      // Each may fail: a damaged header is no table.
      static_cast<void>(t.selectContaining(rows, "id", ""));
      static_cast<void>(t.select(rows, "number", "A2"));
      // Each record takes at least one byte of the file; two scans.
      EXPECT_LE(rows.size(), 2 * original.size()) << where;
      EXPECT_TRUE(holdsOnlyWholeRecords(t, original.size())) << where;
      static_cast<void>(t.append(car("B")));
      static_cast<void>(t.update(car("C"), "number", "A1"));
      static_cast<void>(t.remove("cid", "3"));
      EXPECT_TRUE(holdsOnlyWholeRecords(Table(p), read("datas/cars.bas").size())) << where;
    }
  }
}

TEST_F(CorruptHeaderTest, ATruncatedLastRecordIsOverwrittenByTheNextAppend) {
  const std::string p = makeCars({car("A1"), car("A2"), car("A3")});
  truncate("datas/cars.bas", 48 + 2 * 156 + 100);
  EXPECT_EQ(Table(p).recordCount(), 2);
  ASSERT_TRUE(Table(p).append(car("A4")));
  EXPECT_EQ(read("datas/cars.bas").size(), 48u + 3 * 156);
  const std::vector<Record> all = readAll(p);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2][0], "3");  // the counter had handed out 0 to 2
  EXPECT_EQ(all[2][2], "A4");
}

}  // namespace
}  // namespace storetest
