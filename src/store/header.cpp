/*
 * Converts a table's header between bytes and a field list with key index and id counter. The
 * bytes hold a fixed part, then per field a fixed-size piece with its width and name length,
 * followed by the name, so a definition's place depends on the names before it. Fields should pass
 * the encodable check before encoding, which narrows its numbers unchecked.
 */
#include "store/header.h"

#include "store/byte_order.h"
#include "store/layout.h"

namespace store {

using namespace layout;

Header Header::forNewTable(const std::vector<FieldDef>& fields) {
  Header h;
  h.fields = fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The first field marked as key wins; later marks are ignored.
    if (fields[i].key) {
      h.keyIndex = static_cast<std::uint8_t>(i);
      break;
    }
  }
  return h;
}

bool Header::encodable(const std::vector<FieldDef>& fields) {
  if (fields.empty() || fields.size() > kMaxFields) return false;
  for (const FieldDef& f : fields)
    if (f.name.size() > kMaxNameLength || f.width < 0 || f.width > kMaxWidth) return false;
  return true;
}

bool Header::decode(const unsigned char* bytes, std::size_t size, Header& out) {
  if (size < kFixedHeaderSize || !beginsWithMagic(bytes, size)) return false;
  Header h;
  const std::size_t count = bytes[kFieldCountOffset];
  h.keyIndex = bytes[kKeyIndexOffset];
  h.idCounter = decodeU16(bytes + kIdCounterOffset);
  std::size_t at = kFixedHeaderSize;
  for (std::size_t i = 0; i < count; ++i) {
    // Both length checks keep `at` within `size`, so the unsigned subtraction cannot wrap.
    if (size - at < kDefFixedSize) return false;
    const std::int32_t width = decodeU16(bytes + at + kDefWidthOffset);
    const std::size_t nameLength = bytes[at + kDefNameLengthOffset];
    at += kDefFixedSize;
    if (size - at < nameLength) return false;
    // No key mark is stored per field; it is rebuilt from the key index.
    h.fields.emplace_back(std::string(reinterpret_cast<const char*>(bytes + at), nameLength), width,
                          i == h.keyIndex);
    at += nameLength;
  }
  // Assigned only here, so a failed decode leaves `out` untouched.
  out = std::move(h);
  return true;
}

std::string Header::encode() const {
  std::string out(kFixedHeaderSize, '\0');
  auto* b = reinterpret_cast<unsigned char*>(&out[0]);
  b[kMagicOffset] = kMagic[0];
  b[kMagicOffset + 1] = kMagic[1];
  b[kFieldCountOffset] = static_cast<unsigned char>(fields.size());
  b[kKeyIndexOffset] = keyIndex;
  encodeU16(idCounter, b + kIdCounterOffset);
  for (const FieldDef& f : fields) {
    unsigned char def[kDefFixedSize];
    encodeU16(static_cast<std::uint16_t>(f.width), def + kDefWidthOffset);
    def[kDefNameLengthOffset] = static_cast<unsigned char>(f.name.size());
    out.append(reinterpret_cast<const char*>(def), kDefFixedSize);
    out += f.name;
  }
  return out;
}

// Equals encode().size() without building the string: names of 2 and 5 bytes give kFixedHeaderSize
// + 2 * kDefFixedSize + 7.
std::size_t Header::length() const {
  std::size_t n = kFixedHeaderSize;
  for (const FieldDef& f : fields) n += kDefFixedSize + f.name.size();
  return n;
}

bool beginsWithMagic(const unsigned char* bytes, std::size_t size) {
  return size >= kMagicOffset + kMagicSize && bytes[kMagicOffset] == kMagic[0] &&
         bytes[kMagicOffset + 1] == kMagic[1];
}

// Field order counts, but key marks are not compared.
bool sameLayout(const std::vector<FieldDef>& a, const std::vector<FieldDef>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].width != b[i].width) return false;
  return true;
}

}  // namespace store
