#pragma once
// Statuses and results in test assertions: a result compared with the value
// it should hold (EXPECT_EQ(registry::current().carCount(), 3)), both printed as the
// value or the failure's reason, and the value of a result that must hold
// one. Found by argument-dependent lookup, as gtest looks for them.

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

#include "store/status.h"

namespace store {

template <class T, class U>
bool operator==(const Result<T>& result, const U& value) {
  return result.ok() && *result == value;
}
template <class T, class U>
bool operator!=(const Result<T>& result, const U& value) {
  return !(result == value);
}

inline void PrintTo(const Status& status, std::ostream* out) {
  *out << (status.ok() ? std::string("done") : "failed: " + status.reason());
}
template <class T>
void PrintTo(const Result<T>& result, std::ostream* out) {
  if (result.ok()) {
    *out << ::testing::PrintToString(*result);
  } else {
    PrintTo(result.status(), out);
  }
}

// A status as an assertion, for EXPECT_TRUE(isDone(...)): a failure shows
// its reason.
inline ::testing::AssertionResult isDone(const Status& status) {
  if (status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "failed: " << status.reason();
}

// The value of a result the test needs: a failure fails the test with its
// reason and gives a value-initialized T.
template <class T>
T valueOf(Result<T> result) {
  EXPECT_TRUE(result.ok()) << result.status().reason();
  return result.ok() ? std::move(*result) : T();
}

}  // namespace store
