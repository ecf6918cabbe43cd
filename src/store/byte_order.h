#pragma once
// The file's only byte order: unsigned 16-bit numbers, most significant byte
// first, read and written on bytes so the machine's own order never matters.

#include <cstdint>

namespace store {

inline std::uint16_t decodeU16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

inline void encodeU16(std::uint16_t value, unsigned char* bytes) {
  bytes[0] = static_cast<unsigned char>(value >> 8);
  bytes[1] = static_cast<unsigned char>(value & 0xFF);
}

}  // namespace store
