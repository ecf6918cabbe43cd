// Roles on a registry's server: one that may only read browses everything
// and every change it tries is refused with the server's reason; one that
// may write rows makes every change, through the schema's functions too.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "registry/server_fixture.h"
#include "support/results.h"

namespace {

using registry::Car;
using registry::Registry;
using registry::Status;

// Brings both kinds of refusal into one Status. A failed call keeps the server's reason, while an
// outcome other than kDone becomes a failure with the outcome's name as its reason, so the
// viewer's test can tell missing rights from a rule of the registry.
Status made(const registry::Result<registry::Outcome>& outcome) {
  if (!outcome.ok()) return outcome.status();
  return *outcome == registry::Outcome::kDone ? Status()
                                              : Status::failure(::testing::PrintToString(*outcome));
}

struct Operation {
  const char* what;
  std::function<Status(Registry&)> run;
};

// District 0 "North", its station 0 "Depot", model 0 "Volvo", car A1 there.
void fill(Registry& registry) {
  // Needs an empty registry, since the ids 0 used here are those the first adds get. A failed
  // ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(isDone(registry.addDistrict("North")));
  ASSERT_TRUE(isDone(made(registry.addStation(registry::Station{-1, "Depot", 0}))));
  ASSERT_TRUE(isDone(registry.addModel("Volvo")));
  ASSERT_TRUE(isDone(made(registry.addCar(Car{-1, "Volvo", "A1", "Ivanov", 0, 0}))));
}

// Each is a change the filled registry allows, in this order.
const std::vector<Operation> kChanges = {
    {"add a district", [](Registry& r) { return r.addDistrict("South"); }},
    {"add a model", [](Registry& r) { return r.addModel("Saab"); }},
    {"add a station",
     [](Registry& r) {
       // Becomes station 1, which the car change and the station deletion below refer to by that
       // id.
       return made(r.addStation(registry::Station{-1, "Port", 0}));
     }},
    {"add a car",
     [](Registry& r) {
       return made(r.addCar(Car{-1, "Saab", "B2", "Petrov", 0, 0}));
     }},
    {"change a car",
     [](Registry& r) {
       return made(r.changeCar("A1", Car{-1, "Saab", "A2", "Petrov", 1, 0}));
     }},
    {"rename a district", [](Registry& r) { return made(r.renameDistrict("North", "Nord")); }},
    {"rename a model", [](Registry& r) { return made(r.renameModel("Volvo", "Volva")); }},
    {"change a station",
     [](Registry& r) {
       return made(r.changeStation(registry::Station{0, "Yard", 0}));
     }},
    {"remove cars", [](Registry& r) { return made(r.removeCars({"B2"})); }},
    {"delete a model", [](Registry& r) { return made(r.deleteModel("Saab")); }},
    {"delete a station", [](Registry& r) { return r.deleteStation(1); }},
    {"delete a district",
     [](Registry& r) {
       // The name is the one the rename above gave, and station 0 goes with the district.
       return r.deleteDistrict(registry::District{0, "Nord"});
     }},
    {"a whole change",
     [](Registry& r) {
       // Rights may be refused at the beginning, the append or the commit; the first failure is
       // returned, and after it nothing is committed.
       registry::Result<std::unique_ptr<registry::BulkChange>> bulk = r.beginBulk();
       if (!bulk.ok()) return bulk.status();
       if (const Status appended = (*bulk)->append(std::vector<registry::Model>{{-1, "Lada"}}); !appended)
         return appended;
       return (*bulk)->commit();
     }},
};

TEST(ServerRoles, AViewerReadsEverythingAndEveryChangeItTriesIsRefusedWithTheServersReason) {
  std::string uri;
  std::unique_ptr<Registry> owner = fixture::serverRegistry(&uri);
  fill(*owner);
  const fixture::Role viewer = fixture::createRole(uri, "viewer");
  fixture::grantReadOnly(uri, viewer);
  std::unique_ptr<Registry> registry = fixture::openRegistry(viewer.uri);

  // Taken through the owner's session, so that both the viewer's reading and the later check for
  // changes have a measure that does not depend on the viewer's rights.
  const std::vector<std::string> before = fixture::everything(*owner);
  EXPECT_EQ(fixture::everything(*registry), before);
  EXPECT_EQ(registry->carCount(), 1);
  EXPECT_EQ(valueOf(registry->stationsOf(0)).size(), 1u);
  EXPECT_EQ(valueOf(registry->carsAt(0)).size(), 1u);
  EXPECT_EQ(valueOf(registry->carsOfDistrict(0)).size(), 1u);
  EXPECT_EQ(valueOf(registry->carsContaining(registry::field::kOwner, "Iva")).size(), 1u);
  EXPECT_EQ(registry->anyStationOf(0), true);
  EXPECT_EQ(registry->anyCarAt(0), true);
  EXPECT_TRUE(valueOf(registry->firstDistrictNamed("North")).has_value());

  // As every change is refused, later ones name things that were never made, such as station 1 or
  // car B2. They must still fail for want of rights, not with an outcome about a missing record.
  for (const Operation& change : kChanges) {
    const Status refused = change.run(*registry);
    EXPECT_FALSE(refused.ok()) << change.what;
    // rfind from position 0 can match only at the very start, so this asks whether the reason
    // begins with the location and the server's words; what was denied is left open.
    EXPECT_EQ(refused.reason().rfind(registry->location() + ": permission denied for ", 0), 0u)
        << change.what << ": " << refused.reason();
  }
  EXPECT_EQ(fixture::everything(*owner), before);
}

// Here the changes do build on each other, so one that fails can make later ones fail as well.
TEST(ServerRoles, AClerkWhoMayWriteRowsMakesEveryChange) {
  std::string uri;
  std::unique_ptr<Registry> owner = fixture::serverRegistry(&uri);
  fill(*owner);
  const fixture::Role clerk = fixture::createRole(uri, "clerk");
  fixture::grantReadWrite(uri, clerk);
  std::unique_ptr<Registry> registry = fixture::openRegistry(clerk.uri);
  for (const Operation& change : kChanges) EXPECT_TRUE(isDone(change.run(*registry))) << change.what;
  // South was added as district 1, and Volvo keeps id 0 under its new name. Saab had model id 1
  // and was deleted, but the counter had moved on to 2, which Lada gets. No station or car is
  // left: B2 was removed by number, and the deletions of station 1 and district 0 took the rest.
  EXPECT_EQ(fixture::everything(*owner),
            (std::vector<std::string>{"district 1 South", "model 0 Volva", "model 2 Lada"}));
}

}  // namespace
