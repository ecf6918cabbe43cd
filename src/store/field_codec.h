#pragma once
// A field's bytes and its text: numbers as 16-bit big-endian from
// decimal text, text zero-filled or cut to the width.

#include <cstdint>
#include <string>

namespace store {

// The decimal text-to-integer conversion of the runtime (atoi): leading white
// space, an optional sign, digits up to the first non-digit; no digits give 0.
// False when the number is outside 0 to 65535, so that no number is stored
// wrapped round.
bool parseNumber(const std::string& text, std::uint16_t& out);

// The number as a scan reads it back: decimal, no sign, no leading zeros.
std::string numberText(std::uint16_t value);

// `width` bytes: the value's bytes up to its first zero byte, cut to the
// width, then zero bytes to the end of the field.
void encodeText(const std::string& value, std::int32_t width, unsigned char* out);

// The bytes up to the first zero byte, or all `width` bytes when there is none.
std::string decodeText(const unsigned char* bytes, std::int32_t width);

}  // namespace store
