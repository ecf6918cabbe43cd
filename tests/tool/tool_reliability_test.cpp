// The tool on hostile files and under limits: it says why it failed, never
// hangs, never dies of a signal, stays within bounded memory, and an update
// loses no other program's change.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

// Whatever happens, the tool is stopped after this many seconds.
void deadline() {
  alarm(20);
}

class Reliability : public ToolTest {};

TEST_F(Reliability, AnUpdateReadsAndWritesUnderOneHoldOfTheLock) {
  const std::string t = path("t.bas");
  ASSERT_EQ(run({"create", t, "id:2:key", "a:10", "b:10"}).status, 0);
  ASSERT_EQ(run({"append", t, "a=a", "b=b"}).status, 0);
  // Two programs change two fields of one record at once, round after round:
  // both changes must be there after each round.
  for (int round = 0; round < 40; ++round) {
    const std::string a = "a" + std::to_string(round), b = "b" + std::to_string(round);
    const pid_t other = fork();
    if (other == 0) _exit(run({"update", t, "--where", "id=0", "b=" + b}).status);
    const Result mine = run({"update", t, "--where", "id=0", "a=" + a});
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_EQ(mine.status, 0) << mine.err;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(run({"dump", t}).out, "id,a,b\r\n0," + a + "," + b + "\r\n") << "round " << round;
  }
}

TEST_F(Reliability, AFileSizeLimitFailsTheWriteWithItsReason) {
  makeRegistry();
  const std::string cars = path("cars.bas");
  const Result r = run({"append", cars, "number=A1"}, [] {
    signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_NE(run({"info", cars}).out.find("records: 0\n"), std::string::npos);
}

// The descriptor limits are set just where the read runs out: an update
// then says why, and never that no record matched.
TEST_F(Reliability, TheSystemsReasonIsPrinted) {
  makeRegistry();
  const std::string cars = path("cars.bas");
  ASSERT_EQ(run({"append", cars, "number=A1"}).status, 0);  // the lock file is there now
  const auto descriptors = [](rlim_t n) {
    return [n] {
      const rlimit limit{n, n};
      setrlimit(RLIMIT_NOFILE, &limit);
    };
  };
  const Result info = run({"info", cars}, descriptors(4));
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.err, "carbook-tool: " + cars + ": Too many open files\n");
  const Result update = run({"update", cars, "--where", "id=0", "owner=B"}, descriptors(5));
  EXPECT_EQ(update.status, 1);
  EXPECT_EQ(update.err, "carbook-tool: " + cars + ": cannot read the record: Too many open files\n");
  EXPECT_NE(run({"dump", cars}).out.find("Empty"), std::string::npos) << "the owner is as it was";
}

TEST_F(Reliability, AFifoInPlaceOfATableOrItsLockIsRefusedAtOnce) {
  makeRegistry();
  const std::string cars = path("cars.bas"), fifo = path("fifo.bas");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  std::filesystem::remove(path(".cars.bas.lock"));
  ASSERT_EQ(mkfifo(path(".cars.bas.lock").c_str(), 0666), 0);
  const std::vector<std::vector<std::string>> verbs = {
      {"info", fifo},
      {"dump", fifo},
      {"append", fifo, "x=1"},
      {"create", fifo, "id:2:key"},
      {"info", cars},
      {"dump", cars},
      {"select", cars, "id", "0"},
      {"append", cars, "number=A1"},
      {"update", cars, "--where", "id=0", "number=A1"},
      {"remove", cars, "--where", "id=0"},
  };
  for (const auto& args : verbs) {
    const Result r = run(args, deadline);
    EXPECT_EQ(r.signal, 0) << args[0] << " " << args[1];
    EXPECT_EQ(r.status, 1) << args[0] << " " << args[1] << ": " << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  }
}

TEST_F(Reliability, ALockKeptByAnotherProgramEndsTheWaitWithTheReason) {
  makeRegistry();
  const std::string cars = path("cars.bas");
  ASSERT_EQ(run({"append", cars, "number=A1"}).status, 0);
  // Another program holds the lock for longer than any wait.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(path(".cars.bas.lock").c_str(), O_RDWR);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || ::write(ready[1], "y", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  close(ready[0]);
  // A writer, and readers that must not pass an empty table for the registry's.
  const std::vector<std::vector<std::string>> verbs = {
      {"append", cars, "number=B"}, {"export", path("")}, {"info", cars}};
  std::vector<Result> results;
  for (const auto& args : verbs) results.push_back(run(args, deadline));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  for (std::size_t i = 0; i < verbs.size(); ++i) {
    SCOPED_TRACE(verbs[i][0]);
    EXPECT_EQ(results[i].signal, 0);
    EXPECT_EQ(results[i].status, 1);
    EXPECT_NE(results[i].err.find("in use by another program"), std::string::npos) << results[i].err;
  }
}

TEST_F(Reliability, AnUpdateWhoseReadFailsSaysWhyInsteadOfFindingNoRecord) {
  makeRegistry();
  const std::string cars = path("cars.bas");
  ASSERT_EQ(run({"append", cars, "number=A1"}).status, 0);
  ASSERT_EQ(mkfifo(path(".cars.bas.journal").c_str(), 0666), 0);
  const Result r = run({"update", cars, "--where", "id=0", "owner=B"}, deadline);
  std::filesystem::remove(path(".cars.bas.journal"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("no record"), std::string::npos) << r.err;
  EXPECT_NE(run({"dump", cars}).out.find("Empty"), std::string::npos) << "the owner is as it was";
}

// Memory stays bounded whatever a table's header or size says.
TEST_F(Reliability, DumpAndSelectStreamRowsInBoundedMemory) {
  // 254 fields of width 0 and one of width 1: every byte is a record of 255 cells.
  std::string header = hex("41 42 ff 00 00 00");
  for (int i = 0; i < 254; ++i) header += hex("00 00 01") + "z";
  header += hex("00 01 01") + "v";
  write("wide.bas", header + std::string(67 * 1024, 'x'));
  // The cars table's header and then a hole of 150 MB: a million records of zeros.
  write("cars.bas",
        hex("41 42 06 00 00 00 00 02 02 69 64 00 32 05 6d 6f 64 65 6c 00 32 06 6e 75 6d 62 65 72 00 "
            "32 05 6f 77 6e 65 72 00 02 03 63 69 64 00 02 03 64 69 64"));
  std::filesystem::resize_file(path("cars.bas"), 48 + 1000000ull * 156);
  const long limitKb = 256 * 1024;
  const std::vector<std::vector<std::string>> cases = {
      {"dump", path("wide.bas")},
      {"select", path("wide.bas"), "v", "x"},
      {"dump", path("cars.bas"), "--format", "json"},
      {"select", path("cars.bas"), "cid", "0"},
  };
  for (const auto& args : cases) {
    const Result r = run(args, [] {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);  // the rows themselves are not what is measured
    });
    EXPECT_EQ(r.status, 0) << args[0] << " " << args[1] << ": " << r.err;
    EXPECT_LT(r.maxResidentKb, limitKb) << args[0] << " " << args[1];
  }
}

// A verb that runs out of memory says so and exits with status 1; it is
// never aborted. Export of a registry at the format's full scale, under
// address-space limits from too small to enough.
TEST_F(Reliability, RunningOutOfMemoryIsToldNotAnAbort) {
  if (kSanitized) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
  std::string csv = "number,owner,model,station,district\n";
  for (int i = 0; i < 65535; ++i) {
    const std::string n = std::to_string(i);
    csv += "N" + n + ",Owner " + n + ",Model " + n + ",Station " + n + ",District " + n + "\n";
  }
  write("all.csv", csv);
  ASSERT_EQ(run({"import", path(""), path("all.csv")}).status, 0);
  int toldOutOfMemory = 0;
  for (rlim_t megabytes = 16; megabytes <= 64; megabytes += 8) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    const Result r = run({"export", path(""), "-o", path("out.csv")}, [megabytes] {
      const rlimit limit{megabytes << 20, megabytes << 20};
      setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(r.signal, 0) << r.err;
    if (r.status == 0) continue;
    // Below some limit the loader cannot map the libraries (libpq's among
    // them) before the program's first line: nothing of the program ran.
    if (r.status == 127 && r.err.find("error while loading shared libraries") != std::string::npos) continue;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "carbook-tool: out of memory\n");
    ++toldOutOfMemory;
  }
  EXPECT_GT(toldOutOfMemory, 0) << "the smallest limit is too small for an export of this size";
}

}  // namespace
}  // namespace tooltest
