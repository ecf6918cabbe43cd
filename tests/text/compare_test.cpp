#include "text/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/cp1251.h"

namespace {

using text::cp1251;

int sign(int v) {
  return (v > 0) - (v < 0);
}

struct Case {
  std::string a, b;
  int expected;  // -1, 0, 1
};

// --- Latin fold: the duplicate-name test ---

class LatinFold : public testing::TestWithParam<Case> {};

TEST_P(LatinFold, Compares) {
  const Case& c = GetParam();
  EXPECT_EQ(sign(text::compareLatinFold(c.a, c.b)), c.expected)
      << text::toUtf8(c.a) << " vs " << text::toUtf8(c.b);
  EXPECT_EQ(sign(text::compareLatinFold(c.b, c.a)), -c.expected);
  EXPECT_EQ(text::equalLatinFold(c.a, c.b), c.expected == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LatinFold,
                         testing::Values(Case{"Volga", "VOLGA", 0}, Case{"volga", "Volga", 0},
                                         Case{"", "", 0}, Case{"abc", "abd", -1}, Case{"ab", "abc", -1},
                                         Case{"", "a", -1},
                                         // Cyrillic letters compare byte for byte, whatever their case.
                                         Case{cp1251("Волга"), cp1251("ВОЛГА"), 1},
                                         Case{cp1251("ё"), cp1251("Ё"), 1},
                                         Case{cp1251("Лада"), cp1251("Лада"), 0},
                                         // Mixed: the Latin part folds, the Cyrillic part must match.
                                         Case{cp1251("GAZ Волга"), cp1251("gaz Волга"), 0},
                                         // Only A-Z: the bytes just outside the range do not fold.
                                         Case{"@", "`", -1}, Case{"[", "{", -1},
                                         // Bytes compare unsigned: a high byte is greater than ASCII.
                                         Case{cp1251("я"), "z", 1}));

// --- Collation: the order of sorted controls ---

class Collate : public testing::TestWithParam<Case> {};

TEST_P(Collate, Compares) {
  const Case& c = GetParam();
  EXPECT_EQ(sign(text::collate(c.a, c.b)), c.expected) << text::toUtf8(c.a) << " vs " << text::toUtf8(c.b);
  EXPECT_EQ(sign(text::collate(c.b, c.a)), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Collate,
    testing::Values(Case{"", "", 0}, Case{"abc", "abc", 0}, Case{"", " ", -1},
                    // Classes: symbols and spaces < digits < Latin < Cyrillic.
                    Case{" ", "0", -1}, Case{"-", "9", -1}, Case{"~", "0", -1}, Case{"9", "A", -1},
                    Case{"z", cp1251("а"), -1}, Case{"Z", cp1251("А"), -1},
                    Case{cp1251("№"), "0", -1},  // a high-half symbol is still a symbol
                    Case{"\xA0", "0", -1},       // so is the no-break space
                    // Letters fold case at the first pass.
                    Case{"apple", "Banana", -1}, Case{"Apple", "banana", -1},
                    Case{cp1251("Яблоко"), cp1251("арбуз"), 1}, Case{cp1251("арбуз"), cp1251("Яблоко"), -1},
                    // Cyrillic in alphabet order, not byte order (Ё is 0xA8, ё 0xB8).
                    Case{cp1251("е"), cp1251("ё"), -1}, Case{cp1251("ё"), cp1251("ж"), -1},
                    Case{cp1251("Ё"), cp1251("ж"), -1}, Case{cp1251("Ё"), cp1251("Е"), 1},
                    Case{cp1251("ёж"), cp1251("Ежи"), 1}, Case{cp1251("Еж"), cp1251("ёж"), -1},
                    // Other Cyrillic letters of the code page stay among the letters.
                    Case{cp1251("і"), cp1251("й"), -1}, Case{cp1251("и"), cp1251("І"), -1},
                    Case{cp1251("ґ"), cp1251("д"), -1}, Case{cp1251("Ў"), cp1251("ф"), -1},
                    // Shorter first when one is a prefix of the other under folding.
                    Case{"ab", "ABC", -1}, Case{cp1251("Лад"), cp1251("лада"), -1},
                    // Equal under folding: byte order, so capitals first.
                    Case{"ABC", "abc", -1}, Case{"aBc", "abc", -1},
                    Case{cp1251("Москва"), cp1251("москва"), -1}, Case{cp1251("Ёж"), cp1251("ёж"), -1},
                    // Symbols order among themselves by their bytes.
                    Case{" ", "!", -1}, Case{"a b", "a-b", -1}, Case{"a b", "ab", -1}));

TEST(CollateOrder, SortsAMixedList) {
  std::vector<std::string> names = {
      cp1251("ёлка"), cp1251("Жук"), "volvo",       "Audi",        cp1251("Ель"), "10",  cp1251("Ёж"), "2",
      " space",       "audi",        cp1251("ель"), cp1251("Ява"), cp1251("абв"), "(x)",
  };
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return text::collate(a, b) < 0; });
  std::vector<std::string> expected = {
      " space",      "(x)",         "10",          "2",          "Audi",         "audi",        "volvo",
      cp1251("абв"), cp1251("Ель"), cp1251("ель"), cp1251("Ёж"), cp1251("ёлка"), cp1251("Жук"), cp1251("Ява"),
  };
  EXPECT_EQ(names, expected);
}

TEST(CollateOrder, IsATotalOrderOnSingleBytes) {
  // Antisymmetric, zero only for the same byte, and transitive over all
  // pairs and triples of single bytes: what a sorted insert relies on.
  std::vector<std::string> all;
  for (int b = 0; b < 256; ++b) all.emplace_back(1, static_cast<char>(b));
  for (const auto& x : all) {
    for (const auto& y : all) {
      const int xy = sign(text::collate(x, y));
      ASSERT_EQ(xy, -sign(text::collate(y, x)));
      ASSERT_EQ(xy == 0, x == y);
    }
  }
  std::vector<std::string> sorted = all;
  std::sort(sorted.begin(), sorted.end(),
            [](const std::string& a, const std::string& b) { return text::collate(a, b) < 0; });
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    for (std::size_t j = i + 1; j < sorted.size(); ++j) ASSERT_LT(text::collate(sorted[i], sorted[j]), 0);
  }
}

// --- Select-string's prefix test ---

struct Prefix {
  std::string text, prefix;
  bool expected;
};

class StartsWithFolded : public testing::TestWithParam<Prefix> {};

TEST_P(StartsWithFolded, Tests) {
  const Prefix& c = GetParam();
  EXPECT_EQ(text::startsWithFolded(c.text, c.prefix), c.expected)
      << text::toUtf8(c.text) << " / " << text::toUtf8(c.prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartsWithFolded,
    testing::Values(Prefix{"Volga", "", true}, Prefix{"", "", true}, Prefix{"", "a", false},
                    Prefix{"Volga", "vol", true}, Prefix{"volga", "VOLGA", true},
                    Prefix{"Vol", "Volga", false}, Prefix{"Volga", "olg", false},
                    Prefix{cp1251("Центральный"), cp1251("цент"), true},
                    Prefix{cp1251("центральный"), cp1251("ЦЕНТР"), true},
                    Prefix{cp1251("Ёлка"), cp1251("ё"), true}, Prefix{cp1251("ёлка"), cp1251("Ё"), true},
                    // Е and Ё are different letters.
                    Prefix{cp1251("Ёлка"), cp1251("е"), false},
                    // Symbols do not fold: '@' is not '`', '[' is not '{'.
                    Prefix{"@x", "`", false}, Prefix{"[x", "{", false}, Prefix{"a-b", "a-", true}));

}  // namespace
