#pragma once
// Whether another session changed a server's registry, told by the
// notifications every committed change sends (the schema's triggers): the
// registry's session listens, and a look only takes what the server sent
// meanwhile, with no round trip, cheap enough for a window to take four
// times a second.
//
// A notification names the server process that sent it: those of this
// registry's own session and of its bulk changes' sessions are its own
// writes. The server keeps no notification for a session that is gone, so
// a session made again (by the watch or by any operation of the registry)
// is told as a change: what was sent meanwhile is lost, and the registry is
// to be read again.

#include <chrono>
#include <memory>
#include <vector>

#include "registry/status.h"

namespace registry::server {

class Connection;

// The sessions of a registry's bulk changes, whose notifications are the
// registry's own: while a change is open, and for what it sent before its
// end, until the watch has taken that.
class OwnSessions {
 public:
  void opened(int pid);
  void ended(int pid);
  bool holds(int pid) const;
  bool anyEnded() const { return !ended_.empty(); }
  void forgetEnded() { ended_.clear(); }

 private:
  std::vector<int> open_, ended_;
};

class ServerWatch {
 public:
  explicit ServerWatch(Connection& connection);

  // Whether another session committed a change since the last call. The
  // first call starts the watch (LISTEN, a round trip) and answers false; a
  // session made again since answers true once. A session that is lost and
  // cannot be made again is the failure (kUnreachable); it is tried again
  // at most once a second, and the calls between give that failure again.
  Result<bool> changed();

  // Where a bulk change tells its session's opening and end.
  const std::shared_ptr<OwnSessions>& ownSessions() const { return own_; }

 private:
  Result<bool> listen();

  Connection& connection_;
  std::shared_ptr<OwnSessions> own_ = std::make_shared<OwnSessions>();
  bool asked_ = false;      // changed() was called
  bool listening_ = false;  // the session `listenedIn_` listens
  unsigned listenedIn_ = 0;
  Status failure_;  // the last attempt's, when it failed
  std::chrono::steady_clock::time_point attempted_;
};

}  // namespace registry::server
