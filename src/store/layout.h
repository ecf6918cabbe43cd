#pragma once
// Every size and offset of the table file.

#include <cstddef>
#include <cstdint>

namespace store::layout {

constexpr unsigned char kMagic[2] = {0x41, 0x42};  // "AB", the first two bytes of every table
constexpr std::size_t kMagicOffset = 0;            // the magic starts the file
constexpr std::size_t kMagicSize = 2;              // two bytes of magic
constexpr std::size_t kFieldCountOffset = 2;       // one byte: number of field definitions
constexpr std::size_t kKeyIndexOffset = 3;         // one byte: position of the key field
constexpr std::size_t kIdCounterOffset = 4;        // two bytes: the id the next append hands out
constexpr std::size_t kIdCounterSize = 2;          // the counter is 16 bits
constexpr std::size_t kFixedHeaderSize = 6;        // magic, count, key index, counter
constexpr std::size_t kDefWidthOffset = 0;         // in a definition: two bytes of width
constexpr std::size_t kDefNameLengthOffset = 2;    // in a definition: one byte of name length
constexpr std::size_t kDefFixedSize = 3;           // a definition without its name
constexpr std::size_t kMaxFields = 255;            // the field count is one byte
constexpr std::size_t kMaxNameLength = 255;        // the name length is one byte
constexpr std::int32_t kMaxWidth = 65535;          // the width is two bytes
constexpr std::int32_t kNumberWidth = 2;           // a field of this width holds a number
constexpr std::int32_t kMaxNumber = 65535;         // numbers and ids are unsigned 16 bits
constexpr std::size_t kMaxHeaderSize =             // the longest header the format can express
    kFixedHeaderSize + kMaxFields * (kDefFixedSize + kMaxNameLength);

}  // namespace store::layout
