/*
 * Takes the exclusive locks of a set of tables as one unit, then marks them as held by this
 * thread, so that table operations inside the scope take none of their own.
 */
#include "store/write_scope.h"

#include <algorithm>

#include "store/table.h"

namespace store {

WriteScope::WriteScope(const Table& table) : WriteScope(std::vector<std::string>{table.path()}) {}

WriteScope::WriteScope(const std::vector<std::string>& tablePaths) {
  for (const std::string& p : tablePaths) lockPaths_.push_back(io::sidePaths(p).lock);
  // Paths b, a, b become a, b. Marks are set only after the loop below, so a repeated path would
  // not be recognised there as already held.
  std::sort(lockPaths_.begin(), lockPaths_.end());
  lockPaths_.erase(std::unique(lockPaths_.begin(), lockPaths_.end()), lockPaths_.end());
  locks_.reserve(lockPaths_.size());
  for (const std::string& lockPath : lockPaths_) {
    locks_.emplace_back();
    status_ = locks_.back().acquire(lockPath, LockKind::kExclusive);
    if (!status_) {
      locks_.clear();  // the locks had so far go again
      lockPaths_.clear();
      return;
    }
  }
  for (const std::string& lockPath : lockPaths_) io::markHeld(lockPath);
  held_ = !lockPaths_.empty();
}

WriteScope::~WriteScope() {
  release();
}

void WriteScope::release() {
  // Unmarked before the files close, so no mark outlives its lock. After a failed constructor both
  // lists are empty.
  for (const std::string& lockPath : lockPaths_) io::unmarkHeld(lockPath);
  locks_.clear();  // closing the lock files lets the locks go
  lockPaths_.clear();
  held_ = false;
}

}  // namespace store
