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

}  // namespace store
