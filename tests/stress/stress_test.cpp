// Four processes doing a random mix of every write on one datas folder for
// a bounded time, one of them killed with SIGKILL at a random moment every
// few milliseconds and replaced by a new one. Afterwards carbook-tool check
// finds nothing, every id is distinct, every record a process was told was
// written is there as it was last written, and none that it was told was
// removed.
//
// Each process keeps a journal: a line before each operation naming every
// record it touches and the state it takes it from and to, and a line after
// the store said yes. A process killed between the two lines leaves that one
// operation either done or not; every other state is known exactly.
//
// Now and then every process tries to add a car with one of a few shared
// numbers, the way two copies of the window add one car at once: the check
// that no car has the number and the append under one hold of the cars
// table's lock (a WriteScope), so check finds no number held twice.
//
// CARBOOK_STRESS_SECONDS sets the time (default 15).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "registry/schema.h"
#include "store/row.h"
#include "store/table.h"
#include "store/write_scope.h"

namespace {

namespace fs = std::filesystem;
namespace field = registry::field;

constexpr int kWorkers = 4;
constexpr char kAbsent[] = "-";
constexpr std::size_t kSharedNumbers = 6;  // numbers every process tries to add

enum Exit : int { kStopped = 0, kWriteFailed = 3, kLostOwnRecord = 4, kReadFailed = 5 };

volatile sig_atomic_t stopRequested = 0;

int stressSeconds() {
  const char* s = std::getenv("CARBOOK_STRESS_SECONDS");
  return s && std::atoi(s) > 0 ? std::atoi(s) : 15;
}

// Lines appended with one write(2) each, so a kill leaves whole lines.
class Journal {
 public:
  explicit Journal(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644)) {}
  ~Journal() { ::close(fd_); }
  void line(const std::string& text) const {
    const std::string l = text + "\n";
    if (::write(fd_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) _exit(kWriteFailed);
  }

 private:
  int fd_;
};

// One record's change inside an operation: table, key, from, to.
struct Touch {
  std::string table, key, from, to;
};

// A worker's own records. Keys carry the worker and its incarnation, so no
// two processes ever touch one record; names carry the version "#v".
class Worker {
 public:
  Worker(const std::string& datas, const std::string& journal, int slot, int incarnation, unsigned seed)
      : datas_(datas), journal_(journal), rng_(seed) {
    prefix_ = "w" + std::to_string(slot) + "k" + std::to_string(incarnation) + "n";
  }

  [[noreturn]] void run() {
    while (!stopRequested) step();
    _exit(kStopped);
  }

 private:
  struct District {
    std::string key;
    int version;
    unsigned id;
  };
  struct Station {
    std::string key;
    int version;
    unsigned id, district;
  };
  struct Model {
    std::string key;
    int version;
  };
  struct Car {
    std::string key;
    int version;
    unsigned station, district;
  };

  std::string path(const registry::TableSchema& s) const { return s.pathIn(datas_); }
  static std::string named(const std::string& key, int version) {
    return key + "#" + std::to_string(version);
  }
  std::string newKey(char table) { return table + prefix_ + std::to_string(serial_++); }
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  // Journals the operation around `write`; a refusal ends the process.
  template <typename Write>
  void operation(const std::vector<Touch>& touches, Write write) {
    const std::string id = std::to_string(op_++);
    std::string before = "B " + id;
    for (const Touch& t : touches) before += " " + t.table + " " + t.key + " " + t.from + " " + t.to;
    journal_.line(before);
    if (!write()) _exit(kWriteFailed);
    journal_.line("A " + id);
  }

  // The id the store gave the record just appended with this name.
  unsigned idOf(const registry::TableSchema& s, const std::string& nameField, const std::string& name) {
    store::RowList rows;
    if (!store::Table(path(s)).select(rows, nameField, name)) _exit(kReadFailed);
    if (rows.size() != 1) _exit(kLostOwnRecord);
    return static_cast<unsigned>(std::stoul(rows.front().get(field::kId)));
  }

  static store::Row stationRow(const Station& s) {
    store::Row row;
    row.add(field::kStation, 50).setValue(named(s.key, s.version));
    row.add(field::kStationDistrict, 2).setValue(std::to_string(s.district));
    return row;
  }
  static store::Row carRow(const Car& c) {
    store::Row row;
    row.add(field::kModel, 50).setValue("m" + std::to_string(c.version));
    row.add(field::kNumber, 50).setValue(c.key);
    row.add(field::kOwner, 50).setValue("#" + std::to_string(c.version));
    row.add(field::kCarStation, 2).setValue(std::to_string(c.station));
    row.add(field::kCarDistrict, 2).setValue(std::to_string(c.district));
    return row;
  }
  static store::Row nameRow(const char* nameField, const std::string& name) {
    store::Row row;
    row.add(nameField, 50).setValue(name);
    return row;
  }

  void step() {
    switch (pick(16)) {
      case 0:
        addDistrict();
        break;
      case 1:
        addStation();
        break;
      case 2:
        addModel();
        break;
      case 3:
      case 4:
        addCar();
        break;
      case 5:
        renameDistrict();
        break;
      case 6:
        renameStation();
        break;
      case 7:
        renameModel();
        break;
      case 8:
        changeCar();
        break;
      case 9:
        removeCar();
        break;
      case 10:
        pick(2) ? removeModel() : removeTwoModels();
        break;
      case 12:
      case 13:
      case 14:
        addSharedCar();
        break;
      case 15:
        removeSharedCar();
        break;
      case 11:
        pick(3) == 0 ? removeDistrict() : removeStation();
        break;
    }
  }

  void addDistrict() {
    District d{newKey('D'), 0, 0};
    const std::string name = named(d.key, 0);
    operation({{"districts", d.key, kAbsent, "0"}}, [&] {
      return store::Table(path(registry::districtsTable())).append(nameRow(field::kDistrict, name));
    });
    d.id = idOf(registry::districtsTable(), field::kDistrict, name);
    districts_.push_back(d);
  }

  void addStation() {
    if (districts_.empty()) return addDistrict();
    Station s{newKey('S'), 0, 0, districts_[pick(districts_.size())].id};
    operation({{"stations", s.key, kAbsent, "0"}},
              [&] { return store::Table(path(registry::stationsTable())).append(stationRow(s)); });
    s.id = idOf(registry::stationsTable(), field::kStation, named(s.key, 0));
    stations_.push_back(s);
  }

  void addModel() {
    Model m{newKey('M'), 0};
    operation({{"models", m.key, kAbsent, "0"}}, [&] {
      return store::Table(path(registry::modelsTable())).append(nameRow(field::kModel, named(m.key, 0)));
    });
    models_.push_back(m);
  }

  void addCar() {
    if (stations_.empty()) return addStation();
    const Station& s = stations_[pick(stations_.size())];
    Car c{newKey('C'), 0, s.id, s.district};
    operation({{"cars", c.key, kAbsent, "0"}},
              [&] { return store::Table(path(registry::carsTable())).append(carRow(c)); });
    cars_.push_back(c);
  }

  // A car whose number may be taken by another process: added only when no
  // car has it, both under the lock. Its owner names this attempt, which is
  // the record's key in the journal.
  void addSharedCar() {
    if (stations_.empty()) return addStation();
    const Station& s = stations_[pick(stations_.size())];
    Car c{"@" + newKey('X'), 0, s.id, s.district};
    // A fresh set of numbers every tenth of a second, the same for every process.
    const auto round = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count() /
                       100;
    const std::string number = "X" + std::to_string(round) + "-" + std::to_string(pick(kSharedNumbers));
    store::Table cars(path(registry::carsTable()));
    store::WriteScope scope(cars);
    if (!scope) _exit(kWriteFailed);
    store::RowList holders;
    if (!cars.select(holders, field::kNumber, number)) _exit(kReadFailed);
    if (!holders.empty()) return;
    // A moment between the check and the write, as a window's handler has:
    // without the scope's hold another process would slip in here.
    std::this_thread::sleep_for(std::chrono::microseconds(pick(1000)));
    store::Row row;
    row.add(field::kModel, 50).setValue("m0");
    row.add(field::kNumber, 50).setValue(number);
    row.add(field::kOwner, 50).setValue(c.key);
    row.add(field::kCarStation, 2).setValue(std::to_string(c.station));
    row.add(field::kCarDistrict, 2).setValue(std::to_string(c.district));
    operation({{"shared", c.key, kAbsent, "0"}}, [&] { return cars.append(row); });
    shared_.push_back(c);
  }

  // Frees a shared number again, by this attempt's owner, which no other car has.
  void removeSharedCar() {
    if (shared_.empty()) return;
    const std::size_t i = pick(shared_.size());
    const Car c = shared_[i];
    operation({{"shared", c.key, "0", kAbsent}},
              [&] { return store::Table(path(registry::carsTable())).remove(field::kOwner, c.key); });
    shared_.erase(shared_.begin() + static_cast<long>(i));
  }

  void renameDistrict() {
    if (districts_.empty()) return;
    District& d = districts_[pick(districts_.size())];
    const std::string old = named(d.key, d.version);
    operation({{"districts", d.key, std::to_string(d.version), std::to_string(d.version + 1)}}, [&] {
      return store::Table(path(registry::districtsTable()))
          .update(nameRow(field::kDistrict, named(d.key, d.version + 1)), field::kDistrict, old);
    });
    ++d.version;
  }

  void renameStation() {
    if (stations_.empty()) return;
    Station& s = stations_[pick(stations_.size())];
    Station renamed = s;
    ++renamed.version;
    operation({{"stations", s.key, std::to_string(s.version), std::to_string(renamed.version)}}, [&] {
      return store::Table(path(registry::stationsTable()))
          .update(stationRow(renamed), field::kId, std::to_string(s.id));
    });
    s = renamed;
  }

  void renameModel() {
    if (models_.empty()) return;
    Model& m = models_[pick(models_.size())];
    const std::string old = named(m.key, m.version);
    operation({{"models", m.key, std::to_string(m.version), std::to_string(m.version + 1)}}, [&] {
      return store::Table(path(registry::modelsTable()))
          .update(nameRow(field::kModel, named(m.key, m.version + 1)), field::kModel, old);
    });
    ++m.version;
  }

  void changeCar() {
    if (cars_.empty()) return;
    Car& c = cars_[pick(cars_.size())];
    Car changed = c;
    ++changed.version;
    operation({{"cars", c.key, std::to_string(c.version), std::to_string(changed.version)}}, [&] {
      return store::Table(path(registry::carsTable())).update(carRow(changed), field::kNumber, c.key);
    });
    c = changed;
  }

  void removeCar() {
    if (cars_.empty()) return;
    const std::size_t i = pick(cars_.size());
    const Car c = cars_[i];
    operation({{"cars", c.key, std::to_string(c.version), kAbsent}},
              [&] { return store::Table(path(registry::carsTable())).remove(field::kNumber, c.key); });
    cars_.erase(cars_.begin() + static_cast<long>(i));
  }

  void removeModel() {
    if (models_.empty()) return;
    const std::size_t i = pick(models_.size());
    const Model m = models_[i];
    operation({{"models", m.key, std::to_string(m.version), kAbsent}}, [&] {
      return store::Table(path(registry::modelsTable())).remove(field::kModel, named(m.key, m.version));
    });
    models_.erase(models_.begin() + static_cast<long>(i));
  }

  // One removal of any of two names.
  void removeTwoModels() {
    if (models_.size() < 2) return;
    const std::size_t i = pick(models_.size() - 1);
    const Model a = models_[i], b = models_[i + 1];
    operation({{"models", a.key, std::to_string(a.version), kAbsent},
               {"models", b.key, std::to_string(b.version), kAbsent}},
              [&] {
                return store::Table(path(registry::modelsTable()))
                    .removeAny(field::kModel, {named(a.key, a.version), named(b.key, b.version)});
              });
    models_.erase(models_.begin() + static_cast<long>(i), models_.begin() + static_cast<long>(i) + 2);
  }

  // Removes, by a reference field, every car whose `member` is `id`: one
  // operation touching each of them.
  void removeCarsWhere(const char* refField, unsigned Car::*member, unsigned id) {
    std::vector<Touch> touches;
    for (const Car& c : cars_)
      if (c.*member == id) touches.push_back({"cars", c.key, std::to_string(c.version), kAbsent});
    for (const Car& c : shared_)
      if (c.*member == id) touches.push_back({"shared", c.key, "0", kAbsent});
    operation(touches,
              [&] { return store::Table(path(registry::carsTable())).remove(refField, std::to_string(id)); });
    cars_.erase(std::remove_if(cars_.begin(), cars_.end(), [&](const Car& c) { return c.*member == id; }),
                cars_.end());
    shared_.erase(
        std::remove_if(shared_.begin(), shared_.end(), [&](const Car& c) { return c.*member == id; }),
        shared_.end());
  }

  // Children first, so a kill between the steps leaves no reference to a
  // record that is gone.
  void removeStation() {
    if (stations_.empty()) return;
    const std::size_t i = pick(stations_.size());
    const Station s = stations_[i];
    removeCarsWhere(field::kCarStation, &Car::station, s.id);
    operation({{"stations", s.key, std::to_string(s.version), kAbsent}}, [&] {
      return store::Table(path(registry::stationsTable())).remove(field::kId, std::to_string(s.id));
    });
    stations_.erase(stations_.begin() + static_cast<long>(i));
  }

  void removeDistrict() {
    if (districts_.empty()) return;
    const std::size_t i = pick(districts_.size());
    const District d = districts_[i];
    removeCarsWhere(field::kCarDistrict, &Car::district, d.id);
    std::vector<Touch> touches;
    for (const Station& s : stations_)
      if (s.district == d.id) touches.push_back({"stations", s.key, std::to_string(s.version), kAbsent});
    operation(touches, [&] {
      return store::Table(path(registry::stationsTable()))
          .remove(field::kStationDistrict, std::to_string(d.id));
    });
    stations_.erase(std::remove_if(stations_.begin(), stations_.end(),
                                   [&](const Station& s) { return s.district == d.id; }),
                    stations_.end());
    operation({{"districts", d.key, std::to_string(d.version), kAbsent}}, [&] {
      return store::Table(path(registry::districtsTable())).remove(field::kDistrict, named(d.key, d.version));
    });
    districts_.erase(districts_.begin() + static_cast<long>(i));
  }

  std::string datas_;
  Journal journal_;
  std::mt19937 rng_;
  std::string prefix_;
  int serial_ = 0;
  long op_ = 0;
  std::vector<District> districts_;
  std::vector<Station> stations_;
  std::vector<Model> models_;
  std::vector<Car> cars_;
  std::vector<Car> shared_;  // cars of shared numbers this process added
};

void onTerm(int) {
  stopRequested = 1;
}

// The states each record may be in, from every journal.
struct Expectations {
  std::map<std::string, std::set<std::string>> allowed;  // "table key" -> states
  long acknowledged = 0;                                 // operations the store said yes to
  std::vector<std::string> errors;

  void read(const std::string& journalPath) {
    std::ifstream in(journalPath);
    std::vector<std::pair<std::string, std::vector<Touch>>> ops;
    std::set<std::string> acked;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind, id;
      words >> kind >> id;
      if (kind == "A") {
        acked.insert(id);
        continue;
      }
      std::vector<Touch> touches;
      Touch t;
      while (words >> t.table >> t.key >> t.from >> t.to) touches.push_back(t);
      ops.emplace_back(id, touches);
    }
    acknowledged += static_cast<long>(acked.size());
    std::map<std::string, std::string> state;  // what each record is after the acknowledged operations
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const bool done = acked.count(ops[i].first) != 0;
      if (!done && i + 1 != ops.size())
        errors.push_back(journalPath + ": operation without answer before the last");
      for (const Touch& t : ops[i].second) {
        const std::string record = t.table + " " + t.key;
        const auto known = state.find(record);
        const std::string from = known == state.end() ? kAbsent : known->second;
        if (from != t.from)
          errors.push_back(journalPath + ": " + record + " taken from " + t.from + ", was " + from);
        state[record] = t.to;
        allowed[record] = done ? std::set<std::string>{t.to} : std::set<std::string>{t.from, t.to};
      }
    }
  }
};

// Every record of the four tables as "table key" -> its version.
std::map<std::string, std::vector<std::string>> found(const std::string& datas) {
  std::map<std::string, std::vector<std::string>> out;
  const auto take = [&](const registry::TableSchema& s, const char* table, const char* nameField) {
    store::RowList rows;
    const store::Status read = store::Table(s.pathIn(datas)).selectContaining(rows, field::kId, "");
    EXPECT_TRUE(read) << s.fileName << ": " << read.reason();
    for (const store::Row& row : rows) {
      const std::string name = row.get(nameField);
      const auto hash = name.find('#');
      out[std::string(table) + " " + name.substr(0, hash)].push_back(
          hash == std::string::npos ? "?" : name.substr(hash + 1));
    }
  };
  take(registry::districtsTable(), "districts", field::kDistrict);
  take(registry::stationsTable(), "stations", field::kStation);
  take(registry::modelsTable(), "models", field::kModel);
  store::RowList cars;
  const store::Status read =
      store::Table(registry::carsTable().pathIn(datas)).selectContaining(cars, field::kId, "");
  EXPECT_TRUE(read) << "cars.bas: " << read.reason();
  for (const store::Row& row : cars) {
    const std::string owner = row.get(field::kOwner);
    if (!owner.empty() && owner[0] == '@') {
      out["shared " + owner].push_back(row.get(field::kModel) == "m0" ? "0" : "torn");
      continue;
    }
    const std::string version = owner.size() > 1 && owner[0] == '#' ? owner.substr(1) : "?";
    // The model text goes with the version: a torn record would mix them.
    out["cars " + row.get(field::kNumber)].push_back(row.get(field::kModel) == "m" + version ? version
                                                                                             : "torn");
  }
  return out;
}

std::string runCheck(const std::string& datas, int& status) {
  const std::string out = datas + "/../check.out";
  const std::string command = std::string(CARBOOK_TOOL) + " check " + datas + " >" + out + " 2>&1";
  const int raw = std::system(command.c_str());
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(out);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Stress : public testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "carbook-stress-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    datas_ = dir_ + "/datas";
    fs::create_directory(datas_);
    for (const registry::TableSchema* s : {&registry::districtsTable(), &registry::modelsTable(),
                                           &registry::stationsTable(), &registry::carsTable()})
      ASSERT_TRUE(store::Table(s->pathIn(datas_)).create(s->fields));
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  pid_t spawn(int slot, int incarnation, unsigned seed) {
    const std::string journal = dir_ + "/journal-" + std::to_string(slot) + "-" + std::to_string(incarnation);
    journals_.push_back(journal);
    // SIGTERM waits until the new process has its handler: a stop asked
    // for at once still lets it finish its operation.
    sigset_t term, previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &previous);
    const pid_t pid = fork();
    if (pid == 0) {
      struct sigaction sa = {};
      sa.sa_handler = onTerm;
      sa.sa_flags = SA_RESTART;
      sigaction(SIGTERM, &sa, nullptr);
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      Worker(datas_, journal, slot, incarnation, seed ^ static_cast<unsigned>(slot * 7919 + incarnation))
          .run();
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return pid;
  }

  std::string dir_, datas_;
  std::vector<std::string> journals_;
};

TEST_F(Stress, FourProcessesKilledAtRandomLoseNothing) {
  const unsigned seed = static_cast<unsigned>(std::random_device{}());
  SCOPED_TRACE("seed " + std::to_string(seed) + ", folder " + dir_);
  std::mt19937 rng(seed);
  pid_t pids[kWorkers];
  int incarnations[kWorkers] = {};
  for (int i = 0; i < kWorkers; ++i) pids[i] = spawn(i, incarnations[i]++, seed);

  long kills = 0;
  std::vector<std::string> failures;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(stressSeconds());
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 80000)(rng)));
    const int slot = std::uniform_int_distribution<int>(0, kWorkers - 1)(rng);
    kill(pids[slot], SIGKILL);
    int status = 0;
    waitpid(pids[slot], &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++kills;
    } else {
      failures.push_back("a process ended by itself with status " + std::to_string(WEXITSTATUS(status)));
    }
    pids[slot] = spawn(slot, incarnations[slot]++, seed);
  }
  for (pid_t pid : pids) kill(pid, SIGTERM);
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kStopped)
      failures.push_back("a process did not stop cleanly: status " + std::to_string(status));
  }
  EXPECT_EQ(failures, std::vector<std::string>{});

  int status = -1;
  const std::string report = runCheck(datas_, status);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(report, "");

  Expectations expected;
  for (const std::string& j : journals_) expected.read(j);
  EXPECT_EQ(expected.errors, std::vector<std::string>{});
  const auto records = found(datas_);
  long lost = 0, unexpected = 0;
  for (const auto& [record, states] : expected.allowed) {
    const auto it = records.find(record);
    const std::string state = it == records.end() ? kAbsent : it->second.front();
    if (it != records.end() && it->second.size() > 1) {
      ADD_FAILURE() << record << " is there " << it->second.size() << " times";
    }
    if (!states.count(state)) {
      ++lost;
      ADD_FAILURE() << record << " is " << state << ", expected one of " << *states.begin()
                    << (states.size() > 1 ? " or " + *states.rbegin() : "");
    }
  }
  long sharedCars = 0;
  for (const auto& [record, states] : records) {
    if (record.rfind("shared ", 0) == 0) ++sharedCars;
    if (!expected.allowed.count(record)) {
      ++unexpected;
      ADD_FAILURE() << record << " is there, but no process wrote it";
    }
  }
  EXPECT_GT(kills, 0);
  EXPECT_GT(expected.acknowledged, 0);
  std::printf(
      "stress: %d processes for %d s, %ld operations acknowledged, %ld processes killed, "
      "%ld records lost or wrong, %ld unexpected; %ld cars of shared numbers at the end\n",
      kWorkers, stressSeconds(), expected.acknowledged, kills, lost, unexpected, sharedCars);
}

}  // namespace
