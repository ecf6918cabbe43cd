/*
 * Keeps an edit's text within its limit when the user changes it, and works out how much of a
 * typed or pasted change fits.
 */
#include "ui/edit.h"

#include <algorithm>

namespace ui {

FittedChange fitChange(const std::string& before, const std::string& after, int limit) {
  size_t common = std::min(before.size(), after.size());
  size_t head = 0;
  while (head < common && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < common - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  size_t putIn = after.size() - head - tail;
  size_t max = static_cast<size_t>(limit);
  if (limit <= 0 || after.size() <= max || after.size() <= before.size()) return {after, head + putIn, false};
  // For "abcd" to "abXYZcd" with limit 5, head and tail are 2 and putIn is 3; rest is 4, so kept
  // is 1, giving "abXcd" with the caret at 3.
  size_t rest = after.size() - putIn;
  size_t kept = max > rest ? max - rest : 0;
  return {after.substr(0, head + kept) + after.substr(head + putIn), head + kept, true};
}

void Edit::SetWindowText(const std::string& text) {
  text_ = text;
  changed();
}

void Edit::SetLimitText(int chars) {
  limit_ = chars < 0 ? 0 : chars;
  changed();
}

void Edit::userSetText(const std::string& text) {
  if (isReadOnly()) return;
  // One byte is one character in Windows-1251.
  text_ = limit_ > 0 && text.size() > static_cast<size_t>(limit_) ? text.substr(0, limit_) : text;
  changed();
}

}  // namespace ui
