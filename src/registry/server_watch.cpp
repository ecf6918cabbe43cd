#include "registry/server_watch.h"

#include <algorithm>
#include <string>

#include "registry/server_connection.h"
#include "registry/server_schema.h"

namespace registry::server {

namespace {

// How long a failed attempt to listen stands before the next is made.
constexpr std::chrono::seconds kRetryAfter{1};

}  // namespace

void OwnSessions::opened(int pid) {
  open_.push_back(pid);
}

void OwnSessions::ended(int pid) {
  const auto found = std::find(open_.begin(), open_.end(), pid);
  if (found == open_.end()) return;
  open_.erase(found);
  ended_.push_back(pid);
}

bool OwnSessions::holds(int pid) const {
  return std::find(open_.begin(), open_.end(), pid) != open_.end() ||
         std::find(ended_.begin(), ended_.end(), pid) != ended_.end();
}

ServerWatch::ServerWatch(Connection& connection) : connection_(connection) {}

Result<bool> ServerWatch::changed() {
  if (!listening_ || listenedIn_ != connection_.sessions()) return listen();
  if (own_->anyEnded()) {
    // An ended change's commit signalled this session before the change
    // was told it was saved: by this round trip's answer, every
    // notification it sent has come.
    const Result<Rows> flushed = connection_.run(Kind::kRead, "SELECT 1");
    if (!flushed || listenedIn_ != connection_.sessions()) return listen();
  }
  const Result<std::vector<int>> senders = connection_.notifications(kChangesChannel);
  if (!senders) return listen();
  const int self = connection_.backendPid();
  const bool elsewhere = std::any_of(senders->begin(), senders->end(),
                                     [&](int pid) { return pid != self && !own_->holds(pid); });
  own_->forgetEnded();
  return elsewhere;
}

// Listens on the session, made again first when it is lost. Answers false
// for the watch's start, true for a start again: what was sent meanwhile
// is lost.
Result<bool> ServerWatch::listen() {
  const auto now = std::chrono::steady_clock::now();
  if (!failure_.ok() && now - attempted_ < kRetryAfter) return failure_;
  attempted_ = now;
  const bool again = asked_;
  asked_ = true;
  const std::string sql = std::string("LISTEN ") + kChangesChannel;
  const Result<Rows> listened = connection_.run(Kind::kRead, sql.c_str());
  if (!listened) {
    listening_ = false;
    failure_ = listened.status();
    return failure_;
  }
  failure_ = Status();
  listening_ = true;
  listenedIn_ = connection_.sessions();
  own_->forgetEnded();
  return again;
}

}  // namespace registry::server
