#pragma once
// Windows-1251 is the program's only text encoding: every string it keeps,
// shows or stores is Windows-1251 bytes. UTF-8 appears only at the edges
// (source literals, the screen, the command-line companion's output).

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Windows-1251 bytes to UTF-8. Every byte has a form (0x98, unassigned in
// the code page, maps to U+FFFD).
std::string toUtf8(std::string_view cp1251);

// UTF-8 to Windows-1251. Returns false, leaving `out` unspecified, when the
// input is not valid UTF-8 (strictly: no overlong forms, surrogates or
// truncated sequences) or holds a character Windows-1251 cannot hold.
// U+FFFD is one of those: it is how 0x98 shows, not a character 0x98 stands
// for, so a pasted replacement character is refused rather than silently
// stored as the unassigned byte. 0x98 therefore does not round-trip.
bool fromUtf8(std::string_view utf8, std::string& out);

// Why fromUtf8 refuses a text: the first sequence it cannot take, at byte
// `offset` of the input; `codePoint` is that character when the sequence is
// valid UTF-8 (then Windows-1251 has no byte for it). False when fromUtf8
// would succeed.
struct Unconvertible {
  std::size_t offset = 0;
  bool invalidUtf8 = false;
  char32_t codePoint = 0;
};
bool findUnconvertible(std::string_view utf8, Unconvertible& out);

// True when the code point has a Windows-1251 byte.
bool representable(char32_t codePoint);

// A program text written in the source (UTF-8) as Windows-1251. For
// literals only: they are known to be representable. A character that is
// not (a mistake in the source) comes out as '?', visibly.
std::string cp1251(std::string_view utf8Literal);

}  // namespace text
