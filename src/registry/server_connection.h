#pragma once
// One session with the registry's server, over libpq. It is made with the
// URI as given, so libpq's own conventions hold: the service file, the
// password file, the PG* variables, sslmode. Texts go both ways as
// Windows-1251 bytes, every statement's values as parameters, never in its
// text. A session found lost is made again once, by the next statement.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "registry/status.h"

struct pg_conn;
struct pg_result;

namespace registry::server {

// A statement's parameter: its text, or NULL.
using Param = std::optional<std::string>;

// The rows a statement gave, every value as its text.
class Rows {
 public:
  explicit Rows(pg_result* result);
  int count() const;
  std::string text(int row, int column) const;
  // A column of integers; 0 for NULL.
  int number(int row, int column) const;
  bool isNull(int row, int column) const;
  // The command's tag ("COMMIT", "ROLLBACK", "DELETE 3").
  std::string command() const;
  const pg_result* raw() const { return result_.get(); }

 private:
  std::shared_ptr<pg_result> result_;
};

// What a lost session means for a statement.
enum class Kind {
  // It is run again once the session is made again.
  kRead,
  // It commits itself: lost before the server answered, it may or may not
  // have been saved (kUnknownOutcome).
  kWrite,
  // It is part of a transaction begun on this session: lost, the
  // transaction is gone with nothing of it saved.
  kInTransaction,
  // It ends such a transaction: lost once it is sent, the transaction may
  // or may not have been saved.
  kCommit,
};

// What the database must hold for the session to be used.
enum class Expect {
  kRegistry,  // this program's registry, of this schema version
  kAnything,  // any content: the registry is still to be made
};

class Connection {
 public:
  // Connects and checks the database: its encoding always, its registry as
  // `expect` says. A failure says why, with libpq's reason when the server
  // could not be reached (kUnreachable).
  static Result<std::unique_ptr<Connection>> open(const std::string& uri, Expect expect);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The URI without its password, the subject of every failure's reason.
  const std::string& location() const { return location_; }
  // A registry is there now (made by this session): it is checked for when
  // the session is made again.
  void expect(Expect expect) { expect_ = expect; }
  // A new session on the same database, checked as this one.
  Result<std::unique_ptr<Connection>> another() const { return open(uri_, expect_); }

  // Runs one statement. A session found lost before a read or a write is
  // sent is made again first; a failure to make it is kUnreachable. Within
  // a transaction a session is never made again: the transaction is lost
  // with it. A failure of the
  // statement is the server's reason, with kInUse for a lock another
  // session held past the lock timeout and kAlreadyThere for a value a
  // unique constraint refused.
  Result<Rows> run(Kind kind, const char* sql, const std::vector<Param>& params = {});

  // One statement of a batch, a read or a write that commits itself.
  struct Statement {
    Kind kind;
    const char* sql;
    std::vector<Param> params;
  };
  // Runs the statements in their order, each a transaction of its own, in
  // one exchange with the server: over a distant link, a batch of two costs
  // the time of one. Each answer is as run() would give it: a read whose
  // answer the lost session took is run again on a new one; a write's is
  // kUnknownOutcome.
  std::vector<Result<Rows>> runTogether(const std::vector<Statement>& statements);
  // Runs statements of the program's own, without parameters, as one
  // transaction that commits itself (a kWrite).
  Status script(const char* sql);

  // --- For the watch of changes made elsewhere ---
  // The server process of the session now, which the server names as the
  // sender of the notifications the session's transactions send.
  int backendPid() const;
  // How many times the session was made: a new one listens to nothing.
  unsigned sessions() const { return sessions_; }
  // Takes what the server sent while the session was idle, without sending
  // anything: the server processes that sent a notification on `channel`,
  // one for each. A session found lost is the failure kUnreachable, and is
  // not made again here.
  Result<std::vector<int>> notifications(const char* channel);

 private:
  Connection(std::string uri, Expect expect);
  Status connect();
  Status setUp();
  bool lost();
  Result<Rows> send(const char* sql, const std::vector<Param>& params);
  // Sends the batch in pipeline mode and takes each answer; a failure for
  // every answer that did not come.
  std::vector<Result<Rows>> sendTogether(const std::vector<Statement>& statements);
  Result<Rows> answer(pg_result* result) const;
  Status failure(const std::string& reason, Code code = Code::kFailed) const;

  std::string uri_;
  std::string location_;
  Expect expect_;
  pg_conn* conn_ = nullptr;
  unsigned sessions_ = 0;
};

}  // namespace registry::server
