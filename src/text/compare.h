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
// order by their bytes (so capitals first). <0, 0 (same bytes), >0.
// The code page's other Cyrillic letters (Ukrainian, Belarusian, Serbian,
// Macedonian) are letters too, each after its nearest Russian letter
// (ґ ѓ after г, ђ after д, є after ё, ѕ after з, і ї after и, ј after й,
// ќ after к, љ after л, њ after н, ћ after т, ў after у, џ after ч).
int collate(std::string_view a, std::string_view b);

// Select-string's test: `text` begins with `prefix`, letters folded as in
// collate().
bool startsWithFolded(std::string_view text, std::string_view prefix);

}  // namespace text
