#pragma once
// The log an operator of the load test keeps: one line per operation the
// registry answered, written with one write(2) when the answer came:
//
//   KIND T0 T1 OUTCOME ARGS...
//
// T0 and T1 are the microseconds of the machine's monotonic clock (one
// clock for every process) before the call and after its answer; OUTCOME is
// done, taken, gone, nomatch, unknown (the connection was lost before the
// commit was confirmed) or failed (nothing was written; the reason follows
// the arguments after "--"). A line "fault T TEXT" is something an operator
// saw that the registry must never do, such as a car it just read at
// another station than the one asked for.
//
// Names carry their owner and their version: "o3d12.4" is district 12 of
// operator 3, renamed four times; "o3c7" is a car number of operator 3, and
// "x5" one of the numbers every operator tries to add.

#include <chrono>
#include <cstdint>
#include <string>

#include "registry/status.h"

namespace load {

inline std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline std::string outcomeName(registry::Code code) {
  switch (code) {
    case registry::Code::kOk:
      return "done";
    case registry::Code::kNoMatch:
      return "nomatch";
    case registry::Code::kUnknownOutcome:
      return "unknown";
    default:
      return "failed";
  }
}

// The part of a versioned name before its '.', and the version after it.
inline std::string keyOf(const std::string& name) {
  return name.substr(0, name.find('.'));
}

}  // namespace load
