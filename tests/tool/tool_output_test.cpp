// Where the tool's output goes: a reader whose output waits keeps no writer
// out, and `export -o` neither writes through nor replaces what it must not.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

namespace fs = std::filesystem;

// Whatever happens, the tool is stopped after this many seconds.
void deadline() {
  alarm(20);
}

bool isFifo(const std::string& file) {
  struct stat st;
  return lstat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class Output : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    ASSERT_EQ(run({"demo", path("d")}).status, 0);
    datas = path("d/datas");
    cars = datas + "/cars.bas";
  }
  std::string datas, cars;
};

TEST_F(Output, AReaderWhoseOutputWaitsKeepsNoWriterOut) {
  const std::string before = run({"dump", cars}).out;
  ASSERT_GT(before.size(), 100000u) << "more than a pipe holds";
  // `dump | less` with the pager asleep: a pipe that no one reads.
  const std::string fifo = path("pager");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int pager = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(pager, 0);
  const pid_t reader = fork();
  if (reader == 0) {
    _exit(run({"dump", cars}, [&fifo] {
            deadline();
            const int out = open(fifo.c_str(), O_WRONLY);
            dup2(out, 1);
          }).status);
  }
  // Until the pipe is full, and the reader waits on it.
  const int capacity = fcntl(pager, F_GETPIPE_SZ);
  int queued = 0;
  for (int i = 0; i < 1000 && queued < capacity; ++i) {
    usleep(10000);
    ioctl(pager, FIONREAD, &queued);
  }
  EXPECT_EQ(queued, capacity);

  const Result update = run({"update", cars, "--where", "id=0", "owner=Сидоров"}, deadline);

  std::string printed;
  const int flags = fcntl(pager, F_GETFL);
  fcntl(pager, F_SETFL, flags & ~O_NONBLOCK);
  char buffer[65536];
  for (ssize_t n; (n = ::read(pager, buffer, sizeof buffer)) > 0;)
    printed.append(buffer, static_cast<std::size_t>(n));
  close(pager);
  int status = -1;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);

  EXPECT_EQ(update.status, 0) << update.err;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(printed, before) << "the reader prints the table as it read it";
  EXPECT_NE(run({"select", cars, "id", "0"}).out.find("Сидоров"), std::string::npos);
}

TEST_F(Output, ExportRefusesTheRegistrysOwnFiles) {
  ASSERT_EQ(run({"update", cars, "--where", "id=0", "owner=x"}).status, 0);  // a lock file beside it now
  fs::create_symlink(cars, path("link-to-cars"));
  const std::vector<std::string> names = {cars,
                                          datas + "/stations.bas",
                                          datas + "/../datas/./districts.bas",
                                          path("link-to-cars"),
                                          datas + "/.cars.bas.lock",
                                          datas + "/.cars.bas.journal"};
  const bool hadJournal = exists("d/datas/.cars.bas.journal");
  const std::string journal = hadJournal ? read("d/datas/.cars.bas.journal") : "";
  std::vector<std::string> tables;
  for (const char* t : {"districts.bas", "stations.bas", "models.bas", "cars.bas", ".cars.bas.lock"})
    tables.push_back(read("d/datas/" + std::string(t)));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Result r = run({"export", datas, "-o", name});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("registry's own files"), std::string::npos) << r.err;
  }
  EXPECT_EQ(exists("d/datas/.cars.bas.journal"), hadJournal);
  EXPECT_EQ(hadJournal ? read("d/datas/.cars.bas.journal") : "", journal);
  std::size_t i = 0;
  for (const char* t : {"districts.bas", "stations.bas", "models.bas", "cars.bas", ".cars.bas.lock"})
    EXPECT_TRUE(read("d/datas/" + std::string(t)) == tables[i++]) << t << " changed";
  EXPECT_TRUE(fs::is_symlink(path("link-to-cars")));
}

TEST_F(Output, ExportWritesThroughNothingPlantedBesideItsFile) {
  // What another user of the folder could leave at the name of a temporary
  // file beside the output: a link to a file of theirs, and a FIFO.
  write("victim", "someone else's");
  fs::create_symlink(path("victim"), path("cars.csv.export-tmp"));
  ASSERT_EQ(mkfifo(path("out.csv.export-tmp").c_str(), 0666), 0);
  for (const char* name : {"cars.csv", "out.csv"}) {
    const Result r = run({"export", datas, "-o", path(name)}, deadline);
    EXPECT_EQ(r.signal, 0) << name;
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(read(name), run({"export", datas}).out) << name;
  }
  EXPECT_EQ(read("victim"), "someone else's");
  // Nothing of the export's own is left beside its file.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path(""))) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cars.csv", "cars.csv.export-tmp", "d", "out.csv",
                                             "out.csv.export-tmp", "victim"}));
}

TEST_F(Output, ExportReplacesAFileWholeWithANewFilesPermissions) {
  write("cars.csv", "old");
  ASSERT_EQ(chmod(path("cars.csv").c_str(), 0600), 0);
  const mode_t mask = umask(022);
  const Result r = run({"export", datas, "-o", path("cars.csv")});
  umask(mask);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("cars.csv"), run({"export", datas}).out);
  EXPECT_EQ(fs::status(path("cars.csv")).permissions(), fs::perms(0644));

  // A write that fails leaves the file as it was, and nothing beside it.
  const Result cut = run({"export", datas, "-o", path("cars.csv")}, [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("File too large"), std::string::npos) << cut.err;
  EXPECT_EQ(read("cars.csv"), run({"export", datas}).out);
  EXPECT_EQ(std::distance(fs::directory_iterator(path("")), fs::directory_iterator()), 2);
}

TEST_F(Output, ExportWritesToAFifoAndLeavesItThere) {
  const std::string fifo = path("out");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The other end: a process that copies what comes through into a file.
  const pid_t reader = fork();
  if (reader == 0) {
    deadline();
    const int in = open(fifo.c_str(), O_RDONLY);
    const int out = open(path("got").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char buffer[65536];
    for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;)
      if (::write(out, buffer, static_cast<std::size_t>(n)) != n) _exit(1);
    _exit(0);
  }
  const Result r = run({"export", datas, "--format", "json", "-o", fifo}, deadline);
  int status = -1;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(isFifo(fifo));
  EXPECT_EQ(read("got"), run({"export", datas, "--format", "json"}).out);
}

// A character device (a twin of /dev/null) stays a device: as root, the
// rename of a finished file would replace the node itself.
TEST_F(Output, ExportWritesToACharacterDeviceAndLeavesItThere) {
  const std::string device = path("null");
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  const Result r = run({"export", datas, "-o", device});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
}

// Only where /dev/null cannot be replaced: root has the device twin above.
TEST_F(Output, ExportToDevNullSucceeds) {
  if (geteuid() == 0) GTEST_SKIP() << "root: the twin of /dev/null is tested instead";
  const Result r = run({"export", datas, "-o", "/dev/null"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace tooltest
