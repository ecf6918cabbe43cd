// A folder shared by the members of one group, as the users themselves
// write to it: each rewrite is made by whoever writes, who may not give the
// file to its old owner, and the table must stay in the group so that the
// next member can still write it.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

namespace fs = std::filesystem;
using store::Table;

constexpr gid_t kShared = 23456;

// Runs `op` in a child process as user `uid`, whose own group is `uid` and
// who is also a member of kShared; whether it succeeded.
bool asMember(uid_t uid, const std::function<store::Status()>& op) {
  const pid_t child = fork();
  if (child == 0) {
    const gid_t groups[] = {kShared};
    const bool dropped = setgroups(1, groups) == 0 && setgid(uid) == 0 && setuid(uid) == 0;
    umask(002);
    _exit(dropped && op() ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SharedGroupTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
  struct stat statOfCars() const {
    struct stat st {};
    EXPECT_EQ(::stat(cars().c_str(), &st), 0);
    return st;
  }
};

// The folder has no set-group-id bit, so a file a member creates is of the
// member's own group until the store gives it the table's.
TEST_F(SharedGroupTest, EveryMemberCanWriteAfterAnotherMembersRewrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
  const fs::path datas = path("datas");
  fs::permissions(datas.parent_path(), fs::perms(0755));
  ASSERT_EQ(::chown(datas.c_str(), 0, kShared), 0);
  ASSERT_EQ(::chmod(datas.c_str(), 0775), 0);
  makeCars({car("A1"), car("A2"), car("A3")});
  for (const std::string name : {"cars.bas", ".cars.bas.lock"}) {
    const std::string file = path("datas/" + name);
    ASSERT_EQ(::chown(file.c_str(), 12345, kShared), 0) << name;
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0) << name;
  }

  const struct {
    uid_t user;
    const char* what;
    std::function<store::Status()> op;
  } turns[] = {
      {12346, "remove", [&] { return Table(cars()).remove("number", "A2"); }},
      {12347, "append", [&] { return Table(cars()).append(car("C1")); }},
      {12347, "remove", [&] { return Table(cars()).remove("number", "A3"); }},
      {12346, "update", [&] { return Table(cars()).update(car("A1", "changed"), "number", "A1"); }},
      {12347, "update", [&] { return Table(cars()).update(car("A1", "again"), "number", "A1"); }},
      {12345, "append", [&] { return Table(cars()).append(car("D1")); }},
      {12345, "update", [&] { return Table(cars()).update(car("D1", "changed"), "number", "D1"); }},
      {12346, "update", [&] { return Table(cars()).update(car("C1", "changed"), "number", "C1"); }},
  };
  for (const auto& turn : turns) {
    EXPECT_TRUE(asMember(turn.user, turn.op)) << "user " << turn.user << ": " << turn.what;
    const struct stat st = statOfCars();
    EXPECT_EQ(st.st_gid, kShared) << "after user " << turn.user << ": " << turn.what;
    EXPECT_EQ(st.st_mode & 07777, 0664u) << "after user " << turn.user << ": " << turn.what;
  }
  std::vector<std::string> owners;
  for (const Record& r : readAll(cars())) owners.push_back(r[2] + " " + r[3]);
  EXPECT_EQ(owners, (std::vector<std::string>{"A1 again", "C1 changed", "D1 changed"}));
  // The journal the updates take in turn is the table's: its mode and group.
  struct stat journal {};
  ASSERT_EQ(::stat(path("datas/.cars.bas.journal").c_str(), &journal), 0);
  EXPECT_EQ(journal.st_gid, kShared);
  EXPECT_EQ(journal.st_mode & 07777, 0664u);
}

}  // namespace
}  // namespace storetest
