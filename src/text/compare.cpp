#include "text/compare.h"

#include <array>
#include <cstdint>

namespace text {
namespace {

// Windows-1251 letters that are not in the contiguous А..я block, each with
// its capital, in the place the alphabets that use them give it (Ukrainian,
// Belarusian, Serbian, Macedonian). Russian is the only alphabet the registry
// is typed in; the others are placed, not left among the symbols.
struct Letter {
  unsigned char upper, lower;
};
constexpr Letter kCyrillic[] = {
    {0xC0, 0xE0},  // А
    {0xC1, 0xE1},  // Б
    {0xC2, 0xE2},  // В
    {0xC3, 0xE3},  // Г
    {0xA5, 0xB4},  // Ґ
    {0x81, 0x83},  // Ѓ
    {0xC4, 0xE4},  // Д
    {0x80, 0x90},  // Ђ
    {0xC5, 0xE5},  // Е
    {0xA8, 0xB8},  // Ё, right after Е
    {0xAA, 0xBA},  // Є
    {0xC6, 0xE6},  // Ж
    {0xC7, 0xE7},  // З
    {0xBD, 0xBE},  // Ѕ
    {0xC8, 0xE8},  // И
    {0xB2, 0xB3},  // І
    {0xAF, 0xBF},  // Ї
    {0xC9, 0xE9},  // Й
    {0xA3, 0xBC},  // Ј
    {0xCA, 0xEA},  // К
    {0x8D, 0x9D},  // Ќ
    {0xCB, 0xEB},  // Л
    {0x8A, 0x9A},  // Љ
    {0xCC, 0xEC},  // М
    {0xCD, 0xED},  // Н
    {0x8C, 0x9C},  // Њ
    {0xCE, 0xEE},  // О
    {0xCF, 0xEF},  // П
    {0xD0, 0xF0},  // Р
    {0xD1, 0xF1},  // С
    {0xD2, 0xF2},  // Т
    {0x8E, 0x9E},  // Ћ
    {0xD3, 0xF3},  // У
    {0xA1, 0xA2},  // Ў
    {0xD4, 0xF4},  // Ф
    {0xD5, 0xF5},  // Х
    {0xD6, 0xF6},  // Ц
    {0xD7, 0xF7},  // Ч
    {0x8F, 0x9F},  // Џ
    {0xD8, 0xF8},  // Ш
    {0xD9, 0xF9},  // Щ
    {0xDA, 0xFA},  // Ъ
    {0xDB, 0xFB},  // Ы
    {0xDC, 0xFC},  // Ь
    {0xDD, 0xFD},  // Э
    {0xDE, 0xFE},  // Ю
    {0xDF, 0xFF},  // Я
};

// Primary weight of each byte: the class in the high byte (symbols and
// spaces, digits, Latin, Cyrillic), the place in the class in the low byte.
// Symbols keep their byte as their place. Two bytes of equal weight are the
// same letter in another case.
enum : std::uint16_t { kSymbol = 0x000, kDigit = 0x100, kLatin = 0x200, kCyrillicClass = 0x300 };

constexpr std::array<std::uint16_t, 256> makeWeights() {
  std::array<std::uint16_t, 256> w{};
  for (int b = 0; b < 256; ++b) w[b] = static_cast<std::uint16_t>(kSymbol + b);
  for (int b = '0'; b <= '9'; ++b) w[b] = static_cast<std::uint16_t>(kDigit + (b - '0'));
  for (int i = 0; i < 26; ++i) {
    w['A' + i] = static_cast<std::uint16_t>(kLatin + i);
    w['a' + i] = static_cast<std::uint16_t>(kLatin + i);
  }
  for (std::size_t i = 0; i < sizeof kCyrillic / sizeof kCyrillic[0]; ++i) {
    w[kCyrillic[i].upper] = static_cast<std::uint16_t>(kCyrillicClass + i);
    w[kCyrillic[i].lower] = static_cast<std::uint16_t>(kCyrillicClass + i);
  }
  return w;
}
constexpr std::array<std::uint16_t, 256> kWeight = makeWeights();

std::uint16_t weight(char c) {
  return kWeight[static_cast<unsigned char>(c)];
}

unsigned char foldLatin(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

int compareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int compareLatinFold(std::string_view a, std::string_view b) {
  // Folds to lower case as the runtime's case-insensitive compare does, so
  // '_' sorts before letters; only equality matters to the callers.
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = foldLatin(a[i]);
    const unsigned char y = foldLatin(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int collate(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Equal bytes weigh the same: names of a long list share long
    // beginnings, which go by without a weight looked up.
    if (a[i] == b[i]) continue;
    const std::uint16_t x = weight(a[i]);
    const std::uint16_t y = weight(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Equal under folding: the bytes decide, so capitals come first and the
  // order is total.
  return compareBytes(a, b);
}

bool startsWithFolded(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (weight(text[i]) != weight(prefix[i])) return false;
  }
  return true;
}

}  // namespace text
