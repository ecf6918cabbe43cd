#include "text/cp1251.h"

#include <array>
#include <cstdint>

namespace text {
namespace {

// The upper half of Windows-1251 that is not the contiguous А..я block.
// 0x98 is unassigned in the code page.
constexpr char32_t kUnassigned = 0xFFFD;
constexpr std::array<char32_t, 0x40> kHigh = {
    0x0402,      0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC,      0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    kUnassigned, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0,      0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401,      0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0,      0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451,      0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t decodeByte(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);  // А..я in alphabet order
  return kHigh[b - 0x80];
}

// The byte for a code point, or -1. U+FFFD has none: it is what 0x98 shows
// as, not a character 0x98 stands for, so typing or pasting it is refused
// rather than silently becoming the unassigned byte.
int encodeCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(0xC0 + (cp - 0x0410));
  if (cp == kUnassigned) return -1;
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {  // every code point of the code page is in the BMP
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `pos`, strictly: no overlong forms, no
// surrogates, nothing above U+10FFFF, no truncated sequence.
bool decodeUtf8(std::string_view s, std::size_t& pos, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  int extra;
  char32_t min;
  if (lead < 0x80) {
    cp = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, min = 0x80, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, min = 0x800, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, min = 0x10000, cp = lead & 0x07;
  } else {
    return false;  // a continuation byte or 0xF8..0xFF as a lead
  }
  if (s.size() - pos <= static_cast<std::size_t>(extra)) return false;
  for (int i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  pos += extra + 1;
  return true;
}

}  // namespace

std::string toUtf8(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (char c : cp1251) appendUtf8(out, decodeByte(static_cast<unsigned char>(c)));
  return out;
}

bool fromUtf8(std::string_view utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    if (!decodeUtf8(utf8, pos, cp)) return false;
    const int b = encodeCodePoint(cp);
    if (b < 0) return false;
    out += static_cast<char>(b);
  }
  return true;
}

bool findUnconvertible(std::string_view utf8, Unconvertible& out) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    char32_t cp;
    if (!decodeUtf8(utf8, pos, cp)) {
      out = {start, true, 0};
      return true;
    }
    if (encodeCodePoint(cp) < 0) {
      out = {start, false, cp};
      return true;
    }
  }
  return false;
}

bool representable(char32_t codePoint) {
  return encodeCodePoint(codePoint) >= 0;
}

std::string cp1251(std::string_view utf8Literal) {
  // A literal that does not convert is a mistake in the source; it shows as
  // '?' per bad character so the mistake is visible and nothing else is lost.
  std::string out;
  std::size_t pos = 0;
  while (pos < utf8Literal.size()) {
    char32_t cp;
    if (!decodeUtf8(utf8Literal, pos, cp)) {
      out += '?';
      ++pos;
      continue;
    }
    const int b = encodeCodePoint(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

}  // namespace text
