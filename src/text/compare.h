#pragma once
// The three comparisons of the program, each used where its rule says.
//
//  - exact: store matching, entry-to-row lookups, search. Plain byte
//    equality (std::string ==); there is no helper for it.
//  - Latin fold: duplicate-name tests of the reference lists. A-Z fold to
//    a-z; every other byte must be equal.
//  - collation: the order of sorted combo and list boxes and the prefix test
//    of select-string.

#include <string_view>

namespace text {

// <0, 0, >0 like strcmp, with only Latin A-Z folded to a-z.
int compareLatinFold(std::string_view a, std::string_view b);
inline bool equalLatinFold(std::string_view a, std::string_view b) {
  return compareLatinFold(a, b) == 0;
}

// Sort order of sorted controls: letters fold case (Latin, and Cyrillic with
// Ё/ё); symbols and spaces come first, then digits, Latin letters, Cyrillic
// letters in alphabet order with ё right after е. Texts equal under folding
// order by their bytes. <0, 0 (same bytes), >0.
int collate(std::string_view a, std::string_view b);

// Select-string's test: `text` begins with `prefix`, letters folded as in
// collate().
bool startsWithFolded(std::string_view text, std::string_view prefix);

}  // namespace text
