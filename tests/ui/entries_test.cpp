// The entries of combo and list boxes at the format's scale: sorted
// inserts, erases across the blocks they are kept in, and the type-ahead
// search.

#include "ui/entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/compare.h"
#include "text/cp1251.h"

namespace {

std::vector<std::string> all(const ui::Entries& entries) {
  std::vector<std::string> out;
  for (int i = 0; i < entries.size(); ++i) out.emplace_back(entries.at(i));
  return out;
}

// Names as a registry holds them: many sharing a beginning, some equal,
// some short enough for a string's own buffer, some as long as a field.
std::string name(std::mt19937& random) {
  static const char* const kWords[] = {"Центральный", "вокзал", "Ёлкино", "ельник",
                                       "Alpha",       "alpha",  "7-я",    ""};
  std::string s = text::cp1251(kWords[random() % 8]);
  s += ' ';
  s += std::to_string(random() % 3000);
  if (random() % 5 == 0) s.append(50 - std::min<std::size_t>(s.size(), 50), 'x');
  return s;
}

TEST(Entries, SortedInsertsOfManyKeepTheOrderAndReturnTheirPlace) {
  std::mt19937 random(7);
  ui::Entries entries;
  std::vector<std::string> expected;
  for (int n = 0; n < 20000; ++n) {
    const std::string text = name(random);
    const int at = entries.insert(text, true);
    // After the entries equal to it, before the ones that sort after it.
    const auto place =
        std::upper_bound(expected.begin(), expected.end(), text,
                         [](const std::string& a, const std::string& b) { return text::collate(a, b) < 0; });
    ASSERT_EQ(at, place - expected.begin()) << n;
    expected.insert(place, text);
  }
  EXPECT_EQ(entries.size(), 20000);
  EXPECT_EQ(all(entries), expected);
}

TEST(Entries, ErasesAcrossBlocksKeepEveryOtherEntryInPlace) {
  std::mt19937 random(11);
  ui::Entries entries;
  std::vector<std::string> expected;
  // Unsorted: each goes at the end, in the order added.
  for (int n = 0; n < 3000; ++n) {
    expected.push_back(name(random));
    ASSERT_EQ(entries.insert(expected.back(), false), n);
  }
  // Erases and inserts in turn, across the blocks and their splits.
  for (int n = 0; n < 6000; ++n) {
    if (n % 3 == 2 || expected.empty()) {
      const std::string text = name(random);
      expected.insert(expected.begin() + entries.insert(text, false), text);
    } else {
      const int at = static_cast<int>(random() % expected.size());
      entries.erase(at);
      expected.erase(expected.begin() + at);
    }
    ASSERT_EQ(entries.size(), static_cast<int>(expected.size()));
  }
  EXPECT_EQ(all(entries), expected);
  for (int i = entries.size() - 1; i >= 0; --i) entries.erase(i);
  EXPECT_EQ(entries.size(), 0);
  EXPECT_EQ(entries.insert("again", true), 0);
  EXPECT_EQ(all(entries), std::vector<std::string>{"again"});
}

TEST(Entries, TypeAheadFindsTheFirstEntryBeginningWithTheTextIgnoringCase) {
  ui::Entries entries;
  for (const char* s : {"Центр", "вокзал", "Вокзальный", "ёлка", "Елово", "Abc", "abd"})
    entries.insert(text::cp1251(s), true);
  ASSERT_EQ(all(entries),
            (std::vector<std::string>{"Abc", "abd", text::cp1251("вокзал"), text::cp1251("Вокзальный"),
                                      text::cp1251("Елово"), text::cp1251("ёлка"), text::cp1251("Центр")}));
  const struct {
    const char* typed;  // UTF-8
    int expected;
  } cases[] = {
      {"a", 0}, {"ABD", 1}, {"ВОК", 2},     {"вокзаль", 3}, {"е", 4},
      {"Ё", 5}, {"ц", 6},   {"центры", -1}, {"x", -1},      {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(entries.firstStartingWith(text::cp1251(c.typed)), c.expected) << c.typed;

  // Unsorted, the first from the top in the order added.
  ui::Entries plain;
  for (const char* s : {"by owner", "By number", "by model"}) plain.insert(s, false);
  EXPECT_EQ(plain.firstStartingWith("BY"), 0);
  EXPECT_EQ(plain.firstStartingWith("by m"), 2);
}

TEST(Entries, EveryChangeIsSeenByItsRevision) {
  ui::Entries entries;
  unsigned seen = entries.revision();
  auto changed = [&] {
    bool differs = entries.revision() != seen;
    seen = entries.revision();
    return differs;
  };
  entries.insert("a", true);
  EXPECT_TRUE(changed());
  entries.insert("a", true);
  EXPECT_TRUE(changed()) << "an equal entry is a change too";
  entries.erase(0);
  EXPECT_TRUE(changed());
  entries.clear();
  EXPECT_TRUE(changed());
  EXPECT_FALSE(changed());
}

}  // namespace
