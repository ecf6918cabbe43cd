#pragma once
// What an operation reports: done, or failed and why. A failure carries its
// reason, an English text for the user (the system's "No space left on
// device", or the store's own "in use by another program"), and a code for
// the few failures a caller acts on; nothing is kept beside the result, so
// no cleanup can overwrite it and no caller has to save it.
//
//   const store::Status written = table.append(row);
//   if (!written) return written;                 // the reason travels up
//   const store::Result<long> count = table.recordCount();
//   if (!count) return count.status();
//   use(*count);

#include <cassert>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace store {

// What a caller may tell apart. Any failure that no caller treats on its
// own is `failed`; its reason says what happened.
enum class Code {
  kOk,
  kFailed,
  kNotFound,      // no file is in that place, or its folder is missing
  kAlreadyThere,  // a new file's name is taken
  kInUse,         // another program held the lock for longer than the wait
  kNotRegular,    // a folder, a FIFO, a device or a refused link is in the file's place
  kNotATable,     // the file does not begin with "AB", or its header is damaged
  kNoMatch,       // no record holds the value
  // A registry on a server: the connection was lost after a write was sent,
  // so it may or may not have been saved; the caller reads again to know.
  kUnknownOutcome,
  kUnreachable,   // a registry on a server: the connection is lost and could not be made again
};

// Reasons of the store's own, shared by the file layers and the operations.
namespace reason {
inline constexpr const char* kNotRegular = "not a regular file";
inline constexpr const char* kInUse = "in use by another program";
inline constexpr const char* kNoFolder = "the folder does not exist";
inline constexpr const char* kDamagedHeader = "damaged header";
inline constexpr const char* kNotATable = "not a table (it does not begin with \"AB\")";
inline constexpr const char* kAlreadyThere = "a file of that name is there already";
inline constexpr const char* kNoMatch = "no record matches";
inline constexpr const char* kEndedEarly = "the file ended early";
}  // namespace reason

class [[nodiscard]] Status {
 public:
  // Done.
  Status() = default;
  static Status failure(std::string reason, Code code = Code::kFailed) {
    assert(code != Code::kOk);
    Status s;
    s.code_ = code;
    s.reason_ = std::move(reason);
    return s;
  }

  bool ok() const { return code_ == Code::kOk; }
  explicit operator bool() const { return ok(); }
  Code code() const { return code_; }
  // Empty when done.
  const std::string& reason() const { return reason_; }

  // The same failure, its reason told of `subject` ("datas/cars.bas: No
  // space left on device"); done stays done.
  Status about(const std::string& subject) const {
    return ok() ? *this : failure(subject + ": " + reason_, code_);
  }

 private:
  Code code_ = Code::kOk;
  std::string reason_;
};

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// Whether a result's truth could be taken for its value's.
template <class T>
inline constexpr bool kTruthLike = std::is_same_v<T, bool> || IsOptional<T>::value;
}  // namespace detail

// A value, or the failure that kept it from being made.
template <class T>
class [[nodiscard]] Result {
 public:
  // By reference, so that `return local;` moves the local in.
  Result(const T& value) : value_(value) {}
  Result(T&& value) : value_(std::move(value)) {}
  Result(Status failure) : status_(std::move(failure)) { assert(!status_.ok()); }

  bool ok() const { return status_.ok(); }
  // Only where it cannot be read as the value itself: a Result<bool> or of
  // an optional is asked ok() and then its value.
  template <class U = T, std::enable_if_t<!detail::kTruthLike<U>, int> = 0>
  explicit operator bool() const {
    return ok();
  }
  const Status& status() const { return status_; }

  // The value; only of a result that is ok.
  T& value() & { return assert(ok()), *value_; }
  const T& value() const& { return assert(ok()), *value_; }
  T&& value() && { return assert(ok()), std::move(*value_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  Status status_;
  std::optional<T> value_;
};

}  // namespace store
