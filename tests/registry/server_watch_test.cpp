// The watch of a server's registry for changes made elsewhere: another
// session's commit shows once, this registry's own writes and bulk changes
// never, a session made again shows once, and a server that is gone is the
// failure, tried again no more than once a second.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "registry/location.h"
#include "registry/server_fixture.h"
#include "support/results.h"

namespace {

using registry::Car;
using registry::Code;
using registry::Registry;
using registry::Station;
using namespace std::chrono_literals;

// Whether the watch answers true within 10 s (the notification travels
// from the writer's server process to this registry's); a failure fails
// the test.
bool changeShows(Registry& registry) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until) {
    const registry::Result<bool> changed = registry.changedElsewhere();
    if (!changed.ok()) {
      ADD_FAILURE() << changed.status().reason();
      return false;
    }
    if (*changed) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// District 0 with station 0 and car A1 there.
void fill(Registry& registry) {
  ASSERT_TRUE(isDone(registry.addDistrict("North")));
  ASSERT_EQ(registry.addStation(Station{-1, "Depot", 0}), registry::Outcome::kDone);
  ASSERT_EQ(registry.addCar(Car{-1, "Volvo", "A1", "Ivanov", 0, 0}), registry::Outcome::kDone);
}

class ServerWatch : public ::testing::Test {
 protected:
  ServerWatch() : registry_(fixture::serverRegistry(&uri_)) {
    fill(*registry_);
    EXPECT_EQ(registry_->changedElsewhere(), false);  // the watch starts
  }

  // After the writes this registry made itself, the watch answers false;
  // another session's write then still shows, once.
  void expectOnlyOwnWrites() {
    EXPECT_EQ(registry_->changedElsewhere(), false);
    std::this_thread::sleep_for(50ms);  // time for a stray notification to come
    EXPECT_EQ(registry_->changedElsewhere(), false);
    fixture::exec(fixture::connect(uri_).get(), "UPDATE carbook.cars SET owner = 'Marker'");
    EXPECT_TRUE(changeShows(*registry_));
    EXPECT_EQ(registry_->changedElsewhere(), false);
  }

  std::string uri_;
  std::unique_ptr<Registry> registry_;
};

TEST_F(ServerWatch, AnotherSessionsCommitShowsOnce) {
  const struct {
    const char* writer;
    std::function<void(const std::string& uri)> write;
  } cases[] = {
      {"another registry of this process",
       [](const std::string& uri) {
         EXPECT_TRUE(isDone(fixture::openRegistry(uri)->addModel("Lada")));
       }},
      {"another process",
       [](const std::string& uri) {
         const pid_t child = fork();
         ASSERT_NE(child, -1);
         if (child == 0) {
           // Its own session: nothing of the parent's is touched, and
           // nothing is run at its exit.
           registry::Result<std::unique_ptr<Registry>> opened = registry::open(uri);
           const bool added = opened.ok() && (*opened)->addCar(Car{-1, "Lada", "B2", "Petrov", 0, 0}) ==
                                            registry::Outcome::kDone;
           _exit(added ? 0 : 1);
         }
         int status = 0;
         ASSERT_EQ(waitpid(child, &status, 0), child);
         EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
       }},
      {"a statement of the administrator's",
       [](const std::string& uri) {
         fixture::exec(fixture::connect(uri).get(), "DELETE FROM carbook.cars WHERE number = 'B2'");
       }},
      {"a cascade: a district's cars, stations and itself, in one transaction",
       [](const std::string& uri) {
         const std::unique_ptr<Registry> other = fixture::openRegistry(uri);
         EXPECT_TRUE(isDone(other->deleteDistrict(valueOf(other->allDistricts()).at(0))));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    c.write(uri_);
    EXPECT_TRUE(changeShows(*registry_));
    // The one commit shows once, however many statements it made.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(registry_->changedElsewhere(), false);
  }
}

// A workstation that may only read is told of a clerk's writes: listening
// and notifying ask for no right of their own.
TEST_F(ServerWatch, AWorkstationThatOnlyReadsIsToldOfAClerksWrites) {
  const fixture::Role viewer = fixture::createRole(uri_, "viewer");
  fixture::grantReadOnly(uri_, viewer);
  const fixture::Role clerk = fixture::createRole(uri_, "clerk");
  fixture::grantReadWrite(uri_, clerk);
  const std::unique_ptr<Registry> viewing = fixture::openRegistry(viewer.uri);
  EXPECT_EQ(viewing->changedElsewhere(), false);
  EXPECT_EQ(fixture::openRegistry(clerk.uri)->addCar(Car{-1, "Lada", "B2", "Petrov", 0, 0}),
            registry::Outcome::kDone);
  EXPECT_TRUE(changeShows(*viewing));
  EXPECT_TRUE(changeShows(*registry_));
  EXPECT_EQ(valueOf(viewing->carCount()), 2);
}

TEST_F(ServerWatch, ARolledBackChangeDoesNotShow) {
  fixture::Connection other = fixture::connect(uri_);
  fixture::exec(other.get(), "BEGIN");
  fixture::exec(other.get(), "DELETE FROM carbook.cars");
  fixture::exec(other.get(), "ROLLBACK");
  expectOnlyOwnWrites();
}

TEST_F(ServerWatch, ThisRegistrysOwnWritesDoNotShow) {
  ASSERT_TRUE(isDone(registry_->addDistrict("South")));
  ASSERT_TRUE(isDone(registry_->addModel("Lada")));
  ASSERT_EQ(registry_->addStation(Station{-1, "Port", 1}), registry::Outcome::kDone);
  ASSERT_EQ(registry_->addCar(Car{-1, "Lada", "B2", "Petrov", 1, 1}), registry::Outcome::kDone);
  ASSERT_EQ(registry_->changeCar("B2", Car{-1, "Lada", "B3", "Petrov", 1, 1}), registry::Outcome::kDone);
  ASSERT_EQ(registry_->renameModel("Lada", "Niva"), registry::Outcome::kDone);
  ASSERT_EQ(registry_->removeCars({"B3"}), registry::Outcome::kDone);
  ASSERT_TRUE(isDone(registry_->deleteStation(1)));
  ASSERT_TRUE(isDone(registry_->deleteDistrict(registry::District{1, "South"})));
  expectOnlyOwnWrites();
}

// Its own session's notifications are the registry's own while the change
// is open and after its end, however soon after the commit the watch looks.
TEST_F(ServerWatch, ThisRegistrysOwnBulkChangesDoNotShow) {
  {
    std::unique_ptr<registry::BulkChange> bulk = valueOf(registry_->beginBulk());
    ASSERT_TRUE(bulk);
    ASSERT_TRUE(isDone(bulk->append(std::vector<registry::Model>{{-1, "Lada"}, {-1, "Niva"}})));
    ASSERT_TRUE(isDone(bulk->commit()));
    // A round trip on the registry's session: the commit's notification
    // has come by its answer.
    EXPECT_EQ(valueOf(registry_->allModels()).size(), 2u);
    EXPECT_EQ(registry_->changedElsewhere(), false);
  }
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<registry::BulkChange> bulk = valueOf(registry_->beginBulk());
    ASSERT_TRUE(bulk);
    const std::vector<registry::District> district{{-1, "District " + std::to_string(round)}};
    ASSERT_TRUE(isDone(bulk->append(district)));
    ASSERT_TRUE(isDone(bulk->commit()));
    bulk.reset();
    ASSERT_EQ(registry_->changedElsewhere(), false);
  }
  expectOnlyOwnWrites();
}

// What the companion writes into the server, as the user runs it.
TEST_F(ServerWatch, TheCompanionsWritesShow) {
  const std::string tool = CARBOOK_TOOL;
  const std::string dir = ::testing::TempDir() + "watch-" + std::to_string(getpid());
  const std::string csv = dir + "/in.csv";
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && printf 'number,owner,model,station,district\\n"
                                                "C3,Kim,Volvo,Depot,North\\n' > '" +
                         csv + "'")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("'" + tool + "' import '" + uri_ + "' '" + csv + "' >/dev/null").c_str()), 0);
  EXPECT_TRUE(changeShows(*registry_));
  EXPECT_EQ(registry_->changedElsewhere(), false);

  // A copy into a registry that holds no record: the demo's records, from
  // a folder, into a second registry.
  std::string emptyUri;
  std::unique_ptr<Registry> empty = fixture::serverRegistry(&emptyUri);
  ASSERT_EQ(empty->changedElsewhere(), false);
  ASSERT_EQ(std::system(("cd '" + dir + "' && '" + tool + "' demo demo >/dev/null && '" + tool +
                         "' copy demo/datas '" + emptyUri + "' >/dev/null")
                            .c_str()),
            0);
  EXPECT_TRUE(changeShows(*empty));
  EXPECT_EQ(empty->changedElsewhere(), false);
  EXPECT_GT(valueOf(empty->carCount()), 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A registry on a server of the test's own, stopped and started.
class ServerWatchFaults : public ::testing::Test {
 protected:
  ServerWatchFaults() : uri_(server_.freshDatabase()), registry_(fixture::createRegistry(uri_)) {
    fill(*registry_);
    EXPECT_EQ(registry_->changedElsewhere(), false);
  }

  fixture::PrivateServer server_;
  std::string uri_;
  std::unique_ptr<Registry> registry_;
};

TEST_F(ServerWatchFaults, ASessionMadeAgainShowsOnceAndIsWatchedAgain) {
  // Made again by the watch itself.
  server_.stop();
  server_.start();
  EXPECT_EQ(registry_->changedElsewhere(), true);
  EXPECT_EQ(registry_->changedElsewhere(), false);
  EXPECT_TRUE(isDone(fixture::openRegistry(uri_)->addModel("Lada")));
  EXPECT_TRUE(changeShows(*registry_));

  // Made again by a read the window made before it looked.
  server_.stop();
  server_.start();
  EXPECT_EQ(valueOf(registry_->allModels()).size(), 1u);
  EXPECT_EQ(registry_->changedElsewhere(), true);
  EXPECT_EQ(registry_->changedElsewhere(), false);
  EXPECT_TRUE(isDone(registry_->addModel("Niva")));
  EXPECT_EQ(registry_->changedElsewhere(), false);
  EXPECT_TRUE(isDone(fixture::openRegistry(uri_)->addModel("Volga")));
  EXPECT_TRUE(changeShows(*registry_));
}

// Stands in for the server at its socket while it is stopped: takes every
// connection and closes it at once, counting them.
class RefusingSocket {
 public:
  explicit RefusingSocket(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    path_ = path;
    unlink(path_.c_str());  // what the stopped server left there
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 16) != 0)
      throw std::runtime_error("cannot listen at " + path);
    taker_ = std::thread([this] {
      for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; close(c)) ++taken_;
    });
  }
  ~RefusingSocket() {
    shutdown(fd_, SHUT_RDWR);
    taker_.join();
    close(fd_);
    unlink(path_.c_str());
  }
  int taken() const { return taken_; }

 private:
  int fd_;
  std::string path_;
  std::atomic<int> taken_{0};
  std::thread taker_;
};

TEST_F(ServerWatchFaults, AServerGoneIsTheFailureTriedAgainOnceASecond) {
  server_.stop();
  {
    RefusingSocket socket(server_.host() + "/.s.PGSQL.5432");
    const auto start = std::chrono::steady_clock::now();
    const registry::Result<bool> lost = registry_->changedElsewhere();
    EXPECT_EQ(lost.status().code(), Code::kUnreachable) << lost.status().reason();
    const int tried = socket.taken();
    EXPECT_GE(tried, 1);
    for (int call = 0; call < 20; ++call) {
      const registry::Result<bool> again = registry_->changedElsewhere();
      EXPECT_EQ(again.status().code(), Code::kUnreachable);
      EXPECT_EQ(again.status().reason(), lost.status().reason());
    }
    if (std::chrono::steady_clock::now() - start < 900ms) {
      EXPECT_EQ(socket.taken(), tried);
    }
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(registry_->changedElsewhere().status().code(), Code::kUnreachable);
    EXPECT_EQ(socket.taken(), 2 * tried);
  }
  server_.start();
  std::this_thread::sleep_for(1100ms);
  EXPECT_EQ(registry_->changedElsewhere(), true);
  EXPECT_EQ(registry_->changedElsewhere(), false);
  EXPECT_TRUE(isDone(fixture::openRegistry(uri_)->addModel("Lada")));
  EXPECT_TRUE(changeShows(*registry_));
}

}  // namespace
