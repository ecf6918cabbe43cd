/*
 * Joins typed characters into one search text until a pause.
 */
#include "ui/type_ahead.h"

namespace ui {

const std::string& TypeAhead::add(const std::string& chars, long long nowMs) {
  // A gap of exactly 1000 ms still adds; a clock set back starts anew.
  if (typed_.empty() || nowMs - last_ > kPauseMs || nowMs < last_) typed_.clear();
  typed_ += chars;
  last_ = nowMs;
  return typed_;
}

}  // namespace ui
