#pragma once
// PostgreSQL servers for the tests. The run's shared server is started by
// CTest before every test that asks for it (carbook_needs_server in CMake)
// and named to it in CARBOOK_TEST_PGHOST; a private server is a test's own,
// for a test that stops and starts its server. A test works in a database of
// its own, made as a registry's: Windows-1251, compared byte by byte.
//
// The superuser of both is carbook_test; every connection over the socket is
// trusted, so no URI carries a password. Any failure throws
// std::runtime_error with the server's reason, and the test fails with it.

#include <libpq-fe.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace fixture {

// The shared server's socket folder; none when the run gave no server.
std::optional<std::string> testServerHost();

// A new database on the shared server, with a name no other process of the
// run has: its URI, as the superuser. It is dropped when the process ends.
// Without a shared server this fails rather than skips: the build has the
// server backend, and a suite that skipped itself whenever the server was
// missing would pass while testing nothing of it.
std::string freshDatabase();

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
Connection connect(const std::string& uri);

// A statement without parameters, which must succeed; its result.
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
Result exec(PGconn* connection, const std::string& sql);

// A login role without a password, its name made unique on the server from
// the database's name and `suffix`.
struct Role {
  std::string name;
  std::string uri;  // the database, connected to as this role
};
Role createRole(const std::string& databaseUri, const std::string& suffix);
// Rights on the database and on the tables (and sequences) its schemas hold
// now, so they are given once the registry's schema is made: reading only;
// or reading and writing rows.
void grantReadOnly(const std::string& databaseUri, const Role& role);
void grantReadWrite(const std::string& databaseUri, const Role& role);

// A server of the test's own in a fresh temporary folder, started by the
// constructor and removed by the destructor (of the process that made it).
class PrivateServer {
 public:
  PrivateServer();
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const std::string& host() const { return dir_; }
  std::string uri(const std::string& database) const;
  std::string freshDatabase();
  // Stops the server at once, as a crash would: its connections break, and
  // what was committed stays for start.
  void stop();
  void start();

 private:
  std::string dir_;
  pid_t owner_;
};

}  // namespace fixture
