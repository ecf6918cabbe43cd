#pragma once
// The entries of a combo or list box.

#include <string>
#include <vector>

namespace ui {

// Inserts the text at the end, or for a sorted control at its collation
// place after the entries equal to it; returns its index.
int insertEntry(std::vector<std::string>& entries, const std::string& text, bool sorted);

}  // namespace ui
