#include "store/row.h"

#include <cstring>

namespace store {

namespace {

const std::string kEmpty = "Empty";  // the value of a name the row lacks

// The first cell of that name; the name's length is taken once, so most
// cells are passed over on their length alone.
template <typename Cells>
auto* findCell(Cells& cells, const char* name) {
  const std::size_t n = std::strlen(name);
  for (auto& c : cells)
    if (c.name.size() == n && std::memcmp(c.name.data(), name, n) == 0) return &c;
  return static_cast<decltype(&cells.front())>(nullptr);
}

}  // namespace

const std::string& Row::get(const std::string& name) const {
  for (const Cell& c : cells_)
    if (c.name == name) return c.value;
  return kEmpty;
}

const std::string& Row::get(const char* name) const {
  const Cell* c = findCell(cells_, name);
  return c ? c->value : kEmpty;
}

}  // namespace store
