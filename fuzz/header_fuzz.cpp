// The header decoder on arbitrary bytes. It reads nothing past them (ASan
// watches the exact-size buffer), and a header it accepts is exactly its
// first bytes: encoding it again gives them back, one field per definition,
// the key flag on the field at the key index only.

#include <cstdint>
#include <cstring>
#include <string>

#include "require.h"
#include "store/header.h"
#include "store/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::require;
  namespace layout = store::layout;
  store::Header header;
  if (!store::Header::decode(data, size, header)) {
    // Refused: too short for the fixed part, no magic, or definitions cut short.
    return 0;
  }
  require(size >= layout::kFixedHeaderSize, "a header was read from fewer bytes than its fixed part");
  require(data[0] == layout::kMagic[0] && data[1] == layout::kMagic[1], "a header without the magic");
  require(header.fields.size() == data[layout::kFieldCountOffset], "field count differs from its byte");
  require(header.length() <= size, "the header is longer than the bytes it came from");
  require(header.keyIndex == data[layout::kKeyIndexOffset], "key index differs from its byte");
  for (std::size_t i = 0; i < header.fields.size(); ++i)
    require(header.fields[i].key == (i == header.keyIndex), "the key flag is not on the key index's field");
  // A count of 0 reads as a header without fields, which create never writes.
  if (!header.fields.empty())
    require(store::Header::encodable(header.fields), "a decoded header cannot be encoded");
  const std::string encoded = header.encode();
  require(encoded.size() == header.length(), "encoded length differs from length()");
  require(std::memcmp(encoded.data(), data, encoded.size()) == 0, "encoding differs from the bytes decoded");
  return 0;
}
