/*
 * Checks the conversion between Windows-1251 and UTF-8 in both directions against expectations
 * built here, not taken from the converter. A byte value goes through expectedFor to its character
 * and through utf8Of to its UTF-8 bytes; loops over all 256 values compare the converter with
 * these and feed its output back in. The other tests take what single bytes cannot show: mixed
 * text, embedded NULs, malformed or foreign UTF-8, where the first refused character stands, and
 * the literal helper. No test depends on another, so their order does not matter.
 */
#include "text/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The code page's upper half after 0x7F up to 0xBF, as published by
// Microsoft (bestfit1251.txt); 0x98 has no character.
constexpr char32_t kExpected80toBF[0x40] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Takes 0 to 255. Byte 0xA8 is read from the table at index 0x28, giving 0x0401 (Ё); from 0xC0 up
// the page runs in step with Unicode's А to я, so 0xE0 gives 0x0410 + 0x20 = 0x0430 (а).
char32_t expectedFor(int byte) {
  if (byte < 0x80) return static_cast<char32_t>(byte);
  if (byte < 0xC0) return kExpected80toBF[byte - 0x80];
  return 0x0410 + static_cast<char32_t>(byte - 0xC0);
}

// An independent encoder, so the test does not restate the code's.
std::string utf8Of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Three bytes are the longest form needed, as expectedFor never goes above 0xFFFD. For №
    // (0x2116) this gives E2 84 96.
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::string byteString(int b) {
  // Count and character keep byte 0 as a string of length one, where a C string would end at it.
  return std::string(1, static_cast<char>(b));
}

TEST(Cp1251, EveryByteDecodesToTheCodePagesCharacter) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(text::toUtf8(byteString(b)), utf8Of(expectedFor(b))) << "byte 0x" << std::hex << b;
  }
}

TEST(Cp1251, EveryAssignedByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;
    std::string back;
    ASSERT_TRUE(text::fromUtf8(text::toUtf8(byteString(b)), back)) << "byte 0x" << std::hex << b;
    EXPECT_EQ(back, byteString(b)) << "byte 0x" << std::hex << b;
    EXPECT_TRUE(text::representable(expectedFor(b)));
  }
}

// 0x98 shows as U+FFFD, but U+FFFD is not taken back as 0x98: a replacement
// character pasted from elsewhere must not silently become that byte.
TEST(Cp1251, UnassignedByteShowsAsReplacementWhichIsRefusedOnTheWayIn) {
  EXPECT_EQ(text::toUtf8("\x98"), "\xEF\xBF\xBD");
  EXPECT_FALSE(text::representable(0xFFFD));
  std::string out;
  EXPECT_FALSE(text::fromUtf8("\xEF\xBF\xBD", out));
}

TEST(Cp1251, MixedTextConverts) {
  std::string out;
  ASSERT_TRUE(text::fromUtf8("Ленина 5, №12 — «Ёлка»", out));
  // The literal is split after \xB9 because a hex escape takes in all the hex digits that follow
  // it, and would swallow the 12.
  EXPECT_EQ(out,
            "\xCB\xE5\xED\xE8\xED\xE0 5, \xB9"
            "12 \x97 \xAB\xA8\xEB\xEA\xE0\xBB");
  EXPECT_EQ(text::toUtf8(out), "Ленина 5, №12 — «Ёлка»");
  // out still holds the address from above, so this also shows that a conversion replaces the old
  // text and does not append to it.
  ASSERT_TRUE(text::fromUtf8("", out));
  EXPECT_EQ(out, "");
}

TEST(Cp1251, NulIsAnOrdinaryCharacter) {
  std::string out;
  // The length is given because a string made from the literal alone would stop at the NUL.
  ASSERT_TRUE(text::fromUtf8(std::string("a\0b", 3), out));
  EXPECT_EQ(out, std::string("a\0b", 3));
  EXPECT_EQ(text::toUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

struct Refused {
  const char* what;
  std::string utf8;
};

class Cp1251Refuses : public testing::TestWithParam<Refused> {};

TEST_P(Cp1251Refuses, FromUtf8) {
  std::string out;
  EXPECT_FALSE(text::fromUtf8(GetParam().utf8, out)) << GetParam().what;
}

// Some of these are well-formed characters outside the page, the others break the encoding itself.
// C0 AF spreads the bits of '/' (0x2F) over two bytes where one is enough, and F4 90 80 80 works
// out to 0x110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp1251Refuses,
    testing::Values(Refused{"Latin-1 letter", "caf\xC3\xA9"}, Refused{"Greek", "\xCE\xB1"},
                    Refused{"CJK", "\xE4\xB8\xAD"}, Refused{"emoji (4 bytes)", "\xF0\x9F\x98\x80"},
                    Refused{"stray continuation", "a\x80"}, Refused{"truncated 2-byte", "\xD0"},
                    Refused{"truncated 3-byte", "\xE2\x80"}, Refused{"overlong slash", "\xC0\xAF"},
                    Refused{"overlong 3-byte", "\xE0\x80\xAF"}, Refused{"surrogate", "\xED\xA0\x80"},
                    Refused{"above U+10FFFF", "\xF4\x90\x80\x80"}, Refused{"0xFF lead", "\xFF"},
                    Refused{"raw cp1251 byte", "\xC0\xE1"}, Refused{"bad continuation", "\xD0\x41"}));

TEST(Cp1251, FindUnconvertibleNamesTheFirstRefusedCharacter) {
  text::Unconvertible u;
  EXPECT_FALSE(text::findUnconvertible("Ёлка 5", u));
  ASSERT_TRUE(text::findUnconvertible("Жк caf\xC3\xA9 \xCE\xB1", u));
  // The offset counts bytes, not characters: two each for Ж and к, one for the space and three for
  // "caf" make 8. The Greek letter further on is not the one reported.
  EXPECT_EQ(u.offset, 8u);
  EXPECT_FALSE(u.invalidUtf8);
  EXPECT_EQ(u.codePoint, U'é');
  ASSERT_TRUE(text::findUnconvertible("ab\xD0", u));
  // A cut-off sequence is reported at its lead byte, not at the end of the text where the next
  // byte is lacking.
  EXPECT_EQ(u.offset, 2u);
  EXPECT_TRUE(u.invalidUtf8);
}

TEST(Cp1251, RepresentableMatchesTheTable) {
  EXPECT_TRUE(text::representable(U'Ж'));
  EXPECT_TRUE(text::representable(U'€'));
  EXPECT_FALSE(text::representable(U'é'));
  EXPECT_FALSE(text::representable(0x0400));  // Ѐ, next to Ё but not in the page
  EXPECT_FALSE(text::representable(0x110000));
}

TEST(Cp1251, LiteralHelper) {
  EXPECT_EQ(text::cp1251("База не существует"),
            "\xC1\xE0\xE7\xE0 \xED\xE5 \xF1\xF3\xF9\xE5\xF1\xF2\xE2\xF3\xE5\xF2");
  EXPECT_EQ(text::cp1251("Attention!"), "Attention!");
  // A mistake in a literal shows, one '?' per character, and loses nothing else.
  EXPECT_EQ(text::cp1251("caf\xC3\xA9!"), "caf?!");
}

}  // namespace
