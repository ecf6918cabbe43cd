/*
 * Builds a fresh benchmark database once per process and keeps two sessions on it, the registry
 * and a plain libpq connection. The constructor drops and creates the database through an
 * administrative connection, creates the schema, loads the folder's contents in one bulk change,
 * then reopens the registry for use. The steps depend on each other, so the first failure goes to
 * fail(), which ends the process.
 */
#include "bench_database.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "full_registry.h"
#include "registry/folder_registry.h"
#include "registry/server_registry.h"

namespace bench::server {

namespace {

constexpr char kDatabase[] = "carbook_bench";
constexpr char kUser[] = "carbook_test";  // the throwaway server's superuser

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench server: %s\n", what.c_str());
  std::exit(1);
}

// The socket folder is a path inside a URI's query, so other bytes are escaped: "/tmp/pg run"
// becomes "/tmp/pg%20run". The bytes are unsigned because isalnum() does not accept negative
// values; hex holds the percent sign, two digits and the terminator.
std::string percentEncoded(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string uriOf(const std::string& database) {
  const char* host = std::getenv("CARBOOK_BENCH_PGHOST");
  if (!host || !*host) fail("CARBOOK_BENCH_PGHOST names no server's socket folder (./bench.sh starts one)");
  return "postgresql:///" + database + "?host=" + percentEncoded(host) + "&user=" + kUser;
}

// "does not exist, skipping" and the like.
void ignoreNotice(void*, const char*) {}

std::unique_ptr<PGconn, decltype(&PQfinish)> connect(const std::string& uri) {
  std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectdb(uri.c_str()), &PQfinish);
  // libpq returns an object even for a failed connection, and the message is read from it; null
  // means memory ran out.
  if (!c || PQstatus(c.get()) != CONNECTION_OK)
    fail("cannot connect to " + uri + ": " + (c ? PQerrorMessage(c.get()) : "out of memory"));
  PQsetNoticeProcessor(c.get(), ignoreNotice, nullptr);
  return c;
}

// The folder's full registry, read as one by its own bulk change.
registry::Contents fullContents() {
  // Must exist before the registry opens "datas", and outlives it.
  const bench::FullRegistry folder;
  registry::FolderRegistry registry("datas");
  auto bulk = registry.beginBulk();
  if (!bulk) fail("the folder's registry: " + bulk.status().reason());
  auto contents = (*bulk)->read();
  if (!contents) fail("the folder's registry: " + contents.status().reason());
  return std::move(*contents);
}

void check(const registry::Status& status, const char* step) {
  if (!status) fail(std::string(step) + ": " + status.reason());
}

}  // namespace

Database& Database::get() {
  static Database database;
  return database;
}

Database::Result Database::exec(const char* sql, const std::vector<std::string>& params) const {
  return run(raw_.get(), sql, params);
}

Database::Result Database::run(PGconn* connection, const char* sql, const std::vector<std::string>& params) {
  // These pointers refer to the strings in params, which must live until the call returns. Values
  // go as text, and none can be SQL NULL.
  std::vector<const char*> values;
  for (const std::string& param : params) values.push_back(param.c_str());
  Result result(PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr, values.data(),
                             nullptr, nullptr, 0),
                &PQclear);
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    fail(std::string(sql) + ": " + PQerrorMessage(connection));
  return result;
}

Database::Database() {
  {
    // Connected to another database, because PostgreSQL cannot drop the one a session is using.
    // The block closes this session before the new database is opened.
    const auto admin = connect(uriOf("postgres"));
    run(admin.get(), (std::string("DROP DATABASE IF EXISTS ") + kDatabase).c_str());
    run(admin.get(), (std::string("CREATE DATABASE ") + kDatabase +
                      " ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                         .c_str());
  }
  const std::string uri = uriOf(kDatabase);
  {
    auto made = registry::openServer(uri, registry::ServerUse::kCreate);
    if (!made) fail("opening the new database: " + made.status().reason());
    check((*made)->create(), "create()");
    auto bulk = (*made)->beginBulk();
    if (!bulk) fail("beginBulk(): " + bulk.status().reason());
    check((*bulk)->load(fullContents()), "load()");
    check((*bulk)->commit(), "commit()");
  }
  auto opened = registry::openServer(uri);
  if (!opened) fail("opening the registry: " + opened.status().reason());
  registry_ = std::move(*opened);
  raw_ = connect(uri);
  // Makes the plain session exchange text in the database's own encoding.
  exec("SET client_encoding = 'WIN1251'");
  // The planner's statistics and the visibility map of the loaded tables,
  // so every benchmark starts from a settled database.
  exec("VACUUM ANALYZE");
}

}  // namespace bench::server
