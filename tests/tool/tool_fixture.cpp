/*
 * Runs the tool as a separate process inside a temporary folder made for each test, and hands back
 * its exit status, output and memory use. SetUp must come first, since the tables and the captured
 * output all live in that folder. The registry builders work through run, so their tables are
 * written by the tool itself, and the comparison helpers then read the files byte by byte.
 */
#include "tool_fixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tooltest {

// Turns pairs of digits into bytes and skips spaces: "41 42" gives "AB". A single digit left at
// the end is dropped.
std::string hex(const std::string& digits) {
  std::string out, pair;
  for (char c : digits) {
    if (c == ' ') continue;
    pair += c;
    if (pair.size() == 2) {
      out += static_cast<char>(std::stoi(pair, nullptr, 16));
      pair.clear();
    }
  }
  return out;
}

void ToolTest::SetUp() {
  std::string templ = (std::filesystem::temp_directory_path() / "carbook-tool-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the buffer must be writable and holds the folder's real
  // name afterwards.
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  dir_ = templ;
}

void ToolTest::TearDown() {
  std::filesystem::remove_all(dir_);
}

// A file that cannot be opened reads as an empty string; use exists to tell a missing file from an
// empty one.
std::string ToolTest::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ToolTest::write(const std::string& name, const std::string& bytes) const {
  // The unnamed stream closes at the end of this statement, so the bytes are in the file before a
  // later run opens it.
  std::ofstream(path(name), std::ios::binary) << bytes;
}

bool ToolTest::exists(const std::string& name) const {
  return std::filesystem::exists(path(name));
}

void ToolTest::makeRegistry() const {
  const Result r = run({"create-registry", dir_});
  ASSERT_EQ(r.status, 0) << r.err;
}

void ToolTest::ok(const std::vector<std::string>& args) const {
  const Result r = run(args);
  ASSERT_EQ(r.status, 0) << testing::PrintToString(args) << ": " << r.err;
}

// Takes a name within the test's folder but returns the full path, which is what the tool's
// command line needs.
std::string ToolTest::emptyRegistry(const std::string& dir) const {
  std::filesystem::create_directories(path(dir));
  ok({"create-registry", path(dir)});
  return path(dir);
}

// Gives a registry with a past: records added, changed, removed and added again, in a fixed order
// that yields the same tables each time. Two stations belong to each district, so car 19 stands at
// station 19 % 12 = 7, in district 7 / 2 = 3.
std::string ToolTest::workedRegistry(const std::string& dir) const {
  const std::string at = emptyRegistry(dir);
  const auto table = [&at](const char* name) { return at + "/" + name; };
  for (int d = 0; d < 6; ++d) ok({"append", table("districts.bas"), "district=Район " + std::to_string(d)});
  for (int s = 0; s < 12; ++s)
    ok({"append", table("stations.bas"), "station=Стоянка " + std::to_string(s),
        "sid=" + std::to_string(s / 2)});
  for (int m = 0; m < 4; ++m) ok({"append", table("models.bas"), "model=Модель " + std::to_string(m)});
  const auto addCar = [&](int c, int station) {
    ok({"append", table("cars.bas"), "model=Модель " + std::to_string(c % 4), "number=А" + std::to_string(c),
        "owner=Владелец " + std::to_string(c % 7), "cid=" + std::to_string(station),
        "did=" + std::to_string(station / 2)});
  };
  for (int c = 0; c < 48; ++c) addCar(c, c % 12);
  // Cars 0, 5, 10 and so on to 45 get new owners before the removal by owner below. Cars 10 and 45
  // had "Владелец 3" and so escape it.
  for (int c = 0; c < 48; c += 5)
    ok({"update", table("cars.bas"), "--where", "number=А" + std::to_string(c),
        "owner=Новый " + std::to_string(c)});
  ok({"update", table("stations.bas"), "--where", "id=3", "station=Переименована"});
  ok({"update", table("models.bas"), "--where", "id=1", "model=Другая"});
  ok({"update", table("districts.bas"), "--where", "id=5", "district=Новый район"});
  ok({"remove", table("cars.bas"), "--where", "owner=Владелец 3"});
  // Cars go before their stations, and stations before their district, so no step leaves a record
  // naming one that is gone.
  ok({"remove", table("cars.bas"), "--where", "did=2"});
  ok({"remove", table("stations.bas"), "--where", "sid=2"});
  ok({"remove", table("districts.bas"), "--where", "id=2"});
  ok({"remove", table("models.bas"), "--where", "id=3"});
  // Stations 11 and 1, in districts 5 and 0, both outlast the removals above.
  for (int c = 48; c < 60; ++c) addCar(c, c % 2 == 0 ? 11 : 1);
  return at;
}

std::map<std::string, std::string> ToolTest::tables(const std::string& dir) const {
  std::map<std::string, std::string> out;
  for (const char* table : {"districts.bas", "stations.bas", "models.bas", "cars.bas"}) {
    const std::string name = dir + "/" + table;
    // A missing table is left out, so the size of the map tells how many tables exist.
    if (exists(name)) out[table] = read(name);
  }
  return out;
}

// An empty result means no difference; otherwise only the first differing table is described. A
// table missing from both folders counts as equal.
std::string ToolTest::tableDifference(const std::string& a, const std::string& b) const {
  for (const char* table : {"districts.bas", "stations.bas", "models.bas", "cars.bas"}) {
    const std::string one = a + "/" + table, other = b + "/" + table;
    if (!exists(one) || !exists(other)) {
      if (exists(one) != exists(other)) return std::string(table) + " is in one folder only";
      continue;
    }
    const std::string x = read(one), y = read(other);
    if (x == y) continue;
    // Ends as the length of the common beginning. If one file merely continues the other, that is
    // the shorter one's size.
    std::size_t at = 0;
    while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
    return std::string(table) + ": " + std::to_string(x.size()) + " and " + std::to_string(y.size()) +
           " bytes, the first difference at byte " + std::to_string(at);
  }
  return "";
}

Result ToolTest::run(const std::vector<std::string>& args, const std::function<void()>& beforeExec) const {
  // Named by this process, so runs from several test processes at once do not meet.
  static int runs = 0;
  const std::string tag = std::to_string(getpid()) + "." + std::to_string(++runs);
  const std::string outPath = path(".out" + tag), errPath = path(".err" + tag);
  std::vector<std::string> all = {CARBOOK_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  // The pointers lead into the strings of `all`, which must not change from here on; execv needs
  // the null pointer at the end.
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The tool starts with stdin, stdout and stderr only, whatever the test
    // runner left open.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // Runs in the child, after the output files are open, so a limit set here binds the tool and
    // not the test process.
    if (beforeExec) beforeExec();
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  Result r;
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where getrusage would mix in earlier runs.
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    r.maxResidentKb = usage.ru_maxrss;
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  }
  r.out = read(".out" + tag);
  r.err = read(".err" + tag);
  // The captured output is removed so that it does not show up when a test lists the folder.
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return r;
}

}  // namespace tooltest
