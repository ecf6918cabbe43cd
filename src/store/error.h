#pragma once
// Why the last failed store operation on this thread failed. Operations keep
// their bool results; a caller that wants to tell the user why asks here.

#include <string>

#include "store/status.h"

namespace store {

// English text: the operating system's reason ("No space left on device") or
// the store's own ("not a regular file", "damaged header", "in use by another
// program", "the folder does not exist"). Empty before the first failure.
const std::string& lastError();

// Records the reason for the failure being returned now. File layers call it
// where a call fails, the table operations where they refuse.
void setLastError(std::string reason);

// The last failure as a Status, its code worked out from the reason: how the
// operations that still keep their reason here hand it to their callers.
Status lastErrorStatus();
inline Status statusOf(bool ok) {
  return ok ? Status() : lastErrorStatus();
}

// Reasons of the store's own, shared by the file layers and the operations.
namespace reason {
inline constexpr const char* kNotRegular = "not a regular file";
inline constexpr const char* kInUse = "in use by another program";
inline constexpr const char* kNoFolder = "the folder does not exist";
inline constexpr const char* kDamagedHeader = "damaged header";
inline constexpr const char* kNotATable = "not a table (it does not begin with \"AB\")";
inline constexpr const char* kAlreadyThere = "a file of that name is there already";
inline constexpr const char* kNoMatch = "no record matches";
}  // namespace reason

}  // namespace store
