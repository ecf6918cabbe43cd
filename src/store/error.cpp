/*
 * Keeps one failure reason for each thread and works out a status code from its text. The reason
 * stays until the next failure replaces it, so it means something only right after a failed call.
 */
#include "store/error.h"

#include <utility>

namespace store {

namespace {

std::string& slot() {
  thread_local std::string reason;
  return reason;
}

}  // namespace

const std::string& lastError() {
  return slot();
}

void setLastError(std::string reason) {
  slot() = std::move(reason);
}

Status lastErrorStatus() {
  const std::string& why = slot();
  // A reason that matches none of the texts below keeps this general code.
  Code code = Code::failed;
  if (why == reason::kInUse) {
    code = Code::inUse;
  } else if (why == reason::kNotRegular) {
    code = Code::notRegular;
  } else if (why == reason::kNotATable || why == reason::kDamagedHeader) {
    code = Code::notATable;
  } else if (why == reason::kAlreadyThere) {
    code = Code::alreadyThere;
  } else if (why == reason::kNoFolder || why == "No such file or directory") {
    code = Code::notFound;
  } else if (why == "no record matches") {
    code = Code::noMatch;
  }
  return Status::failure(why, code);
}

}  // namespace store
