// The other processes of the store's tests: one holding a lock file, and
// one running a job on request. They fork, so they are built where POSIX
// processes are; the tests that use them are too.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "store/write_scope.h"

namespace storetest {

// Forks a child that opens the file itself, takes the flock and answers one byte over the ready
// pipe: 'y' if it has the lock, 'n' if not. The constructor blocks on that byte, so a test that
// goes on without a recorded failure knows the lock is already held.
LockHolder::LockHolder(const std::string& lockPath, bool exclusive) {
  int ready[2], release[2];
  if (::pipe(ready) != 0 || ::pipe(release) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const char ok = fd >= 0 && ::flock(fd, exclusive ? LOCK_EX : LOCK_SH) == 0 ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) _exit(1);
    char c;
    // Nothing is ever written to this pipe. The read sleeps until the parent's end closes, then
    // gives 0, and the exit that follows drops the lock.
    while (::read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  char ok = 'n';
  if (::read(ready[0], &ok, 1) != 1 || ok != 'y') ADD_FAILURE() << "the holder could not lock " << lockPath;
  ::close(ready[0]);
}

LockHolder::~LockHolder() {
  // Close first, then wait: the child leaves its read only at end of file, so waiting with the
  // pipe still open would hang.
  if (release_ >= 0) ::close(release_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

OtherProcess::OtherProcess(std::function<store::Status()> job) {
  int command[2], result[2];
  if (::pipe(command) != 0 || ::pipe(result) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(command[1]);
    ::close(result[0]);
    // Set after the fork, so only the child has the short wait.
    store::setLockWait(std::chrono::milliseconds(100));
    char c;
    // One byte asks for one run. The job works on the child's copy of memory as it was at the
    // fork; what the parent changes in memory later is not seen here.
    while (::read(command[0], &c, 1) == 1) {
      const char r = job() ? 'y' : 'n';
      if (::write(result[1], &r, 1) != 1) break;
    }
    _exit(0);
  }
  ::close(command[0]);
  ::close(result[1]);
  command_ = command[1];
  result_ = result[0];
}

OtherProcess::~OtherProcess() {
  if (command_ >= 0) ::close(command_);
  if (result_ >= 0) ::close(result_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

bool OtherProcess::run() {
  const char c = 'r';
  // Stays 'n' if the child has gone and the read ends without a byte.
  char r = 'n';
  return ::write(command_, &c, 1) == 1 && ::read(result_, &r, 1) == 1 && r == 'y';
}

}  // namespace storetest
