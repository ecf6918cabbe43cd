#include "registry/server_connection.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "registry/server_libpq.h"
#include "registry/server_schema.h"
#include "registry/server_uri.h"
#include "store/write_scope.h"

namespace registry::server {

namespace {

// libpq's functions, from the first Connection::open on: nothing else of
// this file runs before one.
const Libpq* pq = nullptr;

constexpr char kEncoding[] = "WIN1251";

constexpr char kConnectTimeout[] = "10";  // seconds

// The server's SQLSTATEs that a caller acts on.
constexpr char kLockNotAvailable[] = "55P03";  // the lock timeout passed
constexpr char kUniqueViolation[] = "23505";
constexpr char kUndefinedTable[] = "42P01";
constexpr char kInvalidSchemaName[] = "3F000";
constexpr char kDuplicateSchema[] = "42P06";

constexpr char kNeedsPassword[] =
    "the server asks for a password, and none was found for this connection: it belongs in the password "
    "file (~/.pgpass, or the file PGPASSFILE names) or in the connection's entry of the service file "
    "(pg_service.conf); Carbook never asks for it";
constexpr char kMaybeNotSaved[] =
    "the connection to the server was lost before the server confirmed the change: it may not have been "
    "saved";
constexpr char kLost[] = "the connection to the server was lost";
constexpr char kNotSaved[] = "the connection to the server was lost: the change was not saved";

std::string trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text.empty() ? "the server could not be reached" : text;
}

// Notices (a table dropped, say) are the server's chatter, not the user's.
void ignoreNotice(void*, const char*) {}

bool isState(const char* state, const char* expected) {
  return state != nullptr && std::strcmp(state, expected) == 0;
}

}  // namespace

Rows::Rows(pg_result* result) : result_(result, [](pg_result* r) { pq->PQclear(r); }) {}

int Rows::count() const {
  return result_ ? pq->PQntuples(result_.get()) : 0;
}

std::string Rows::text(int row, int column) const {
  return std::string(pq->PQgetvalue(result_.get(), row, column),
                     static_cast<std::size_t>(pq->PQgetlength(result_.get(), row, column)));
}

int Rows::number(int row, int column) const {
  const char* digits = pq->PQgetvalue(result_.get(), row, column);
  const bool negative = *digits == '-';
  int n = 0;
  for (const char* c = digits + (negative ? 1 : 0); *c >= '0' && *c <= '9'; ++c) n = n * 10 + (*c - '0');
  return negative ? -n : n;
}

std::string Rows::command() const {
  return result_ ? pq->PQcmdStatus(result_.get()) : "";
}

bool Rows::isNull(int row, int column) const {
  return pq->PQgetisnull(result_.get(), row, column) != 0;
}

Connection::Connection(std::string uri, Expect expect)
    : uri_(std::move(uri)), location_(withoutPassword(uri_)), expect_(expect) {}

Connection::~Connection() {
  if (conn_) pq->PQfinish(conn_);
}

Result<std::unique_ptr<Connection>> Connection::open(const std::string& uri, Expect expect) {
  std::unique_ptr<Connection> connection(new Connection(uri, expect));
  std::string unloadable;
  if (!pq && !(pq = libpq(&unloadable))) return connection->failure(unloadable, Code::kUnreachable);
  char* error = nullptr;
  PQconninfoOption* options = pq->PQconninfoParse(uri.c_str(), &error);
  if (!options) {
    const std::string reason = scrubbed(trimmed(error ? error : "out of memory"), uri);
    pq->PQfreemem(error);
    return connection->failure("not a connection URI that libpq reads: " + reason);
  }
  pq->PQconninfoFree(options);
  if (const Status made = connection->connect(); !made) return made;
  return connection;
}

Status Connection::failure(const std::string& reason, Code code) const {
  return Status::failure(reason, code).about(location_);
}

// The client encoding is set after the URI, so that none it names (or
// PGCLIENTENCODING) can change what the texts are.
// libpq waits for a connection for ever by default, and over a network
// path that has gone, a window would hang until the system gives up. Ten
// seconds, unless the URI, the service file or PGCONNECT_TIMEOUT says
// otherwise: libpq reads the variable only for what neither of those sets.
namespace {
void defaultConnectTimeout() {
  if (std::getenv("PGCONNECT_TIMEOUT")) return;
#ifdef _WIN32
  _putenv_s("PGCONNECT_TIMEOUT", kConnectTimeout);
#else
  setenv("PGCONNECT_TIMEOUT", kConnectTimeout, 0);
#endif
}
}  // namespace

Status Connection::connect() {
  if (conn_) pq->PQfinish(conn_);
  defaultConnectTimeout();
  const char* const keys[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
  const char* const values[] = {uri_.c_str(), kEncoding, "carbook", nullptr};
  conn_ = pq->PQconnectdbParams(keys, values, 1);
  if (!conn_) return failure("out of memory", Code::kUnreachable);
  if (pq->PQstatus(conn_) != CONNECTION_OK) {
    if (pq->PQconnectionNeedsPassword(conn_)) return failure(kNeedsPassword, Code::kUnreachable);
    return failure(scrubbed(trimmed(pq->PQerrorMessage(conn_)), uri_), Code::kUnreachable);
  }
  pq->PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
  const Status ready = setUp();
  if (ready) ++sessions_;
  return ready;
}

// What every session checks before its first statement: the database keeps
// Windows-1251 bytes as they are, the texts travel as such, and it holds a
// registry of this program's schema (when one is expected); it then waits
// for another session's lock as long as the folder's tables wait.
Status Connection::setUp() {
  const char* encoding = pq->PQparameterStatus(conn_, "server_encoding");
  if (!encoding || std::strcmp(encoding, kEncoding) != 0)
    return failure(std::string("the database's encoding is ") + (encoding ? encoding : "not told") +
                   ", not WIN1251: " + kMakeDatabase);
  if (std::strcmp(pq->pg_encoding_to_char(pq->PQclientEncoding(conn_)), kEncoding) != 0)
    return failure("the server does not exchange texts in WIN1251");
  const bool registry = expect_ == Expect::kRegistry;
  const std::string wait = std::to_string(store::lockWait().count()) + "ms";
  const Result<Rows> session = send(registry ? kCheckSession : kStartSession, {wait});
  if (!session) {
    if (registry && session.status().code() == Code::kNotFound) return failure(kNoRegistry);
    return session.status().about(location_);
  }
  if (!registry) return Status();
  const std::string problem = versionProblem(*session);
  if (problem == kUpgradable) return upgradeSchema(*this);
  return problem.empty() ? Status() : failure(problem);
}

// libpq's socket does not block, so this only reads what the server sent
// while the session was idle: it finds a session that a server stopped or
// restarted since, or that the administrator ended, closed. A server that
// ends a session may say why first; each read takes all that has come, so
// the end is seen by the read after that.
bool Connection::lost() {
  for (int read = 0; read < 3; ++read)
    if (!conn_ || pq->PQstatus(conn_) != CONNECTION_OK || !pq->PQconsumeInput(conn_)) return true;
  return pq->PQstatus(conn_) != CONNECTION_OK;
}

Result<Rows> Connection::send(const char* sql, const std::vector<Param>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const Param& param : params) values.push_back(param ? param->c_str() : nullptr);
  return answer(
      pq->PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

// The rows, or the server's reason with the code a caller acts on.
Result<Rows> Connection::answer(pg_result* result) const {
  Rows rows(result);
  const ExecStatusType status = result ? pq->PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return rows;
  const char* state = result ? pq->PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result ? pq->PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const std::string reason = primary ? std::string(primary) : trimmed(pq->PQerrorMessage(conn_));
  if (isState(state, kLockNotAvailable)) return Status::failure(store::reason::kInUse, Code::kInUse);
  if (isState(state, kUniqueViolation) || isState(state, kDuplicateSchema))
    return Status::failure(reason, Code::kAlreadyThere);
  if (isState(state, kUndefinedTable) || isState(state, kInvalidSchemaName))
    return Status::failure(reason, Code::kNotFound);
  return Status::failure(reason);
}

Status Connection::script(const char* sql) {
  if (lost())
    if (const Status again = connect(); !again) return again;
  const Result<Rows> done = answer(pq->PQexec(conn_, sql));
  if (done.ok()) return Status();
  if (pq->PQstatus(conn_) != CONNECTION_OK) return failure(kMaybeNotSaved, Code::kUnknownOutcome);
  return done.status().about(location_);
}

Result<Rows> Connection::run(Kind kind, const char* sql, const std::vector<Param>& params) {
  const bool alone = kind == Kind::kRead || kind == Kind::kWrite;
  if (alone && lost())
    if (const Status again = connect(); !again) return again;
  if (kind == Kind::kCommit && lost()) return failure(kNotSaved, Code::kUnreachable);
  Result<Rows> rows = send(sql, params);
  if (rows.ok()) return rows;
  if (pq->PQstatus(conn_) == CONNECTION_OK) return rows.status().about(location_);
  switch (kind) {
    case Kind::kRead:
      if (const Status again = connect(); !again) return again;
      rows = send(sql, params);
      if (rows.ok()) return rows;
      return failure(rows.status().reason(),
                     pq->PQstatus(conn_) == CONNECTION_OK ? rows.status().code() : Code::kUnreachable);
    case Kind::kWrite:
    case Kind::kCommit:
      return failure(kMaybeNotSaved, Code::kUnknownOutcome);
    case Kind::kInTransaction:
      break;
  }
  return failure(kNotSaved, Code::kUnreachable);
}

std::vector<Result<Rows>> Connection::runTogether(const std::vector<Statement>& statements) {
  if (lost())
    if (const Status again = connect(); !again) return std::vector<Result<Rows>>(statements.size(), again);
  std::vector<Result<Rows>> answers = sendTogether(statements);
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (answers[i].ok()) continue;
    if (answers[i].status().code() != Code::kUnreachable) {
      answers[i] = answers[i].status().about(location_);
    } else if (statements[i].kind == Kind::kRead) {
      answers[i] = run(Kind::kRead, statements[i].sql, statements[i].params);
    } else {
      answers[i] = failure(kMaybeNotSaved, Code::kUnknownOutcome);
    }
  }
  return answers;
}

// Each statement is followed by a sync, so each commits or fails alone and
// a failed one leaves the next to run. An answer that the lost session
// took, and every one after it, is kUnreachable.
std::vector<Result<Rows>> Connection::sendTogether(const std::vector<Statement>& statements) {
  const Status unanswered = Status::failure(kLost, Code::kUnreachable);
  std::vector<Result<Rows>> answers(statements.size(), unanswered);
  if (!pq->PQenterPipelineMode(conn_)) return answers;
  std::size_t sent = 0;
  for (const Statement& statement : statements) {
    std::vector<const char*> values;
    for (const Param& param : statement.params) values.push_back(param ? param->c_str() : nullptr);
    if (!pq->PQsendQueryParams(conn_, statement.sql, static_cast<int>(values.size()), nullptr, values.data(),
                           nullptr, nullptr, 0) ||
        !pq->PQpipelineSync(conn_))
      break;
    ++sent;
  }
  for (std::size_t i = 0; i < sent && pq->PQstatus(conn_) == CONNECTION_OK; ++i) {
    Result<Rows> answered = answer(pq->PQgetResult(conn_));
    // What follows the answer, up to and with the statement's sync.
    bool synced = false;
    for (int more = 0; more < 2 && !synced; ++more) {
      pg_result* next = pq->PQgetResult(conn_);
      synced = next != nullptr && pq->PQresultStatus(next) == PGRES_PIPELINE_SYNC;
      pq->PQclear(next);
    }
    if (!synced || pq->PQstatus(conn_) != CONNECTION_OK) break;
    answers[i] = std::move(answered);
  }
  if (pq->PQstatus(conn_) == CONNECTION_OK) pq->PQexitPipelineMode(conn_);
  return answers;
}

int Connection::backendPid() const {
  return conn_ ? pq->PQbackendPID(conn_) : 0;
}

Result<std::vector<int>> Connection::notifications(const char* channel) {
  if (lost()) return failure(kLost, Code::kUnreachable);
  std::vector<int> senders;
  while (PGnotify* notify = pq->PQnotifies(conn_)) {
    if (std::strcmp(notify->relname, channel) == 0) senders.push_back(notify->be_pid);
    pq->PQfreemem(notify);
  }
  return senders;
}

}  // namespace registry::server
