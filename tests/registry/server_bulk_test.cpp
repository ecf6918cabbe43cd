// A whole registry's change on a server: one transaction holding the tables
// against other writers. A load keeps every id, the order and the counters,
// and only goes into an empty registry; what is not committed is not kept;
// a step the server refuses ends the change with nothing of it saved.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "registry/server_fixture.h"
#include "store/write_scope.h"
#include "support/results.h"

namespace {

using registry::BulkChange;
using registry::Car;
using registry::Contents;
using registry::District;
using registry::Model;
using registry::Station;

std::unique_ptr<BulkChange> begin(registry::Registry& registry) {
  registry::Result<std::unique_ptr<BulkChange>> bulk = registry.beginBulk();
  EXPECT_TRUE(bulk.ok()) << bulk.status().reason();
  return bulk.ok() ? std::move(*bulk) : nullptr;
}

// A registry after adds and deletes: ids out of order with gaps, counters
// past them.
Contents sample() {
  Contents c;
  c.districts = {{5, "North"}, {2, "South"}, {9, "North"}};
  c.models = {{3, "Volvo"}, {0, "Lada"}};
  c.stations = {{7, "Depot", 5}, {1, "Port", 2}};
  c.cars = {{65535, "Volvo", "A1", "Ivanov", 7, 5}, {4, "Lada", "B2", "", 1, 2}};
  c.counters = {10, 8, 4, 0};
  return c;
}

TEST(ServerBulk, ALoadKeepsIdsOrderAndCountersAndTheNextAddsGoOnFromThem) {
  std::string uri;
  std::unique_ptr<registry::Registry> registry = fixture::serverRegistry(&uri);
  {
    std::unique_ptr<BulkChange> bulk = begin(*registry);
    ASSERT_TRUE(isDone(bulk->load(sample())));
    ASSERT_TRUE(isDone(bulk->commit()));
  }
  const std::vector<std::string> loaded = fixture::everything(*registry);
  EXPECT_EQ(loaded, (std::vector<std::string>{"district 5 North", "district 2 South", "district 9 North",
                                              "model 3 Volvo", "model 0 Lada", "station 7 Depot of 5",
                                              "station 1 Port of 2", "car 65535 A1 Volvo Ivanov at 7 of 5",
                                              "car 4 B2 Lada  at 1 of 2"}));
  const registry::Counters counters = fixture::serverCounters(uri);
  EXPECT_EQ(counters.districts, 10);
  EXPECT_EQ(counters.stations, 8);
  EXPECT_EQ(counters.models, 4);
  EXPECT_EQ(counters.cars, 0);
  {
    std::unique_ptr<BulkChange> bulk = begin(*registry);
    const Contents read = valueOf(bulk->read());
    EXPECT_EQ(read.counters.districts, 10);
    EXPECT_EQ(read.cars.size(), 2u);
    EXPECT_TRUE(read.hasDistricts && read.hasStations && read.hasModels && read.hasCars);
    // Not empty now: a second load is refused, and the change goes on.
    const registry::Status again = bulk->load(sample());
    EXPECT_EQ(again.code(), registry::Code::kAlreadyThere) << again.reason();
    std::vector<int> ids;
    ASSERT_TRUE(isDone(bulk->append(std::vector<District>{{-1, "East"}}, &ids)));
    EXPECT_EQ(ids, std::vector<int>{10});
    ASSERT_TRUE(isDone(bulk->commit()));
  }
  ASSERT_EQ(registry->addCar(Car{-1, "Volvo", "C3", "Petrov", 1, 2}), registry::Outcome::kDone);
  EXPECT_EQ(valueOf(registry->allCars()).back().id, 0);  // the counter's 0: 65535 wrapped it
}

TEST(ServerBulk, WhatIsNotCommittedIsNotKeptAndOtherWritersWaitForTheChange) {
  const std::chrono::milliseconds before = store::setLockWait(std::chrono::milliseconds(300));
  std::string uri;
  std::unique_ptr<registry::Registry> registry = fixture::serverRegistry(&uri);
  ASSERT_TRUE(isDone(registry->addDistrict("North")));
  std::unique_ptr<registry::Registry> other = fixture::openRegistry(uri);
  {
    std::unique_ptr<BulkChange> bulk = begin(*registry);
    ASSERT_TRUE(isDone(bulk->append(std::vector<District>{{-1, "South"}})));
    ASSERT_TRUE(isDone(bulk->append(std::vector<Station>{{-1, "Depot", 1}})));
    EXPECT_EQ(valueOf(bulk->read()).stations.size(), 1u) << "the change reads what it wrote";
    // Others read the registry as it was, and wait to write.
    EXPECT_EQ(fixture::everything(*other), std::vector<std::string>{"district 0 North"});
    EXPECT_EQ(other->addDistrict("East").code(), registry::Code::kInUse);
    EXPECT_EQ(other->addModel("Volvo").code(), registry::Code::kInUse);
  }
  EXPECT_EQ(fixture::everything(*other), std::vector<std::string>{"district 0 North"});
  EXPECT_EQ(fixture::serverCounters(uri).districts, 1);
  EXPECT_TRUE(isDone(other->addDistrict("East")));
  store::setLockWait(before);
}

TEST(ServerBulk, AStepTheServerRefusesEndsTheChangeWithNothingSaved) {
  std::unique_ptr<registry::Registry> registry = fixture::serverRegistry();
  {
    std::unique_ptr<BulkChange> bulk = begin(*registry);
    // A number outside 0 to 65535 is refused before it is sent: the change goes on.
    const registry::Status wide = bulk->append(std::vector<Station>{{-1, "Depot", 65536}});
    EXPECT_NE(wide.reason().find("the value of sid is not a number from 0 to 65535"), std::string::npos)
        << wide.reason();
    ASSERT_TRUE(isDone(bulk->append(std::vector<Model>{{-1, "Volvo"}})));
    // Two cars of one number: the server refuses them, and the change is over.
    const registry::Status twice =
        bulk->append(std::vector<Car>{{-1, "Volvo", "A1", "", 0, 0}, {-1, "Volvo", "A1", "", 0, 0}});
    EXPECT_FALSE(twice.ok());
    EXPECT_FALSE(bulk->append(std::vector<Model>{{-1, "Lada"}}).ok());
    EXPECT_FALSE(bulk->commit().ok());
  }
  EXPECT_TRUE(fixture::everything(*registry).empty());
}

}  // namespace
