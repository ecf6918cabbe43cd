// A registry's connection lost in the middle of a session: the server
// stopped and started again between two operations, or while a cascade is
// half done, or that cascade's session ended by the administrator. Nothing
// is ever half written; a write that may have been lost says so, and the
// next operation connects again.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "registry/server_fixture.h"
#include "support/results.h"

namespace {

using registry::Car;
using registry::Code;
using registry::District;
using registry::Registry;

// District 0 "North" with stations 0 and 1 and a car at each; district 1
// "South" with station 2.
void fill(Registry& registry) {
  ASSERT_TRUE(isDone(registry.addDistrict("North")));
  ASSERT_TRUE(isDone(registry.addDistrict("South")));
  for (const auto& [name, district] : {std::pair{"Depot", 0}, std::pair{"Port", 0}, std::pair{"Dock", 1}})
    ASSERT_EQ(registry.addStation(registry::Station{-1, name, district}), registry::Outcome::kDone);
  ASSERT_EQ(registry.addCar(Car{-1, "Volvo", "A1", "Ivanov", 0, 0}), registry::Outcome::kDone);
  ASSERT_EQ(registry.addCar(Car{-1, "Volvo", "B2", "Petrov", 1, 0}), registry::Outcome::kDone);
}

class ServerFaults : public ::testing::Test {
 protected:
  ServerFaults() : uri_(server_.freshDatabase()), registry_(fixture::createRegistry(uri_)) {
    fill(*registry_);
  }

  fixture::PrivateServer server_;
  std::string uri_;
  std::unique_ptr<Registry> registry_;
};

TEST_F(ServerFaults, AServerStoppedBetweenOperationsIsConnectedToAgainByTheNext) {
  const std::vector<std::string> before = fixture::everything(*registry_);
  server_.stop();
  server_.start();
  EXPECT_EQ(fixture::everything(*registry_), before);
  server_.stop();
  server_.start();
  // A write that finds the session closed before it is sent connects again
  // and is made.
  EXPECT_TRUE(isDone(registry_->addDistrict("East")));

  server_.stop();
  const registry::Result<std::vector<District>> read = registry_->allDistricts();
  EXPECT_EQ(read.status().code(), Code::kUnreachable) << read.status().reason();
  EXPECT_NE(read.status().reason().find("failed: No such file or directory"), std::string::npos)
      << "libpq's reason: " << read.status().reason();
  const registry::Status write = registry_->addDistrict("West");
  EXPECT_EQ(write.code(), Code::kUnreachable) << write.reason();
  server_.start();
  EXPECT_EQ(valueOf(registry_->allDistricts()).size(), 3u);
}

// A read whose session ends while it waits is read again on a new session.
TEST_F(ServerFaults, AReadCutShortIsReadAgain) {
  fixture::Connection holder = fixture::connect(uri_);
  fixture::exec(holder.get(), "BEGIN");
  fixture::exec(holder.get(), "LOCK TABLE carbook.districts IN ACCESS EXCLUSIVE MODE");
  registry::Result<std::vector<District>> read = registry::Status::failure("not read");
  std::thread reader([&] { read = registry_->allDistricts(); });
  const int first = fixture::waitForBlockedStatement(uri_, "carbook.districts");
  fixture::exec(fixture::connect(uri_).get(), "SELECT pg_terminate_backend(" + std::to_string(first) + ")");
  fixture::waitForBlockedStatement(uri_, "carbook.districts", first);  // read again on a new session
  fixture::exec(holder.get(), "ROLLBACK");
  reader.join();
  ASSERT_TRUE(read.ok()) << read.status().reason();
  EXPECT_EQ(read->size(), 2u);
}

// Statements sent together: a listing whose session ends while its cars
// wait is read again on a new session; an add whose session ends before it
// answers may or may not have been made, and says so.
TEST_F(ServerFaults, StatementsSentTogetherAreReadAgainOrToldUnknownWhenCutShort) {
  {
    fixture::Connection holder = fixture::connect(uri_);
    fixture::exec(holder.get(), "BEGIN");
    fixture::exec(holder.get(), "LOCK TABLE carbook.cars IN ACCESS EXCLUSIVE MODE");
    registry::Result<registry::CarListing> listing = registry::Status::failure("not read");
    std::thread reader([&] { listing = registry_->carListing(registry::CarsListed::kStation, 0); });
    const int first = fixture::waitForBlockedStatement(uri_, "FROM carbook.cars WHERE cid");
    fixture::exec(fixture::connect(uri_).get(), "SELECT pg_terminate_backend(" + std::to_string(first) + ")");
    fixture::waitForBlockedStatement(uri_, "carbook.cars", first);
    fixture::exec(holder.get(), "ROLLBACK");
    reader.join();
    ASSERT_TRUE(listing.ok()) << listing.status().reason();
    EXPECT_EQ(listing->carCount, 2);
    ASSERT_EQ(listing->cars.size(), 1u);
    EXPECT_EQ(listing->cars[0].number, "A1");
  }
  const std::vector<std::string> before = fixture::everything(*registry_);
  {
    fixture::Connection holder = fixture::connect(uri_);
    fixture::exec(holder.get(), "BEGIN");
    fixture::exec(holder.get(), "LOCK TABLE carbook.cars IN ACCESS EXCLUSIVE MODE");
    registry::Result<registry::CountedAdd> added = registry::Status::failure("not added");
    std::thread adder([&] { added = registry_->addCarCounted(Car{-1, "Volvo", "C3", "Orlov", 0, 0}); });
    const int pid = fixture::waitForBlockedStatement(uri_, "add_car");
    fixture::exec(fixture::connect(uri_).get(), "SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    fixture::exec(holder.get(), "ROLLBACK");
    adder.join();
    EXPECT_EQ(added.status().code(), Code::kUnknownOutcome) << added.status().reason();
  }
  EXPECT_EQ(fixture::everything(*registry_), before) << "the add was cut short before it wrote";
  const registry::CountedAdd again = valueOf(registry_->addCarCounted(Car{-1, "Volvo", "C3", "Orlov", 0, 0}));
  EXPECT_EQ(again.outcome, registry::Outcome::kDone);
  EXPECT_EQ(again.carCount, 3);
}

// A district's delete waits halfway, its cars and stations gone in its
// transaction, for the district's row, which another session holds; then
// the fault comes.
TEST_F(ServerFaults, ACascadeCutShortRemovesNothing) {
  const struct {
    const char* fault;
    std::function<void(fixture::PrivateServer&, const std::string& uri, int pid)> cut;
  } cases[] = {
      {"the server stopped and started again",
       [](fixture::PrivateServer& server, const std::string&, int) {
         server.stop();
         server.start();
       }},
      {"the session ended by the administrator",
       [](fixture::PrivateServer&, const std::string& uri, int pid) {
         fixture::exec(fixture::connect(uri).get(),
                       "SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
       }},
  };
  const std::vector<std::string> before = fixture::everything(*registry_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    fixture::Connection holder = fixture::connect(uri_);
    fixture::exec(holder.get(), "BEGIN");
    fixture::exec(holder.get(), "SELECT * FROM carbook.districts WHERE id = 0 FOR UPDATE");
    registry::Status deleted;
    std::thread cascade([&] { deleted = registry_->deleteDistrict(District{0, "North"}); });
    const int pid = fixture::waitForBlockedStatement(uri_, "delete_district");
    c.cut(server_, uri_, pid);
    cascade.join();
    holder.reset();

    EXPECT_EQ(deleted.code(), Code::kUnknownOutcome) << deleted.reason();
    EXPECT_NE(deleted.reason().find("may not have been saved"), std::string::npos) << deleted.reason();
    EXPECT_EQ(fixture::everything(*registry_), before) << "the next operation connects again";
  }
  EXPECT_TRUE(isDone(registry_->deleteDistrict(District{0, "North"})));
  EXPECT_EQ(fixture::everything(*registry_),
            (std::vector<std::string>{"district 1 South", "station 2 Dock of 1"}));
}

}  // namespace
