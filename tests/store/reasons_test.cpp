// Every failed operation says why in the Status it returns: the system's
// own text, or the store's.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "fixture.h"
#include "registry/schema.h"

namespace storetest {
namespace {

using store::Table;

// Runs `op` in a child under the given resource limit; the reason it gave
// there, or "succeeded".
std::string reasonUnderLimit(int resource, rlim_t limit, const std::function<store::Status()>& op) {
  // The limit is put on a child because a lowered hard limit cannot be raised again by an ordinary
  // process and would hamper the later tests. The child's memory is its own, so the reason comes
  // back through this pipe.
  int out[2];
  if (pipe(out) != 0) return "pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    // Writing past the file-size limit raises SIGXFSZ, which kills a process by default. Ignored,
    // it lets the write fail with EFBIG, and the operation lives to report "File too large".
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    setrlimit(resource, &r);
    const store::Status done = op();
    const std::string said = done ? "succeeded" : done.reason();
    const bool written = write(out[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    // _exit runs no exit handlers and flushes no stdio buffers copied from the parent, so the
    // child leaves no second copy of the test output.
    _exit(written ? 0 : 1);
  }
  // The parent's copy of the write end must go before the loop below, or its read would never meet
  // end of file.
  close(out[1]);
  std::string said;
  char buffer[256];
  // A reason longer than 256 bytes arrives in pieces. The pipe is drained before the wait, so a
  // child with much to say cannot block on a full pipe while the parent waits for it.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  waitpid(child, nullptr, 0);
  return said;
}

class ReasonsTest : public StoreTest {
 protected:
  std::string cars() const { return registry::carsTable().pathIn(path("datas")); }
};

TEST_F(ReasonsTest, TheStoresOwnReasons) {
  makeCars({car("A1")});
  const std::string header = read("datas/cars.bas");
  // Twenty bytes keep the "AB" at the start, so this file gets past the check of the magic and
  // fails on the rest of the header, unlike the foreign and empty ones.
  write("datas/damaged.bas", header.substr(0, 20));
  write("datas/foreign.bas", "PK\3\4 not a table");
  write("datas/empty.bas", "");
  std::filesystem::create_directory(path("datas/folder.bas"));
  // The operations are only stored here and run in the loop below. The three on cars() work on the
  // same table; each must fail, so none changes what the next one finds.
  const struct {
    const char* what;
    std::function<store::Status()> op;
    const char* reason;
  } cases[] = {
      {"open: header cut short", [&] { return Table(path("datas/damaged.bas")).headerStatus(); },
       "damaged header"},
      {"open: no magic", [&] { return Table(path("datas/foreign.bas")).headerStatus(); },
       "not a table (it does not begin with \"AB\")"},
      {"exists: empty file", [&] { return Table(path("datas/empty.bas")).exists(); },
       "not a table (it does not begin with \"AB\")"},
      {"open: a folder", [&] { return Table(path("datas/folder.bas")).headerStatus(); },
       "not a regular file"},
      {"create in a missing folder",
       [&] { return Table(path("gone/t.bas")).create(registry::carsTable().fields); },
       "the folder does not exist"},
      {"append to a missing table", [&] { return Table(path("datas/none.bas")).append(car("B")); },
       "No such file or directory"},
      {"update without a match", [&] { return Table(cars()).update(car("B"), "number", "none"); },
       "no record matches"},
      {"append a number out of range", [&] { return Table(cars()).append(car("B", "o", "70000")); },
       "the value of cid is not a number from 0 to 65535"},
      {"create with no fields", [&] { return Table(path("datas/t.bas")).create({}); },
       "the format cannot hold these fields"},
  };
  for (const auto& c : cases) {
    const store::Status done = c.op();
    EXPECT_FALSE(done) << c.what;
    EXPECT_EQ(done.reason(), c.reason) << c.what;
  }
}

TEST_F(ReasonsTest, TheSystemsReasons) {
  makeCars({car("A1"), car("A2")});
  // With size + 10 as the limit, the table as it stands fits and so do ten bytes more, but not a
  // whole new record, so the append fails on its write.
  const std::size_t size = read("datas/cars.bas").size();
  // A full disk, as a file-size limit makes it.
  EXPECT_EQ(reasonUnderLimit(RLIMIT_FSIZE, size + 10, [&] { return Table(cars()).append(car("B")); }),
            "File too large");
  // A remove ends in a rename of a newly written file, so the limit of 100 bytes stops that new
  // file, though nothing is added to the table.
  EXPECT_EQ(reasonUnderLimit(RLIMIT_FSIZE, 100, [&] { return Table(cars()).remove("number", "A1"); }),
            "File too large");
  // No descriptor left for the table once the lock file has one.
  EXPECT_EQ(reasonUnderLimit(RLIMIT_NOFILE, 4, [&] { return Table(cars()).headerStatus(); }),
            "Too many open files");
}

// Each case runs twice from the same table. The first run succeeds and finds the number of the
// first call of the wanted kind; the second fails exactly that call. The reason must name it, even
// though the store makes further calls to clear up after the failure.
TEST_F(ReasonsTest, AFailedCallReportsItsOwnReasonNotThatOfTheClearingUp) {
  const struct {
    const char* call;
    std::function<store::Status()> op;
  } cases[] = {
      {"writeAt", [&] { return Table(cars()).append(car("B")); }},
      {"sync", [&] { return Table(cars()).update(car("A1", "changed"), "number", "A1"); }},
      {"rename", [&] { return Table(cars()).remove("number", "A2"); }},
  };
  for (const auto& c : cases) {
    makeCars({car("A1"), car("A2")});
    int k = 0;
    {
      // Which call of the operation is the first of its kind.
      FaultFiles counting(store::systemFileLayer());
      // n numbers the calls of all kinds together, which is what failCall takes. If the first
      // "sync" were call 7, k would become 7 and later syncs would leave it there.
      counting.onCall([&](const std::string& name, int n) {
        if (name == c.call && k == 0) k = n;
      });
      store::ScopedFileLayer scope(counting);
      ASSERT_TRUE(c.op()) << c.call;
    }
    // The counted run changed the table, so it is made anew: a second remove of "A2" would
    // otherwise find no match and never reach its rename. The counting layer's scope has ended, so
    // these calls are not counted.
    makeCars({car("A1"), car("A2")});
    FaultFiles failing(store::systemFileLayer());
    failing.failCall(k);
    store::ScopedFileLayer scope(failing);
    const store::Status done = c.op();
    EXPECT_FALSE(done) << c.call;
    EXPECT_EQ(done.reason(), std::string("injected failure of ") + c.call);
  }
}

}  // namespace
}  // namespace storetest
