#include "store/row.h"

#include <cstring>

namespace store {

Row& Row::add(const std::string& name, int32_t width) {
  pendingName_ = name;
  pendingWidth_ = width;
  hasPending_ = true;
  return *this;
}

void Row::setValue(const std::string& value) {
  if (hasPending_) cells_.push_back(Cell{pendingName_, value, pendingWidth_});
  hasPending_ = false;
}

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

void Row::clearCells() {
  cells_.clear();
}

}  // namespace store
