#pragma once
// The table file's header as a value: encoded from a field list,
// decoded with every length checked against the bytes really there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/table.h"

namespace store {

struct Header {
  std::vector<FieldDef> fields;  // decoded: key set on the field at keyIndex only
  std::uint8_t keyIndex = 0;
  std::uint16_t idCounter = 0;

  // For a new table: key index of the first flagged field (0 when none), counter 0.
  static Header forNewTable(const std::vector<FieldDef>& fields);
  // The format can hold these fields: 1 to 255 of them, names of at most
  // 255 bytes, widths 0 to 65535.
  static bool encodable(const std::vector<FieldDef>& fields);
  // The header read from the first `size` bytes of a file. False when they
  // do not begin with the magic or end before the last field definition:
  // such a file has no header.
  static bool decode(const unsigned char* bytes, std::size_t size, Header& out);

  // Bytes of the header; the fields must be encodable.
  std::string encode() const;
  // Where the first record begins.
  std::size_t length() const;
};

// The bytes begin with the magic "AB" that starts every table.
bool beginsWithMagic(const unsigned char* bytes, std::size_t size);

// Same names and widths in the same order: records of one are records of the other.
bool sameLayout(const std::vector<FieldDef>& a, const std::vector<FieldDef>& b);

}  // namespace store
