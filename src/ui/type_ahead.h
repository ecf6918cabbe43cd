#pragma once
// What the user typed into a list since their last pause, as the lists of
// Windows take it: a character typed within a second of the one before
// adds to the text, a later one starts it anew.

#include <string>

namespace ui {

class TypeAhead {
 public:
  static constexpr long long kPauseMs = 1000;

  // The user typed `chars` at `nowMs` (any clock in milliseconds); returns
  // the text to look for.
  const std::string& add(const std::string& chars, long long nowMs);

 private:
  std::string typed_;
  long long last_ = 0;
};

}  // namespace ui
