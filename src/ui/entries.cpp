#include "ui/entries.h"

#include <algorithm>

#include "text/compare.h"

namespace ui {

int insertEntry(std::vector<std::string>& entries, const std::string& text, bool sorted) {
  auto at = entries.end();
  if (sorted) {
    // upper_bound: a new entry goes after the entries equal to it.
    at = std::upper_bound(entries.begin(), entries.end(), text,
                          [](const std::string& a, const std::string& b) { return text::collate(a, b) < 0; });
  }
  int index = static_cast<int>(at - entries.begin());
  entries.insert(at, text);
  return index;
}

}  // namespace ui
