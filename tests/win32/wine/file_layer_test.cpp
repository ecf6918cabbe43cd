// The Windows file layer's own guarantees, run under wine: a folder or a
// symbolic link in the place of a table, its journal or its lock is refused
// as no regular file and left as it was, nothing is written through a link,
// and a lock file held by another program keeps every write out until it is
// let go.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "../../store/fixture.h"
#include "store/table.h"

namespace fs = std::filesystem;
using store::Table;

namespace storetest {
namespace {

// The table and the files beside it, named as Windows names them.
class Win32FileLayerTest : public StoreTest {
 protected:
  std::string inDatas(const std::string& name) const { return path("datas\\" + name); }
  std::string cars() const { return inDatas("cars.bas"); }
  std::string lock() const { return inDatas(".cars.bas.lock"); }
  std::string journal() const { return inDatas(".cars.bas.journal"); }
};

TEST_F(Win32FileLayerTest, AFolderInThePlaceOfATableOrItsFilesIsNoRegularFile) {
  const struct {
    const char* what;
    bool tableMade;  // the table is there beside the folder
    const char* folder;
  } cases[] = {
      {"table", false, "cars.bas"},
      {"lock", true, ".cars.bas.lock"},
      {"journal", true, ".cars.bas.journal"},
  };
  for (const auto& c : cases) {
    fs::remove_all(path("datas"));
    fs::create_directory(path("datas"));
    if (c.tableMade) makeCars({car("A1")});
    const std::string before = read("datas/cars.bas");
    fs::remove(lock());
    const std::string folder = inDatas(c.folder);
    fs::create_directory(folder);
    fs::create_directory(folder + "\\inside");

    const store::Status updated = Table(cars()).update(car("A1", "changed"), "number", "A1");
    EXPECT_FALSE(updated) << c.what;
    EXPECT_EQ(updated.reason(), "not a regular file") << c.what;
    const store::Status appended = Table(cars()).append(car("B"));
    EXPECT_FALSE(appended) << c.what;
    EXPECT_EQ(appended.reason(), "not a regular file") << c.what;
    if (!c.tableMade) {
      const Table t(cars());
      EXPECT_TRUE(t.fields().empty()) << c.what;
      EXPECT_TRUE(t.damaged()) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(folder + "\\inside")) << c.what;
    if (c.tableMade) {
      EXPECT_EQ(read("datas/cars.bas"), before) << c.what;
    }
  }
}

// Making a symbolic link may need a right the user lacks; where it cannot
// be made, there is nothing to refuse.
bool linkTo(const std::string& target, const std::string& link) {
  std::error_code ec;
  fs::create_symlink(target, link, ec);
  return !ec && fs::is_symlink(link);
}

TEST_F(Win32FileLayerTest, LinksAsTheJournalOrTheLockAreRefusedAndWrittenThroughNowhere) {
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
      {".cars.bas.lock", path("elsewhere\\made.lock")},  // a lock made there would be followed
  };
  for (const auto& l : links) {
    fs::remove(lock());
    fs::remove(journal());
    const std::string name = inDatas(l.name);
    if (!linkTo(l.target, name)) GTEST_SKIP() << "no symbolic link can be made here";
    const store::Status updated = Table(cars()).update(car("A1", "changed"), "number", "A1");
    EXPECT_FALSE(updated) << name;
    EXPECT_EQ(updated.reason(), "not a regular file") << name;
    EXPECT_FALSE(Table(cars()).append(car("B"))) << name;
    EXPECT_EQ(read("victim"), "the victim's bytes") << name;
    EXPECT_FALSE(exists("elsewhere/made.lock")) << name;
    EXPECT_EQ(read("datas/cars.bas"), before) << name;
    EXPECT_TRUE(fs::is_symlink(name)) << name;
  }
}

// Another program's hold: a handle of its own on the lock file, locked
// whole with LockFileEx as the store locks it.
class ForeignLock {
 public:
  ForeignLock(const std::string& path, bool exclusive) {
    handle_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED ov = {};
    locked_ = handle_ != INVALID_HANDLE_VALUE &&
              LockFileEx(handle_, LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0), 0,
                         MAXDWORD, MAXDWORD, &ov);
  }
  ~ForeignLock() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  ForeignLock(const ForeignLock&) = delete;
  ForeignLock& operator=(const ForeignLock&) = delete;
  bool locked() const { return locked_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool locked_ = false;
};

TEST_F(Win32FileLayerTest, ALockHeldElsewhereKeepsWritesOutUntilLetGo) {
  makeCars({car("A1")});
  const std::string before = read("datas/cars.bas");
  const ScopedLockWait wait(std::chrono::milliseconds(200));
  for (const bool exclusive : {true, false}) {
    {
      ForeignLock held(lock(), exclusive);
      ASSERT_TRUE(held.locked()) << exclusive;
      const store::Status appended = Table(cars()).append(car("B"));
      EXPECT_FALSE(appended) << exclusive;
      EXPECT_EQ(appended.reason(), "in use by another program") << exclusive;
      EXPECT_FALSE(Table(cars()).update(car("A1", "changed"), "number", "A1")) << exclusive;
      EXPECT_FALSE(Table(cars()).remove("number", "A1")) << exclusive;
      EXPECT_EQ(read("datas/cars.bas"), before) << exclusive;
      // A reader shares the lock with another reader only.
      const store::Result<long> counted = Table(cars()).recordCount();
      if (exclusive) {
        EXPECT_EQ(counted.status().code(), store::Code::kInUse);
      } else {
        EXPECT_EQ(counted, 1);
      }
    }
    EXPECT_EQ(Table(cars()).recordCount(), 1) << exclusive;
  }
  EXPECT_TRUE(Table(cars()).append(car("B")));
  EXPECT_EQ(Table(cars()).recordCount(), 2);
}

}  // namespace
}  // namespace storetest
