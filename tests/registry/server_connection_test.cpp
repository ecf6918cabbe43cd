// Connecting to a registry's server: a database that is not a registry of
// this program's (another encoding, no schema, another version) is refused
// with the reason; a server that cannot be reached gives libpq's reason; a
// password is never shown, and one the server asks for names where it
// belongs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "registry/location.h"
#include "registry/server_fixture.h"
#include "registry/server_uri.h"
#include "support/results.h"

namespace {

using fixture::exec;

std::string reasonOfOpening(const std::string& uri) {
  const registry::Result<std::unique_ptr<registry::Registry>> opened = registry::open(uri);
  EXPECT_FALSE(opened.ok()) << uri << " was opened";
  return opened.ok() ? "" : opened.status().reason();
}

// A database of the shared server in another encoding than a registry's,
// dropped at the end.
class Utf8Database {
 public:
  Utf8Database() {
    name_ = "carbook_utf8_" + std::to_string(getpid()) + "_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    exec(admin().get(),
         "CREATE DATABASE " + name_ + " ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
  }
  ~Utf8Database() { exec(admin().get(), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"); }
  std::string uri() const {
    return "postgresql:///" + name_ + "?host=" + *fixture::testServerHost() + "&user=carbook_test";
  }

 private:
  static fixture::Connection admin() {
    return fixture::connect("postgresql:///postgres?host=" + *fixture::testServerHost() +
                            "&user=carbook_test");
  }
  std::string name_;
};

TEST(ServerConnection, ADatabaseThatIsNotThisProgramsRegistryIsRefusedWithTheReason) {
  const std::string empty = fixture::freshDatabase();
  const std::string reason = reasonOfOpening(empty);
  EXPECT_NE(reason.find("holds no Carbook registry"), std::string::npos) << reason;
  EXPECT_NE(reason.find("create-registry"), std::string::npos) << reason;
  EXPECT_EQ(reason.rfind(empty, 0), 0u) << "the reason names the database: " << reason;

  std::string other;
  fixture::serverRegistry(&other);
  exec(fixture::connect(other).get(), "UPDATE carbook.schema_version SET version = 3");
  const std::string version = reasonOfOpening(other);
  EXPECT_NE(version.find("schema version 3"), std::string::npos) << version;

  const Utf8Database utf8;
  const std::string encoding = reasonOfOpening(utf8.uri());
  EXPECT_NE(encoding.find("encoding is UTF8, not WIN1251"), std::string::npos) << encoding;
  const registry::Result<std::unique_ptr<registry::Registry>> forCreate = registry::openForCreate(utf8.uri());
  EXPECT_FALSE(forCreate.ok()) << "a registry would be made in a database that changes its bytes";
}

// A registry of the first schema version, with no car count: a role that
// may only write its rows cannot bring it up to date and is refused with
// what to do; its owner's first connection does, counting the cars there.
TEST(ServerConnection, ARegistryOfTheFirstVersionIsBroughtUpToDateByItsOwner) {
  std::string uri;
  std::unique_ptr<registry::Registry> registry = fixture::serverRegistry(&uri);
  ASSERT_TRUE(isDone(registry->addDistrict("North")));
  ASSERT_EQ(valueOf(registry->addStation({-1, "Depot", 0})), registry::Outcome::kDone);
  for (const char* number : {"A1", "B2", "C3"})
    ASSERT_EQ(registry->addCar({-1, "Volvo", number, "Ivanov", 0, 0}), registry::Outcome::kDone);
  registry.reset();
  exec(fixture::connect(uri).get(),
       "DROP TRIGGER count_added ON carbook.cars; DROP TRIGGER count_removed ON carbook.cars; "
       "DROP TRIGGER count_emptied ON carbook.cars; DROP FUNCTION carbook.count_added(); "
       "DROP FUNCTION carbook.count_removed(); DROP FUNCTION carbook.count_emptied(); "
       "DROP FUNCTION carbook.free_id_above(text, integer); "
       "DELETE FROM carbook.counters WHERE name = 'cars held'; "
       "ALTER TABLE carbook.counters DROP CONSTRAINT counters_next_check; "
       "ALTER TABLE carbook.counters ADD CONSTRAINT counters_next_check CHECK (next BETWEEN 0 AND 65535); "
       "UPDATE carbook.schema_version SET version = 1");

  const fixture::Role clerk = fixture::createRole(uri, "clerk");
  fixture::grantReadWrite(uri, clerk);
  const std::string refused = reasonOfOpening(clerk.uri);
  EXPECT_NE(refused.find("schema version 1"), std::string::npos) << refused;
  EXPECT_NE(refused.find("owner"), std::string::npos) << refused;

  std::unique_ptr<registry::Registry> upgraded = valueOf(registry::open(uri));
  EXPECT_EQ(upgraded->carCount(), 3);
  EXPECT_EQ(valueOf(upgraded->addCarCounted({-1, "Volvo", "D4", "Ivanov", 0, 0})).carCount, 4);
  EXPECT_EQ(upgraded->removeCars({"A1", "B2"}), registry::Outcome::kDone);
  EXPECT_EQ(upgraded->carCount(), 2);
  // The rows' rights a role had reach what the upgrade made.
  std::unique_ptr<registry::Registry> asClerk = valueOf(registry::open(clerk.uri));
  EXPECT_EQ(asClerk->addCar({-1, "Volvo", "E5", "Ivanov", 0, 0}), registry::Outcome::kDone);
  EXPECT_EQ(asClerk->carCount(), 3);
}

TEST(ServerConnection, ARegistryIsNotMadeOverAnother) {
  std::string uri;
  std::unique_ptr<registry::Registry> first = fixture::serverRegistry(&uri);
  ASSERT_TRUE(isDone(first->addDistrict("North")));
  registry::Result<std::unique_ptr<registry::Registry>> opened = registry::open(uri);
  registry::Result<std::unique_ptr<registry::Registry>> toCreate = registry::openForCreate(uri);
  ASSERT_TRUE(opened.ok() && toCreate.ok());
  for (registry::Registry* again : {opened->get(), toCreate->get()}) {
    const registry::Status made = again->create();
    EXPECT_EQ(made.code(), registry::Code::kAlreadyThere) << made.reason();
    EXPECT_NE(made.reason().find("left as it is"), std::string::npos) << made.reason();
  }
  EXPECT_EQ(fixture::everything(*first), (std::vector<std::string>{"district 0 North"}));
}

TEST(ServerConnection, AServerThatCannotBeReachedGivesLibpqsReason) {
  const std::string uri = "postgresql:///carbook?host=/nonexistent/carbook-socket";
  const registry::Result<std::unique_ptr<registry::Registry>> opened = registry::open(uri);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.status().code(), registry::Code::kUnreachable);
  EXPECT_EQ(opened.status().reason().rfind(uri + ": ", 0), 0u) << opened.status().reason();
  EXPECT_NE(opened.status().reason().find("/nonexistent/carbook-socket/.s.PGSQL.5432\" failed: No such file"),
            std::string::npos)
      << opened.status().reason();
}

// libpq would wait for a vanished host for ever; a connection gives up after
// ten seconds unless the user's own setting says otherwise (the URI and the
// service file win over the variable, as libpq reads them).
TEST(ServerConnection, AConnectionWaitsTenSecondsUnlessTheUserSaysOtherwise) {
  const std::string uri = "postgresql:///carbook?host=/nonexistent/carbook-socket";
  for (const char* own : {static_cast<const char*>(nullptr), "3"}) {
    SCOPED_TRACE(own ? own : "unset");
    if (own) {
      setenv("PGCONNECT_TIMEOUT", own, 1);
    } else {
      unsetenv("PGCONNECT_TIMEOUT");
    }
    ASSERT_FALSE(registry::open(uri).ok());
    ASSERT_NE(std::getenv("PGCONNECT_TIMEOUT"), nullptr);
    EXPECT_STREQ(std::getenv("PGCONNECT_TIMEOUT"), own ? own : "10");
  }
}

TEST(ServerConnection, AUriIsShownWithoutItsPassword) {
  const struct {
    const char* uri;
    const char* shown;
  } cases[] = {
      {"postgresql://clerk:S3cret@db.office/carbook", "postgresql://clerk@db.office/carbook"},
      {"postgresql://:S3cret@db.office/carbook", "postgresql://db.office/carbook"},
      {"postgresql://clerk:S3cret@db1:5432,db2:5433/carbook", "postgresql://clerk@db1:5432,db2:5433/carbook"},
      {"postgres://db.office/carbook?password=S3cret&sslmode=require",
       "postgres://db.office/carbook?sslmode=require"},
      {"postgresql:///carbook?host=/run/carbook&pass%77ord=S3cret",
       "postgresql:///carbook?host=/run/carbook"},
      {"postgresql://clerk@db.office/carbook?sslmode=verify-full",
       "postgresql://clerk@db.office/carbook?sslmode=verify-full"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(registry::server::withoutPassword(c.uri), c.shown);
    // libpq quotes a part of a URI it cannot read: never the password.
    EXPECT_EQ(
        registry::server::scrubbed(std::string("invalid token: \"") + c.uri + "\"", c.uri).find("S3cret"),
        std::string::npos);
  }
}

// The process's environment for one test: restored when it ends.
class Environment {
 public:
  void set(const char* name, const std::string& value) {
    keep(name);
    setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    keep(name);
    unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_)
      value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str() + 1, 1);
  }

 private:
  void keep(const char* name) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::string("=") + value : std::string());
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(ServerConnection, APasswordIsNeverShownAndOneTheServerAsksForNamesWhereItBelongs) {
  fixture::PrivateServer server;
  const std::string database = server.freshDatabase();
  fixture::createRegistry(database);
  const fixture::Role clerk = fixture::createRole(database, "clerk");
  fixture::grantReadOnly(database, clerk);
  const std::string password = "Kl3rk-S3cret";
  exec(fixture::connect(database).get(), "ALTER ROLE " + clerk.name + " PASSWORD '" + password + "'");
  // The clerk alone has to give a password.
  const std::filesystem::path hba = std::filesystem::path(server.host()) / "data" / "pg_hba.conf";
  std::string rules;
  {
    std::ifstream in(hba);
    rules.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::ofstream(hba) << "local all " << clerk.name << " scram-sha-256\n" << rules;
  server.stop();
  server.start();

  const std::filesystem::path passwords = std::filesystem::path(server.host()) / "pgpass";
  std::ofstream(passwords).close();
  std::filesystem::permissions(passwords,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  Environment environment;
  environment.unset("PGPASSWORD");
  environment.set("PGPASSFILE", passwords.string());

  const registry::Result<std::unique_ptr<registry::Registry>> none = registry::open(clerk.uri);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.status().code(), registry::Code::kUnreachable);
  for (const char* where : {"~/.pgpass", "PGPASSFILE", "service file"})
    EXPECT_NE(none.status().reason().find(where), std::string::npos) << none.status().reason();

  const std::string wrong = clerk.uri + "&password=Wr0ng-S3cret";
  const registry::Result<std::unique_ptr<registry::Registry>> refused = registry::open(wrong);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.status().reason().find("password authentication failed"), std::string::npos)
      << refused.status().reason();
  EXPECT_EQ(refused.status().reason().find("Wr0ng-S3cret"), std::string::npos) << refused.status().reason();

  const std::string inUri = clerk.uri + "&password=" + password;
  const registry::Result<std::unique_ptr<registry::Registry>> given = registry::open(inUri);
  ASSERT_TRUE(given.ok()) << given.status().reason();
  EXPECT_EQ((*given)->location().find(password), std::string::npos) << (*given)->location();
  // The clerk may only read: the refusal names the database, not the password.
  const registry::Status write = (*given)->addDistrict("North");
  EXPECT_FALSE(write.ok());
  EXPECT_EQ(write.reason().find(password), std::string::npos) << write.reason();

  std::ofstream(passwords) << "*:*:*:" << clerk.name << ":" << password << "\n";
  const registry::Result<std::unique_ptr<registry::Registry>> found = registry::open(clerk.uri);
  ASSERT_TRUE(found.ok()) << found.status().reason();
  EXPECT_TRUE((*found)->allDistricts().ok());
}

}  // namespace
