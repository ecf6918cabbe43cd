#include "support/test_server.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

extern char** environ;

namespace fixture {

namespace {

const char kSuperuser[] = "carbook_test";

std::string percentEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string uriOf(const std::string& host, const std::string& database, const std::string& user) {
  return "postgresql:///" + percentEncoded(database) + "?host=" + percentEncoded(host) +
         "&user=" + percentEncoded(user);
}

// One setting (host, dbname) of a URI, as libpq reads it.
std::string setting(const std::string& uri, const std::string& keyword) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
  if (!options) {
    std::string reason = error ? error : "out of memory";
    PQfreemem(error);
    throw std::runtime_error("not a connection URI: " + uri + ": " + reason);
  }
  std::string value;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (keyword == o->keyword && o->val) value = o->val;
  PQconninfoFree(options);
  return value;
}

// A name as an SQL identifier, quoted by libpq.
std::string identifier(PGconn* connection, const std::string& name) {
  char* quoted = PQescapeIdentifier(connection, name.data(), name.size());
  if (!quoted) throw std::runtime_error(std::string("cannot quote a name: ") + PQerrorMessage(connection));
  std::string out = quoted;
  PQfreemem(quoted);
  return out;
}

// A name no other process of the run makes: the process, a count in it and
// the time (a process of an earlier run may have had this pid).
std::string uniqueName(const std::string& prefix) {
  static std::atomic<unsigned> count{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return prefix + std::to_string(getpid()) + "_" + std::to_string(count++) + "_" +
         std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

// Copying the template's files takes a third of the time of writing them
// through the log (20 ms against 70 with 8 processes at once): on a server
// without fsync the checkpoints around the copy cost little.
std::string createDatabase(const std::string& host) {
  const std::string name = uniqueName("carbook_");
  Connection c = connect(uriOf(host, "postgres", kSuperuser));
  exec(c.get(), "CREATE DATABASE " + identifier(c.get(), name) +
                    " ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0 STRATEGY FILE_COPY");
  return name;
}

// The shared server's databases of this process, dropped when it ends, so a
// run of many tests does not fill the disk with them (7 MB each). A child it
// forked that exits leaves them to it.
class Dropped {
 public:
  void add(const std::string& host, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    databases_.emplace_back(host, name);
  }
  ~Dropped() {
    if (getpid() != owner_) return;
    for (const auto& [host, name] : databases_) {
      try {
        Connection c = connect(uriOf(host, "postgres", kSuperuser));
        exec(c.get(), "DROP DATABASE IF EXISTS " + identifier(c.get(), name) + " WITH (FORCE)");
      } catch (const std::exception& e) {
        std::fprintf(stderr, "the test database %s stays: %s\n", name.c_str(), e.what());
      }
    }
  }

 private:
  const pid_t owner_ = getpid();
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> databases_;
};

// Runs tests/support/pg_server.sh VERB DIR; it tells its own failures.
void serverScript(const char* verb, const std::string& dir) {
  std::string script = CARBOOK_PG_SERVER_SCRIPT;
  std::vector<char*> argv = {const_cast<char*>("bash"), script.data(), const_cast<char*>(verb),
                             const_cast<char*>(dir.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "bash", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot run " + script);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("lost " + script);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(script + " " + verb + " " + dir + " failed");
}

// `pg_server.sh watch DIR PID` in a session of its own, its output nowhere:
// it outlives a test killed with its process group, and holds no pipe of
// the test's open.
void watchOwner(const std::string& dir, pid_t owner) {
  std::string script = CARBOOK_PG_SERVER_SCRIPT;
  std::string pid = std::to_string(owner);
  std::vector<char*> argv = {const_cast<char*>("bash"), script.data(), const_cast<char*>("watch"),
                             const_cast<char*>(dir.c_str()), pid.data(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t watcher = 0;
  const int spawned = posix_spawnp(&watcher, "bash", &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw std::runtime_error("cannot run " + script + " watch");
}

}  // namespace

std::optional<std::string> testServerHost() {
  const char* host = std::getenv("CARBOOK_TEST_PGHOST");
  if (!host || !*host) return std::nullopt;
  return std::string(host);
}

std::string freshDatabase() {
  const std::optional<std::string> host = testServerHost();
  if (!host)
    throw std::runtime_error(
        "no test server: CTest starts one for the tests that ask for it (carbook_needs_server); "
        "run alone, start one with tests/support/pg_server.sh start DIR and set CARBOOK_TEST_PGHOST=DIR");
  static Dropped dropped;
  const std::string name = createDatabase(*host);
  dropped.add(*host, name);
  return uriOf(*host, name, kSuperuser);
}

Connection connect(const std::string& uri) {
  Connection c(PQconnectdb(uri.c_str()), &PQfinish);
  if (!c) throw std::runtime_error("out of memory connecting to " + uri);
  if (PQstatus(c.get()) != CONNECTION_OK)
    throw std::runtime_error("cannot connect to " + uri + ": " + PQerrorMessage(c.get()));
  return c;
}

Result exec(PGconn* connection, const std::string& sql) {
  Result r(PQexec(connection, sql.c_str()), &PQclear);
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error(sql + ": " + PQerrorMessage(connection));
  return r;
}

Role createRole(const std::string& databaseUri, const std::string& suffix) {
  const std::string database = setting(databaseUri, "dbname");
  Role role{database + "_" + suffix, uriOf(setting(databaseUri, "host"), database, database + "_" + suffix)};
  Connection c = connect(databaseUri);
  exec(c.get(), "CREATE ROLE " + identifier(c.get(), role.name) + " LOGIN");
  return role;
}

namespace {

// Lets the role connect to the database and use every schema but the
// server's own, with the rights `tables` on all their tables and
// `sequences` (when not empty) on all their sequences.
void grant(const std::string& databaseUri, const Role& role, const std::string& tables,
           const std::string& sequences) {
  Connection c = connect(databaseUri);
  const std::string to = " TO " + identifier(c.get(), role.name);
  exec(c.get(), "GRANT CONNECT ON DATABASE " + identifier(c.get(), setting(databaseUri, "dbname")) + to);
  Result schemas = exec(c.get(), "SELECT nspname FROM pg_namespace "
                                 "WHERE nspname <> 'information_schema' AND nspname NOT LIKE 'pg\\_%'");
  for (int i = 0; i < PQntuples(schemas.get()); ++i) {
    const std::string schema = identifier(c.get(), PQgetvalue(schemas.get(), i, 0));
    exec(c.get(), "GRANT USAGE ON SCHEMA " + schema + to);
    exec(c.get(), "GRANT " + tables + " ON ALL TABLES IN SCHEMA " + schema + to);
    if (!sequences.empty()) exec(c.get(), "GRANT " + sequences + " ON ALL SEQUENCES IN SCHEMA " + schema + to);
  }
}

}  // namespace

void grantReadOnly(const std::string& databaseUri, const Role& role) {
  grant(databaseUri, role, "SELECT", "");
}

void grantReadWrite(const std::string& databaseUri, const Role& role) {
  grant(databaseUri, role, "SELECT, INSERT, UPDATE, DELETE", "USAGE, SELECT, UPDATE");
}

PrivateServer::PrivateServer() : owner_(getpid()) {
  dir_ = (std::filesystem::temp_directory_path() / uniqueName("carbook-pg-")).string();
  try {
    serverScript("start", dir_);
    // Stopped by the destructor, or, when the test dies before it runs, by
    // the watcher once this process is gone.
    watchOwner(dir_, owner_);
  } catch (...) {
    // A start that failed halfway leaves a folder, maybe a server.
    try {
      serverScript("stop", dir_);
    } catch (...) {
    }
    throw;
  }
}

PrivateServer::~PrivateServer() {
  if (getpid() != owner_) return;  // a forked child's copy
  try {
    serverScript("stop", dir_);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
}

std::string PrivateServer::uri(const std::string& database) const {
  return uriOf(dir_, database, kSuperuser);
}

std::string PrivateServer::freshDatabase() {
  return uri(createDatabase(dir_));
}

void PrivateServer::stop() {
  serverScript("halt", dir_);
}

void PrivateServer::start() {
  serverScript("resume", dir_);
}

}  // namespace fixture
