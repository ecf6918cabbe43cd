// The Windows-1251 conversions and the three comparisons on arbitrary text.
//  - Every byte but the unassigned 0x98 converts to UTF-8 and back unchanged.
//  - fromUtf8 accepts exactly what findUnconvertible finds nothing in, and
//    what it accepts converts back to the same UTF-8 (strict UTF-8 has one
//    form per character).
//  - The Latin fold compares as A-Z folded to a-z and nothing else folded.
//  - The collation is a total order: antisymmetric, transitive, 0 only for
//    the same bytes; a text begins with each of its own prefixes, folded.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "require.h"
#include "text/compare.h"
#include "text/cp1251.h"

namespace {

using fuzz::require;

int sign(int v) {
  return (v > 0) - (v < 0);
}

std::string latinFolded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void checkConversions(std::string_view bytes) {
  const std::string utf8 = text::toUtf8(bytes);
  std::string back;
  const bool converts = text::fromUtf8(utf8, back);
  require(converts == (bytes.find('\x98') == std::string_view::npos), "only 0x98 fails the round trip");
  if (converts) require(back == bytes, "Windows-1251 to UTF-8 and back changed the text");

  // The same bytes taken as UTF-8 typed by a user.
  std::string cp;
  const bool accepted = text::fromUtf8(bytes, cp);
  text::Unconvertible why;
  const bool refused = text::findUnconvertible(bytes, why);
  require(accepted != refused, "fromUtf8 and findUnconvertible disagree");
  if (accepted) {
    require(text::toUtf8(cp) == bytes, "accepted UTF-8 does not convert back to itself");
  } else {
    require(why.offset < bytes.size(), "the refused character lies outside the text");
    std::string prefix;
    require(text::fromUtf8(bytes.substr(0, why.offset), prefix),
            "the text before the refused character fails");
    if (!why.invalidUtf8)
      require(!text::representable(why.codePoint), "a representable character was refused");
  }
}

void checkComparisons(std::string_view a, std::string_view b, std::string_view c) {
  const int ab = text::compareLatinFold(a, b);
  require(sign(ab) == -sign(text::compareLatinFold(b, a)), "Latin fold is not antisymmetric");
  require((ab == 0) == (latinFolded(a) == latinFolded(b)), "Latin fold folds more or less than A-Z");

  const int cab = text::collate(a, b), cbc = text::collate(b, c), cac = text::collate(a, c);
  require(sign(cab) == -sign(text::collate(b, a)), "collation is not antisymmetric");
  require((cab == 0) == (a == b), "collation calls different texts equal");
  if (cab < 0 && cbc < 0) require(cac < 0, "collation is not transitive");
  if (cab > 0 && cbc > 0) require(cac > 0, "collation is not transitive");

  const std::string ab_text = std::string(a) + std::string(b);
  require(text::startsWithFolded(ab_text, a), "a text does not begin with its own prefix");
  require(text::startsWithFolded(a, ""), "a text does not begin with the empty text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  checkConversions(all);
  // Three texts for the comparisons: the first two bytes give two lengths.
  if (size < 2) return 0;
  const std::string_view rest = all.substr(2);
  const std::size_t la = std::min<std::size_t>(data[0], rest.size());
  const std::size_t lb = std::min<std::size_t>(data[1], rest.size() - la);
  checkComparisons(rest.substr(0, la), rest.substr(la, lb), rest.substr(la + lb));
  return 0;
}
