#include "store/row.h"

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

const std::string& Row::get(const std::string& name) const {
  static const std::string empty = "Empty";
  for (const Cell& c : cells_)
    if (c.name == name) return c.value;
  return empty;
}

void Row::clearCells() {
  cells_.clear();
}

}  // namespace store
