// Workstations on one server: of two adding one number at once exactly one
// adds it, the other is told it is taken; a table another session holds is
// waited for as the folder's lock is, then the operation says it is in use.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "registry/location.h"
#include "registry/server_fixture.h"
#include "store/write_scope.h"
#include "support/results.h"

namespace {

using registry::Car;
using registry::Outcome;

// A process of its own on the registry, adding the car "R<round>" each
// time it is told to and answering with the outcome.
class Workstation {
 public:
  explicit Workstation(const std::string& uri) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(toChild[1]);
      close(toParent[0]);
      serve(uri, toChild[0], toParent[1]);
    }
    close(toChild[0]);
    close(toParent[1]);
    tell_ = toChild[1];
    hear_ = toParent[0];
  }
  ~Workstation() {
    close(tell_);
    close(hear_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  void add(unsigned char round) { EXPECT_EQ(write(tell_, &round, 1), 1); }
  // The outcome's number, or 'f' for a failure.
  char outcome() {
    char answer = '?';
    EXPECT_EQ(read(hear_, &answer, 1), 1);
    return answer;
  }

 private:
  [[noreturn]] static void serve(const std::string& uri, int orders, int answers) {
    registry::Result<std::unique_ptr<registry::Registry>> opened = registry::open(uri);
    unsigned char round = 0;
    while (read(orders, &round, 1) == 1) {
      char answer = 'f';
      if (opened.ok()) {
        const registry::Result<Outcome> added =
            (*opened)->addCar(Car{-1, "Volvo", "R" + std::to_string(round), "Ivanov", 0, 0});
        if (added.ok()) answer = static_cast<char>('0' + static_cast<int>(*added));
      }
      if (write(answers, &answer, 1) != 1) break;
    }
    _exit(0);
  }

  pid_t pid_ = -1;
  int tell_ = -1;
  int hear_ = -1;
};

TEST(ServerConcurrency, OfTwoWorkstationsAddingOneNumberAtOnceExactlyOneAddsIt) {
  std::string uri;
  std::unique_ptr<registry::Registry> registry = fixture::serverRegistry(&uri);
  ASSERT_TRUE(isDone(registry->addDistrict("North")));
  ASSERT_EQ(registry->addStation(registry::Station{-1, "Depot", 0}), registry::Outcome::kDone);
  Workstation first(uri), second(uri);
  const char done = '0' + static_cast<int>(Outcome::kDone);
  const char taken = '0' + static_cast<int>(Outcome::kNumberTaken);
  for (int round = 0; round < 100; ++round) {
    first.add(static_cast<unsigned char>(round));
    second.add(static_cast<unsigned char>(round));
    std::string outcomes{first.outcome(), second.outcome()};
    std::sort(outcomes.begin(), outcomes.end());
    ASSERT_EQ(outcomes, std::string({done, taken})) << "round " << round;
  }
  EXPECT_EQ(registry->carCount(), 100);
}

// Another session's transaction holding a table, for as long as it lives.
class Holder {
 public:
  Holder(const std::string& uri, const std::string& lock) : connection_(fixture::connect(uri)) {
    fixture::exec(connection_.get(), "BEGIN");
    fixture::exec(connection_.get(), lock);
  }
  ~Holder() { fixture::exec(connection_.get(), "ROLLBACK"); }

 private:
  fixture::Connection connection_;
};

TEST(ServerConcurrency, ATableAnotherSessionHoldsIsWaitedForThenInUse) {
  const std::chrono::milliseconds wait{800};
  const std::chrono::milliseconds before = store::setLockWait(wait);
  std::string uri;
  fixture::serverRegistry(&uri);
  std::unique_ptr<registry::Registry> registry = fixture::openRegistry(uri);
  ASSERT_TRUE(isDone(registry->addDistrict("North")));

  const struct {
    const char* lock;
    const char* what;
    std::function<registry::Status(registry::Registry&)> run;
  } cases[] = {
      {"LOCK TABLE carbook.cars IN EXCLUSIVE MODE", "add a car",
       [](registry::Registry& r) {
         return r.addCar(Car{-1, "Volvo", "A1", "Ivanov", 0, 0}).status();
       }},
      {"LOCK TABLE carbook.districts IN EXCLUSIVE MODE", "add a district",
       [](registry::Registry& r) { return r.addDistrict("South"); }},
      {"LOCK TABLE carbook.stations IN EXCLUSIVE MODE", "delete a district",
       [](registry::Registry& r) {
         return r.deleteDistrict(registry::District{0, "North"});
       }},
      {"LOCK TABLE carbook.districts IN ACCESS EXCLUSIVE MODE", "read the districts",
       [](registry::Registry& r) { return r.allDistricts().status(); }},
      {"LOCK TABLE carbook.models IN EXCLUSIVE MODE", "begin a whole change",
       [](registry::Registry& r) { return r.beginBulk().status(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const Holder holder(uri, c.lock);
      const auto start = std::chrono::steady_clock::now();
      const registry::Status refused = c.run(*registry);
      EXPECT_GE(std::chrono::steady_clock::now() - start, wait - std::chrono::milliseconds(50));
      EXPECT_EQ(refused.code(), registry::Code::kInUse);
      EXPECT_EQ(refused.reason(), registry->location() + ": " + store::reason::kInUse);
    }
    EXPECT_TRUE(isDone(c.run(*registry))) << "once the other session lets go";
  }
  EXPECT_EQ(fixture::everything(*registry), (std::vector<std::string>{"district 1 South"}));
  store::setLockWait(before);
}

}  // namespace
