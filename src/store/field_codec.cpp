#include "store/field_codec.h"

#include <cstring>

#include "store/layout.h"

namespace store {

namespace {

// isspace in the "C" locale, which is what atoi skips.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool parseNumber(const std::string& text, std::uint16_t& out) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Saturate: any magnitude past the limit is out of range already.
  long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > layout::kMaxNumber) return false;
  }
  if (negative && magnitude != 0) return false;
  out = static_cast<std::uint16_t>(magnitude);
  return true;
}

std::string numberText(std::uint16_t value) {
  return std::to_string(value);
}

void encodeText(const std::string& value, std::int32_t width, unsigned char* out) {
  const std::size_t w = static_cast<std::size_t>(width);
  // Up to the first zero byte: a value is a C string in the file.
  std::size_t n = std::strlen(value.c_str());
  if (n > w) n = w;
  std::memcpy(out, value.data(), n);
  std::memset(out + n, 0, w - n);
}

std::string decodeText(const unsigned char* bytes, std::int32_t width) {
  const std::size_t w = static_cast<std::size_t>(width);
  const void* zero = std::memchr(bytes, 0, w);
  const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes) : w;
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace store
